// The page "Vigenère": the key length, chosen on the comb of the columns'
// indices of coincidence or from the repeated groups (the Kasiski test), then
// the key letters one column at a time, as on the Cäsar page.
#include "U_VonHand_Seiten.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace VonHandTeile;
namespace VH = Analyse::VonHand;

namespace {

// The limit for the visible cell; the full list goes to screen readers.
constexpr std::size_t GezeigteAbstaende = 6;

// Joins at most hoechstens numbers and adds a dot sign if some are left out: 8 numbers with a
// limit of 6 show six and "…", while exactly 6 show no sign. An empty list gives an empty text.
QString Liste(const std::vector<std::size_t>& zahlen, std::size_t hoechstens)
{
    QStringList teile;
    for (std::size_t i = 0; i < std::min(zahlen.size(), hoechstens); ++i)
        teile << QString::number(zahlen[i]);
    if (zahlen.size() > hoechstens)
        teile << QStringLiteral("…");
    return teile.join(QStringLiteral(", "));
}

// Which numbers divide the most distances, in words.
QString Teilersatz(const std::vector<VH::Wiederholung>& liste)
{
    // Counts distances, not groups, since a group that occurs several times can bring several of
    // them.
    std::size_t abstaende = 0;
    for (const VH::Wiederholung& w : liste)
        abstaende += w.Abstaende.size();
    if (abstaende == 0)
        return QStringLiteral("Keine Gruppe aus drei oder mehr Buchstaben kommt zweimal vor.");
    const auto zahl = VH::Teilerzahlen(liste);
    std::vector<int> teiler;
    // Starts at 2, because 1 divides every distance and would win without telling anything.
    for (int t = 2; t <= VH::HoechsteSchluessellaenge; ++t)
        teiler.push_back(t);
    // zahl is indexed by the divisor itself. The stable sort keeps the smaller divisor first on a
    // tie: counts of 10 for 2, 4 for 3 and 10 for 4 give the order 2, 4, 3.
    std::stable_sort(teiler.begin(), teiler.end(), [&](int a, int b) { return zahl[std::size_t(a)] > zahl[std::size_t(b)]; });
    QStringList teile;
    // Takes the first three without a check, so the greatest key length must be at least 4.
    for (int i = 0; i < 3; ++i)
        teile << QStringLiteral("%1 durch %2").arg(zahl[std::size_t(teiler[std::size_t(i)])]).arg(teiler[std::size_t(i)]);
    return QStringLiteral("Von den %1 Abständen sind %2 teilbar. Die Schlüssellänge teilt die Abstände echter "
                          "Wiederholungen; zufällige stören dabei nur wenig. Enter auf einer Zeile wählt von ihren "
                          "Teilern den, der die meisten Abstände teilt.")
        .arg(abstaende)
        .arg(teile.join(QStringLiteral(", ")));
}

} // namespace

TSeiteVigenere::TSeiteVigenere(const TVonHandDaten& daten, QWidget* parent) : TVonHandSeite(daten, parent)
{
    setObjectName(QStringLiteral("P_Vigenere"));
    // Depends on the text alone, so it is worked out once here and reused by Kamm_zeigen when the
    // key or the language changes.
    kamm_ = Analyse::Spaltenkoinzidenz(daten_.Text.Anfang, VH::HoechsteSchluessellaenge);

    // ---- The key length ----
    SE_Laenge = new QSpinBox(this);
    SE_Laenge->setObjectName(QStringLiteral("SE_Laenge"));
    SE_Laenge->setRange(1, VH::HoechsteSchluessellaenge);
    auto* laengenzeile = new QHBoxLayout;
    laengenzeile->addWidget(Beschriftung(QStringLiteral("Schlüssellä&nge:"), SE_Laenge, this));
    laengenzeile->addWidget(SE_Laenge);
    laengenzeile->addStretch();

    D_Kamm = new TZiehdiagramm(this);
    D_Kamm->setObjectName(QStringLiteral("D_Kamm"));
    D_Kamm->setCursor(Qt::PointingHandCursor);
    D_Kamm->setAccessibleName(QStringLiteral("Koinzidenzindex der Spalten je Schlüssellänge"));
    D_Kamm->setAccessibleDescription(QStringLiteral("Ein Klick auf einen Balken wählt diese Schlüssellänge."));

    T_Wiederholungen = Tabelle({QStringLiteral("Gruppe"), QStringLiteral("Abstände"), QStringLiteral("Teiler bis 20")},
                               QStringLiteral("Wiederholungen"), this);
    T_Wiederholungen->setObjectName(QStringLiteral("T_Wiederholungen"));
    T_Wiederholungen->setFont(Schreibmaschine(this));
    T_Wiederholungen->horizontalHeader()->setFont(font());
    T_Wiederholungen->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    T_Wiederholungen->setWordWrap(false);
    T_Wiederholungen->setTextElideMode(Qt::ElideRight);
    // Kept as a member because Laenge_aus_Wiederholung uses the table's row number as an index
    // into it. The rows must therefore stay in the order of this list.
    wiederholungen_ = VH::Wiederholungen(daten_.Text.Buchstaben);
    const std::vector<VH::Wiederholung>& liste = wiederholungen_;
    T_Wiederholungen->setRowCount(int(liste.size()));
    for (int z = 0; z < int(liste.size()); ++z) {
        const VH::Wiederholung& w = liste[std::size_t(z)];
        Zelle(T_Wiederholungen, z, 0, QString::fromLatin1(w.Gruppe), Qt::AlignLeft | Qt::AlignVCenter);
        T_Wiederholungen->item(z, 0)->setToolTip(QString::fromLatin1(w.Gruppe));
        Zelle(T_Wiederholungen, z, 1, Liste(w.Abstaende, GezeigteAbstaende), Qt::AlignLeft | Qt::AlignVCenter);
        // The cell shows a shortened list, so the complete one is set for screen readers.
        T_Wiederholungen->item(z, 1)->setData(Qt::AccessibleTextRole, Liste(w.Abstaende, w.Abstaende.size()));
        QStringList teiler;
        for (const int t : w.Teiler)
            teiler << QString::number(t);
        Zelle(T_Wiederholungen, z, 2, teiler.isEmpty() ? QStringLiteral("–") : teiler.join(QStringLiteral(", ")),
              Qt::AlignLeft | Qt::AlignVCenter);
    }
    T_Wiederholungen->installEventFilter(this);
    L_Teiler = Erklaerung(Teilersatz(liste), this);
    L_Teiler->setObjectName(QStringLiteral("L_Teiler"));

    auto* links = new QVBoxLayout;
    links->addLayout(laengenzeile);
    links->addWidget(Erklaerung(
        QStringLiteral("Der Kamm zeigt den mittleren Koinzidenzindex der Spalten, wenn die Buchstaben reihum auf so "
                       "viele Spalten verteilt werden. Bei der Schlüssellänge und ihren Vielfachen lesen sich die "
                       "Spalten wie die Sprache (durchgezogene Linie). Ein Klick auf einen Balken wählt die Länge."),
        this));
    links->addWidget(D_Kamm, 1);
    links->addWidget(Beschriftung(QStringLiteral("Wiede&rholungen:"), T_Wiederholungen, this));
    links->addWidget(T_Wiederholungen, 1);
    links->addWidget(L_Teiler);

    // ---- The key letters ----
    E_Schluessel = new QLineEdit(QStringLiteral("?"), this);
    E_Schluessel->setObjectName(QStringLiteral("E_Schluessel"));
    // The empty field has to be allowed, or the last letter could not be deleted; the handler for
    // typed text then puts "?" into the key.
    E_Schluessel->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-z?]{0,%1}").arg(VH::HoechsteSchluessellaenge)), E_Schluessel));
    E_Schluessel->setFont(Schreibmaschine(this));
    E_Schluessel->installEventFilter(this);
    auto* schluesselzeile = new QHBoxLayout;
    schluesselzeile->addWidget(Beschriftung(QStringLiteral("Sch&lüssel:"), E_Schluessel, this));
    schluesselzeile->addWidget(E_Schluessel, 1);

    L_Spalte = new QLabel(this);
    L_Spalte->setObjectName(QStringLiteral("L_Spalte"));
    L_Spalte->setWordWrap(true);
    D_Spalte = new TZiehdiagramm(this);
    D_Spalte->setObjectName(QStringLiteral("D_Spalte"));
    D_Spalte->setAccessibleName(QStringLiteral("Buchstabenhäufigkeiten der gewählten Spalte und der Sprache"));
    D_Spalte->setAccessibleDescription(QStringLiteral("Die Balken der Spalte lassen sich mit der Maus seitwärts ziehen."));

    auto* rechts = new QVBoxLayout;
    rechts->addLayout(schluesselzeile);
    rechts->addWidget(Erklaerung(
        QStringLiteral("Ein Buchstabe je Spalte, „?“ für einen offenen; A schiebt um 0 zurück, B um 1 und so weiter. "
                       "Der Cursor im Schlüssel wählt die Spalte; Pfeil hoch und runter ändern ihren Buchstaben, "
                       "oder ziehen Sie die Balken der Spalte mit der Maus, bis sie auf denen der Sprache stehen."),
        this));
    rechts->addWidget(L_Spalte);
    rechts->addWidget(D_Spalte, 1);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(links, 1);
    layout->addLayout(rechts, 1);

    // While the user types, the field itself sets the length. Laenge_setzen would then write the
    // field again and move the cursor under the user's hands, so the flag holds it back.
    connect(SE_Laenge, &QSpinBox::valueChanged, this, [this](int laenge) {
        if (!feld_tippt_)
            Laenge_setzen(laenge);
    });
    // Bars count from 0 and lengths from 1, so the first bar stands for length 1.
    connect(D_Kamm, &TZiehdiagramm::Geklickt, this, [this](int k) { SE_Laenge->setValue(k + 1); });
    connect(T_Wiederholungen, &QTableWidget::cellDoubleClicked, this, [this](int zeile, int) { Laenge_aus_Wiederholung(zeile); });
    connect(E_Schluessel, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Noted before setText, which puts the cursor at the end.
        const int cursor = E_Schluessel->cursorPosition();
        const QString gross = text.toUpper();
        // The key keeps at least one letter, because Spalte and the remainder in Klartext need a
        // length above 0. It is set before the field is rewritten, since the moving cursor calls
        // Spalte_zeigen, which reads it.
        schluessel_ = gross.isEmpty() ? std::string("?") : gross.toStdString();
        if (gross != text) {
            E_Schluessel->setText(gross);
            E_Schluessel->setCursorPosition(cursor);
        }
        // Set just around setValue, which calls the handler directly. The redrawing that
        // Laenge_setzen would have done follows below.
        feld_tippt_ = true;
        SE_Laenge->setValue(int(schluessel_.size()));
        feld_tippt_ = false;
        Kamm_zeigen();
        Spalte_zeigen();
        emit Geaendert();
    });
    connect(E_Schluessel, &QLineEdit::cursorPositionChanged, this, [this] { Spalte_zeigen(); });
    connect(D_Spalte, &TZiehdiagramm::Gezogen, this, [this](int schritte) {
        const int j = Spalte();
        const char jetzt = schluessel_[std::size_t(j)];
        // The remainder can be negative, so 26 is added before the second one: B with -3 steps
        // gives 1 - 3 + 26 = 24, which is Y. An open letter starts from 0, as its bars are drawn
        // unshifted.
        Buchstabe_setzen(j, ((jetzt == '?' ? 0 : jetzt - 'A') + schritte % 26 + 26) % 26);
    });
    Kamm_zeigen();
    Spalte_zeigen();
}

void TSeiteVigenere::Laenge_setzen(int laenge)
{
    // Read before the field is rewritten, and held to the last column of the new length.
    const int cursor = std::min(E_Schluessel->cursorPosition(), laenge - 1);
    schluessel_.resize(std::size_t(laenge), '?');
    // Comes after the resize, because writing the field moves the cursor and so draws the column
    // from schluessel_.
    Feld_zeigen(cursor);
    Kamm_zeigen();
    Spalte_zeigen();
    emit Geaendert();
}

// Chooses among the divisors of one row the one that divides the most distances of all groups, so
// a chance repetition has little weight.
void TSeiteVigenere::Laenge_aus_Wiederholung(int zeile)
{
    // The table reports row -1 when no row is current.
    if (zeile < 0 || std::size_t(zeile) >= wiederholungen_.size())
        return;
    const auto zahl = VH::Teilerzahlen(wiederholungen_);
    int beste = 0;
    // With >= the later divisor wins a tie: if 3 and 6 both divide 12 distances and 6 comes later
    // in the list, 6 is taken.
    for (const int t : wiederholungen_[std::size_t(zeile)].Teiler)
        if (beste == 0 || zahl[std::size_t(t)] >= zahl[std::size_t(beste)])
            beste = t;
    // A row without divisors leaves the length as it is.
    if (beste > 0)
        SE_Laenge->setValue(beste);
}

// Takes the letter as a number from 0 to 25; a negative one opens the column again. The column
// must lie within the key. The cursor goes back to it, so it stays the chosen one.
void TSeiteVigenere::Buchstabe_setzen(int spalte, int buchstabe)
{
    schluessel_[std::size_t(spalte)] = buchstabe < 0 ? '?' : char('A' + buchstabe);
    Feld_zeigen(spalte);
    Spalte_zeigen();
    emit Geaendert();
}

// schluessel_ must be up to date before the call, since setText and the cursor set off
// Spalte_zeigen. setText does not count as typing, so the handler for typed text stays out of it.
void TSeiteVigenere::Feld_zeigen(int cursor)
{
    E_Schluessel->setText(QString::fromLatin1(schluessel_));
    E_Schluessel->setCursorPosition(std::max(cursor, 0));
}

// The cursor stands before the letter it chooses. After the last letter there is none to choose,
// so in a key of 5 letters the position 5 still means column 4, the last.
int TSeiteVigenere::Spalte() const
{
    return std::clamp(E_Schluessel->cursorPosition(), 0, int(schluessel_.size()) - 1);
}

void TSeiteVigenere::Kamm_zeigen()
{
    QStringList laengen;
    for (int k = 1; k <= VH::HoechsteSchluessellaenge; ++k)
        laengen << QString::number(k);
    // Index 0 of kamm_ belongs to length 1, in step with the labels. The two lines show what to
    // expect from the language and from chance; the first changes with the language.
    D_Kamm->Setzen(laengen, {{QStringLiteral("Koinzidenzindex der Spalten"), kamm_, QPalette::Highlight}},
                   {{Sprachname(daten_.Sprache), Analyse::Sprachkoinzidenz(daten_.Sprache), Qt::SolidLine},
                    {QStringLiteral("zufällig"), Analyse::Zufallskoinzidenz, Qt::DashLine}},
                   0.04, 1, 2, QStringLiteral("angenommene Schlüssellänge"));
    // Marks the bar of the current length, so this method has to run after a change of the key's
    // length.
    D_Kamm->Hervorheben(int(schluessel_.size()) - 1);
}

void TSeiteVigenere::Spalte_zeigen()
{
    const int k = int(schluessel_.size()), j = Spalte();
    const char buchstabe = schluessel_[std::size_t(j)];
    // An open letter is drawn with shift 0, so the bars show the coded letters as they are.
    const int verschiebung = buchstabe == '?' ? 0 : buchstabe - 'A';
    const QString spalte =
        k == 1 ? QStringLiteral("Eine Spalte: alle Buchstaben.")
               : QStringLiteral("Spalte %1 von %2: jeder %2. Buchstabe, ab dem %1.").arg(j + 1).arg(k);
    // The text says whether the letter is open, because A and "?" give the same bars.
    L_Spalte->setText(spalte + QLatin1Char(' ') +
                      (buchstabe == '?' ? QStringLiteral("Ihr Schlüsselbuchstabe ist noch offen.")
                                        : QStringLiteral("Schlüsselbuchstabe %1: um %2 zurückgeschoben.")
                                              .arg(QLatin1Char(buchstabe))
                                              .arg(verschiebung)));
    Balken_zeigen(D_Spalte, VH::Spaltenanteile(daten_.Text.Buchstaben, k, j), verschiebung, daten_.Sprache,
                  QStringLiteral("Spalte %1, um %2 zurückgeschoben").arg(j + 1).arg(verschiebung));
}

// Up and Down change the letter of the column at the cursor; Enter on a repeated
// group chooses the key length it suggests.
bool TSeiteVigenere::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == T_Wiederholungen && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Return and the Enter of the number pad are two different keys in Qt.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Laenge_aus_Wiederholung(T_Wiederholungen->currentRow());
            return true;
        }
    }
    if (watched == E_Schluessel && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // With Shift, Ctrl or Alt held, the key goes on to the field; the keypad flag alone does
        // not count as a modifier.
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && !(key->modifiers() & ~Qt::KeypadModifier)) {
            const int j = Spalte();
            const char jetzt = schluessel_[std::size_t(j)];
            // One step down is written as 25 steps up, which keeps the remainder from going
            // negative: A gives (0 + 25) % 26 = 25, Z.
            const int schritt = key->key() == Qt::Key_Up ? 1 : 25;
            // From an open letter, Up begins at A and Down at Z.
            Buchstabe_setzen(j, jetzt == '?' ? (schritt == 1 ? 0 : 25) : (jetzt - 'A' + schritt) % 26);
            return true;
        }
    }
    return TVonHandSeite::eventFilter(watched, event);
}

std::optional<std::string> TSeiteVigenere::Schluessel() const
{
    // One open letter is enough to make the key incomplete, so callers have to expect no value.
    if (schluessel_.find('?') != std::string::npos)
        return std::nullopt;
    return schluessel_;
}

std::string TSeiteVigenere::Klartext() const
{
    // A complete key needs no marking and goes straight to the decoder.
    if (const auto schluessel = Schluessel())
        return Decodiert(*schluessel);
    // The open letters decode with A (no shift) and then show as what they are: coded letters.
    std::string ersatz = schluessel_;
    std::replace(ersatz.begin(), ersatz.end(), '?', 'A');
    std::string klar = Decodiert(ersatz);
    std::size_t i = 0;
    for (char& c : klar)
        if (Codealgo::IstBuchstabe(c) && schluessel_[i++ % schluessel_.size()] == '?')
            c = char(c - 'A' + 'a');
    return klar;
}

VH::Tipp TSeiteVigenere::Tipp_fuer(const VH::Befund& befund) const
{
    return VH::Vigenere_Tipp(befund, schluessel_, Spalte());
}

// For the length, A is the new number, and letters already set are kept through Laenge_setzen. For
// a letter, A is the column and B the letter from 0 to 25. Other kinds change nothing here.
void TSeiteVigenere::Tipp_anwenden(const VH::Tipp& tipp)
{
    if (tipp.art == VH::Tipp::Art::Schluessellaenge)
        SE_Laenge->setValue(tipp.A);
    else if (tipp.art == VH::Tipp::Art::Spaltenbuchstabe)
        Buchstabe_setzen(tipp.A, tipp.B);
}

QWidget* TSeiteVigenere::Schluesselfeld() const
{
    return E_Schluessel;
}

// Key and plain text do not depend on the language, so the charts are redrawn without Geaendert.
void TSeiteVigenere::Sprache_geaendert()
{
    Kamm_zeigen();
    Spalte_zeigen();
}

QString TSeiteVigenere::Zustand() const
{
    return QStringLiteral("Schlüssellänge: %1\nSchlüssel: %2").arg(schluessel_.size()).arg(QString::fromLatin1(schluessel_));
}
