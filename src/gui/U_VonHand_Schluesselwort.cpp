// The page "Schlüsselwort": a plain letter for each coded letter, typed into a
// table or given by a keyword, beside the frequent letters, pairs, triples and
// doubled letters of the text and of the language.
#include "U_VonHand_Seiten.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace VonHandTeile;
namespace VH = Analyse::VonHand;

namespace {

constexpr int ZeileAnzahl = 0, ZeileKlar = 1;
// Serves both as the number of rows and as the number of groups asked for in each column.
constexpr int Vergleichszeilen = 8;

// An assignment with every letter open. The mark is -1 because 0 already means the plain letter A.
VH::Zuordnung Leer()
{
    VH::Zuordnung z;
    z.fill(-1);
    return z;
}

QString Gruppenzelle(const std::vector<VH::Gruppe>& gruppen, int zeile)
{
    if (std::size_t(zeile) >= gruppen.size())
        return {};
    const VH::Gruppe& g = gruppen[std::size_t(zeile)];
    return QString::fromLatin1(g.Buchstaben) + QStringLiteral("  ") + Zahl(100 * g.Anteil, 1) + QStringLiteral(" %");
}

} // namespace

TSeiteSchluesselwort::TSeiteSchluesselwort(const TVonHandDaten& daten, QWidget* parent)
    : TVonHandSeite(daten, parent), zuordnung_(Leer())
{
    setObjectName(QStringLiteral("P_Schluesselwort"));
    // Text.Alle decides which letters occur and how often, whereas the plain text and the
    // comparison are made from Text.Anfang. Only letters that occur can be assigned by typing in
    // the table.
    kommt_ = VH::Vorkommen_in(daten_.Text.Alle);
    for (const std::uint8_t b : daten_.Text.Alle)
        ++anzahl_[b];

    E_Schluesselwort = new QLineEdit(this);
    E_Schluesselwort->setObjectName(QStringLiteral("E_Schluesselwort"));
    // Lets through only plain letters and spaces, so umlauts never reach the conversion to an
    // assignment. An empty field is allowed and clears the assignment.
    E_Schluesselwort->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z ]{0,255}")), E_Schluesselwort));
    E_Schluesselwort->setFont(Schreibmaschine(this));
    auto* wortzeile = new QHBoxLayout;
    wortzeile->addWidget(Beschriftung(QStringLiteral("Schlüssel&wort:"), E_Schluesselwort, this));
    wortzeile->addWidget(E_Schluesselwort, 1);

    T_Zuordnung = new QTableWidget(2, 26, this);
    T_Zuordnung->setObjectName(QStringLiteral("T_Zuordnung"));
    T_Zuordnung->setAccessibleName(QStringLiteral("Zuordnung"));
    T_Zuordnung->setHorizontalHeaderLabels(Buchstaben());
    T_Zuordnung->setVerticalHeaderLabels({QStringLiteral("Anzahl"), QStringLiteral("Klar")});
    // No cell editor opens; eventFilter takes the letters typed and assigns them itself.
    T_Zuordnung->setEditTriggers(QAbstractItemView::NoEditTriggers);
    T_Zuordnung->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the table instead of walking through its 52 cells.
    T_Zuordnung->setTabKeyNavigation(false);
    T_Zuordnung->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    T_Zuordnung->horizontalHeader()->setMinimumSectionSize(fontMetrics().averageCharWidth() * 3);
    T_Zuordnung->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    T_Zuordnung->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    T_Zuordnung->setFont(Schreibmaschine(this));
    T_Zuordnung->horizontalHeader()->setFont(Schreibmaschine(this));
    T_Zuordnung->verticalHeader()->setFont(font());
    T_Zuordnung->installEventFilter(this);
    // Creates the items of both rows here, because Zeigen later colours the count cells without
    // testing that they exist.
    for (int c = 0; c < 26; ++c) {
        Zelle(T_Zuordnung, ZeileAnzahl, c, QString::number(anzahl_[std::size_t(c)]));
        Zelle(T_Zuordnung, ZeileKlar, c, QString());
    }
    // Starts on the first coded letter that the text holds. The search stops at 25, so a text
    // without letters ends on Z rather than past the last column.
    int erster = 0;
    while (erster < 25 && !kommt_[std::size_t(erster)])
        ++erster;
    T_Zuordnung->setCurrentCell(ZeileKlar, erster);
    // Just high enough for the header and both rows, as the vertical scroll bar is switched off.
    // The fonts are set first because the header's height depends on them.
    T_Zuordnung->setFixedHeight(T_Zuordnung->horizontalHeader()->sizeHint().height() +
                                T_Zuordnung->rowHeight(0) * 2 + T_Zuordnung->frameWidth() * 2 + 2);

    // The headings of the language columns stay empty here; Vergleich_fuellen writes them, since
    // they name the language.
    T_Vergleich = Tabelle({QStringLiteral("Buchstaben\nim Text"), QString(), QStringLiteral("Paare\nim Text"), QString(),
                           QStringLiteral("Dreier\nim Text"), QString(), QStringLiteral("Doppelte\nim Text"), QString()},
                          QStringLiteral("Vergleich mit der Sprache"), this);
    T_Vergleich->setObjectName(QStringLiteral("T_Vergleich"));
    T_Vergleich->setRowCount(Vergleichszeilen);
    T_Vergleich->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    T_Vergleich->setFont(Schreibmaschine(this));
    T_Vergleich->horizontalHeader()->setFont(font());

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(wortzeile);
    layout->addWidget(Beschriftung(QStringLiteral("Zu&ordnung:"), T_Zuordnung, this));
    layout->addWidget(T_Zuordnung);
    layout->addWidget(Erklaerung(
        QStringLiteral("Oben die codierten Buchstaben, darunter wie oft jeder im Text steht. Tippen Sie in der Zeile "
                       "„Klar“ den Klarbuchstaben, für den er steht: Er gilt sofort überall im Text. Entf löscht ihn, "
                       "Strg+Z nimmt den letzten Schritt zurück; rot heißt: zweimal vergeben. Ein Schlüsselwort füllt "
                       "die ganze Zeile; ist sie vollständig, steht dort das kürzeste Schlüsselwort dazu."),
        this));
    layout->addWidget(Beschriftung(QStringLiteral("Vergleich &mit der Sprache:"), T_Vergleich, this));
    layout->addWidget(T_Vergleich, 1);
    layout->addWidget(Erklaerung(
        QStringLiteral("Je Spalte das Häufigste zuerst, in Prozent aller Buchstaben, Paare oder Dreier; Paare und "
                       "Dreier innerhalb von Wörtern, Doppelte in Prozent aller Paare. Ein häufiger Buchstabe oder "
                       "ein häufiges Paar des Texts steht oft für einen häufigen der Sprache."),
        this));

    // textEdited comes only from the user's typing, so the setText in Setzen does not lead back
    // here. While wort_tippt_ is set, Setzen leaves the field alone and does not replace a
    // half-typed word with the shortest one.
    connect(E_Schluesselwort, &QLineEdit::textEdited, this, [this](const QString& text) {
        wort_tippt_ = true;
        Setzen(text.trimmed().isEmpty() ? Leer() : VH::Zuordnung_aus_Schluesselwort(text.toStdString()), true);
        wort_tippt_ = false;
    });
    auto* zurueck = new QShortcut(QKeySequence::Undo, this, this, [this] { Rueckgaengig(); });
    // Undo works wherever the focus is within this page, but not from outside it.
    zurueck->setContext(Qt::WidgetWithChildrenShortcut);
    Zeigen();
}

// The language's groups wait until the page is first shown: the window opens without them.
void TSeiteSchluesselwort::showEvent(QShowEvent* event)
{
    // The mark is also set when the language changes while the page is hidden, so the next showing
    // catches up.
    if (vergleich_offen_)
        Vergleich_fuellen();
    TVonHandSeite::showEvent(event);
}

// Gives one coded letter a plain letter, or opens it with -1. Setting what is already there
// returns early and leaves no empty undo step. A plain letter used elsewhere is not taken away
// there; Zeigen marks both in red instead.
void TSeiteSchluesselwort::Zuordnen(int codiert, int klar)
{
    if (zuordnung_[std::size_t(codiert)] == klar)
        return;
    VH::Zuordnung neu = zuordnung_;
    neu[std::size_t(codiert)] = klar;
    std::array<bool, 26> tipps = aus_tipp_;
    // A letter the user sets no longer counts as coming from a hint.
    tipps[std::size_t(codiert)] = false;
    Setzen(neu, false, &tipps);
}

// Goes back one step through Setzen, so that the keyword field and the table follow. With S0 and
// S1 noted and S2 current, S1 is taken off and set, Setzen notes S2, and that is dropped again,
// leaving S0.
void TSeiteSchluesselwort::Rueckgaengig()
{
    if (vorher_.empty())
        return;
    // Must be a copy: the next line destroys the entry it comes from.
    const auto [alt, tipps] = vorher_.back();
    vorher_.pop_back();
    Setzen(alt, false, &tipps);
    vorher_.pop_back();  // Setzen noted the state that was just taken back
}

// Every change of the assignment passes through here: the old state is noted for undo, the new one
// set and completed where possible, then shown and reported. Without tipps the hint marks stay,
// except on letters that are now open.
void TSeiteSchluesselwort::Setzen(const VH::Zuordnung& neu, bool aus_dem_wort, const std::array<bool, 26>* tipps)
{
    vorher_.emplace_back(zuordnung_, aus_tipp_);
    zuordnung_ = neu;
    if (tipps)
        aus_tipp_ = *tipps;
    // An open letter cannot carry a hint mark; this also clears the mark of a letter whose plain
    // letter a new hint has taken.
    for (int c = 0; c < 26; ++c)
        aus_tipp_[std::size_t(c)] = aus_tipp_[std::size_t(c)] && zuordnung_[std::size_t(c)] >= 0;
    if (const auto wort = VH::Schluesselwort_aus_Zuordnung(zuordnung_, kommt_)) {
        // Whole: the letters that the text does not hold fall where the shortest keyword puts them.
        const VH::Zuordnung voll = VH::Zuordnung_aus_Schluesselwort(*wort);
        // Letters that occur keep what they were given; only the others are filled in, so the
        // state kept can differ from neu.
        for (int c = 0; c < 26; ++c)
            if (!kommt_[std::size_t(c)])
                zuordnung_[std::size_t(c)] = voll[std::size_t(c)];
        // Changes from the table, a hint or undo rewrite the field, but a word being typed is left
        // as the user wrote it, even if a shorter one gives the same assignment.
        if (!aus_dem_wort && !wort_tippt_)
            E_Schluesselwort->setText(QString::fromLatin1(*wort));
    } else if (!aus_dem_wort && !wort_tippt_) {
        // An assignment that is not whole has no keyword, and an old one left standing would no
        // longer match the table.
        E_Schluesselwort->clear();
    }
    Zeigen();
    emit Geaendert();
}

// Redraws only the cells that changed. The spoken text doubles as the mark of what a cell shows,
// since it names the letter, whether it occurs, a double use and a hint. Anything new that changes
// a cell's look must also go into that text, or the comparison will skip the cell.
void TSeiteSchluesselwort::Zeigen()
{
    const VH::Vorkommen doppelt = VH::Doppelt_vergeben(zuordnung_, kommt_);
    const QColor grau = palette().color(QPalette::Disabled, QPalette::Text);
    for (int c = 0; c < 26; ++c) {
        const int p = zuordnung_[std::size_t(c)];
        const QString text = p >= 0 ? QString(QLatin1Char(char('A' + p))) : QString();
        QString vorgelesen = p >= 0 ? text : QStringLiteral("offen");
        if (!kommt_[std::size_t(c)])
            vorgelesen += QStringLiteral(", kommt im Text nicht vor");
        if (doppelt[std::size_t(c)])
            vorgelesen += QStringLiteral(", zweimal vergeben");
        if (aus_tipp_[std::size_t(c)])
            vorgelesen += QStringLiteral(", aus einem Tipp");
        if (gezeigt_[std::size_t(c)] == vorgelesen)
            continue;
        gezeigt_[std::size_t(c)] = vorgelesen;
        Zelle(T_Zuordnung, ZeileKlar, c, text);
        QTableWidgetItem* item = T_Zuordnung->item(ZeileKlar, c);
        QFont schrift = T_Zuordnung->font();
        schrift.setItalic(aus_tipp_[std::size_t(c)]);
        schrift.setBold(doppelt[std::size_t(c)]);
        item->setFont(schrift);
        item->setBackground(doppelt[std::size_t(c)] ? QBrush(QColor(0xf2, 0xb8, 0xb8)) : QBrush());
        // Black is fixed because the red behind it is fixed too, whatever the palette. A double
        // use goes before the grey of letters that do not occur.
        item->setForeground(doppelt[std::size_t(c)] ? QBrush(Qt::black)
                            : kommt_[std::size_t(c)] ? QBrush() : QBrush(grau));
        item->setData(Qt::AccessibleTextRole, vorgelesen);
        item->setToolTip(aus_tipp_[std::size_t(c)] ? QStringLiteral("Tipp") : QString());
        T_Zuordnung->item(ZeileAnzahl, c)->setForeground(kommt_[std::size_t(c)] ? QBrush() : QBrush(grau));
    }
}

// Fills the columns in pairs, the text on even numbers and the language beside it on odd ones. The
// number passed along is the length of the groups: 1, 2 or 3 letters.
void TSeiteSchluesselwort::Vergleich_fuellen()
{
    vergleich_offen_ = false;
    const QString sprache = Sprachname(daten_.Sprache);
    const std::string_view text = daten_.Text.Anfang;
    const std::vector<VH::Gruppe> spalten[8] = {
        VH::Textgruppen(text, 1, Vergleichszeilen), VH::Sprachgruppen(daten_.Sprache, 1, Vergleichszeilen),
        VH::Textgruppen(text, 2, Vergleichszeilen), VH::Sprachgruppen(daten_.Sprache, 2, Vergleichszeilen),
        VH::Textgruppen(text, 3, Vergleichszeilen), VH::Sprachgruppen(daten_.Sprache, 3, Vergleichszeilen),
        VH::Textdoppelte(text, Vergleichszeilen),   VH::Sprachdoppelte(daten_.Sprache, Vergleichszeilen)};
    const QString art[4] = {QStringLiteral("Buchstaben"), QStringLiteral("Paare"), QStringLiteral("Dreier"),
                            QStringLiteral("Doppelte")};
    // Only the odd columns get a new heading: s = 4 gives column 5 the name "Dreier" with the
    // language below it. The table owns the item and deletes the one it replaces.
    for (int s = 0; s < 8; s += 2)
        T_Vergleich->setHorizontalHeaderItem(s + 1, new QTableWidgetItem(art[s / 2] + QStringLiteral("\n") + sprache));
    for (int s = 0; s < 8; ++s)
        for (int z = 0; z < Vergleichszeilen; ++z)
            Zelle(T_Vergleich, z, s, Gruppenzelle(spalten[s], z));
}

// In the row "Klar", a letter typed gives the coded letter above it that plain
// letter and moves on to the next coded letter of the text; Delete, Backspace,
// Space or "?" take it away.
bool TSeiteSchluesselwort::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != T_Zuordnung || event->type() != QEvent::KeyPress)
        return TVonHandSeite::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const int c = T_Zuordnung->currentColumn();
    // Keys with Ctrl or Alt are passed on, so that shortcuts such as undo still work. Only the
    // column counts, so typing works from the row of counts as well.
    if (c < 0 || (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)))
        return false;
    const QString text = key->text().toUpper();
    // The check is on A to Z alone, so a key such as Ä is left to the table.
    const bool buchstabe = text.size() == 1 && text[0] >= QLatin1Char('A') && text[0] <= QLatin1Char('Z');
    const bool loeschen = key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace ||
                          key->key() == Qt::Key_Space || text == QLatin1String("?");
    if (!buchstabe && !loeschen)
        return false;
    // A letter the text does not hold cannot be assigned, yet the key is still used up and a typed
    // letter still moves on.
    if (kommt_[std::size_t(c)])
        Zuordnen(c, buchstabe ? text[0].unicode() - 'A' : -1);
    if (buchstabe) {
        // Skips coded letters that do not occur: from C, with D and E missing from the text, it
        // goes to F. After the last one the cursor stays. Deleting does not move it.
        int weiter = c + 1;
        while (weiter < 26 && !kommt_[std::size_t(weiter)])
            ++weiter;
        if (weiter < 26)
            T_Zuordnung->setCurrentCell(ZeileKlar, weiter);
    }
    // Stops the table from also using the letter for its own keyboard search.
    return true;
}

std::optional<std::string> TSeiteSchluesselwort::Schluessel() const
{
    // Derived from the assignment, not read from the field, so the key is the shortest keyword
    // even when a longer one was typed. There is none while the assignment is not whole.
    return VH::Schluesselwort_aus_Zuordnung(zuordnung_, kommt_);
}

std::string TSeiteSchluesselwort::Klartext() const
{
    if (const auto wort = Schluessel())
        return Decodiert(*wort);
    // Without a whole key the text is replaced letter by letter: capitals are plain letters
    // already found, small letters are coded ones still open. If only F is known, as E, then "FXF"
    // becomes "ExE". Other characters stay.
    std::string klar = daten_.Text.Anfang;
    for (char& ch : klar)
        if (Codealgo::IstBuchstabe(ch)) {
            const int c = Codealgo::Buchstabenwert(ch), p = zuordnung_[std::size_t(c)];
            ch = p >= 0 ? char('A' + p) : char('a' + c);
        }
    return klar;
}

VH::Tipp TSeiteSchluesselwort::Tipp_fuer(const VH::Befund& befund) const
{
    return VH::Schluesselwort_Tipp(befund, zuordnung_);
}

void TSeiteSchluesselwort::Tipp_anwenden(const VH::Tipp& tipp)
{
    if (tipp.art != VH::Tipp::Art::Zuordnung)
        return;
    // The plain letter cannot stand for another coded letter as well.
    VH::Zuordnung neu = zuordnung_;
    // Runs before the new letter is set, or it would wipe that one out too. If X held E and the
    // hint says that F is E, X becomes open and F gets E.
    for (int& p : neu)
        if (p == tipp.B)
            p = -1;
    neu[std::size_t(tipp.A)] = tipp.B;
    std::array<bool, 26> tipps = aus_tipp_;
    tipps[std::size_t(tipp.A)] = true;
    Setzen(neu, false, &tipps);
    // Puts the cursor on the letter just given, so the user sees where the hint went.
    T_Zuordnung->setCurrentCell(ZeileKlar, tipp.A);
}

QWidget* TSeiteSchluesselwort::Schluesselfeld() const
{
    return E_Schluesselwort;
}

void TSeiteSchluesselwort::Sprache_geaendert()
{
    // A hidden page only notes that the comparison is out of date, and showEvent fills it later.
    vergleich_offen_ = true;
    if (isVisible())
        Vergleich_fuellen();
}

// Lists only the letters that occur, such as "A=E B=?", with a question mark for an open one. The
// second line is what the field shows, which while typing need not be the key that Schluessel
// returns.
QString TSeiteSchluesselwort::Zustand() const
{
    QString zeile;
    for (int c = 0; c < 26; ++c)
        if (kommt_[std::size_t(c)])
            zeile += QLatin1Char(char('A' + c)) + QStringLiteral("=") +
                     (zuordnung_[std::size_t(c)] >= 0 ? QString(QLatin1Char(char('A' + zuordnung_[std::size_t(c)])))
                                                       : QStringLiteral("?")) +
                     QLatin1Char(' ');
    return QStringLiteral("Zuordnung: ") + zeile.trimmed() + QStringLiteral("\nSchlüsselwort: ") +
           E_Schluesselwort->text();
}
