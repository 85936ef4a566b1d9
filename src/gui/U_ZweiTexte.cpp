/*
 * Runs the dialog that solves two texts coded with one block against each other and phrases the
 * result in German. The constructor shows a result found beforehand. Fixing a word, dropping the
 * fixed words and the built-in example each go through Neu_suchen, which searches in the
 * background and replaces texts, fixed words and result together, and only if the search ran to
 * its end. Anzeigen then redraws the window from these members and ends with Stellen_zeigen, which
 * lists where the typed word fits. Rows of that list are indexes into stellen_, so both are
 * rebuilt together.
 */
#include "U_ZweiTexte.h"

#include "Background.h"
#include "Codealgo.h"
#include "Cp1252.h"
#include "ModalForm.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using Analyse::Paar;

// A const at namespace scope is local to its file unless declared extern first; the extern
// declarations in the included header are what let other files link to the two texts.
const char* const BeispielText1 =
    "Wir treffen uns heute am Abend in der Stadt bei dem alten Haus an der Kirche. Du sollst aber allein "
    "kommen und keinem Menschen etwas davon sagen, auch nicht deinem Bruder. Wenn dich einer fragt, wohin du "
    "gehst, dann sag einfach, dass du noch einen Freund besuchen willst. Ich werde dort auf dich warten.";
const char* const BeispielText2 =
    "Der Markt in der Stadt ist jeden Morgen voller Menschen. Die Bauern aus den Dörfern bringen Obst, "
    "Gemüse und frische Milch. Neben der Schule gibt es den besten Wein, und die Frau dort erzählt allen "
    "Kindern eine Geschichte aus ihrer Jugend. Wer früh kommt, bekommt die besten Sachen und noch einen "
    "Kaffee dazu.";

namespace {

constexpr int Spalten = 64;  // letters a row of the texts shows

// The German locale is fixed here, so the numbers match the German sentences whatever the system
// is set to: 7.04 with one digit gives "7,0".
QString Zahl(double wert, int stellen)
{
    return QLocale(QLocale::German).toString(wert, 'f', stellen);
}

QString Sprachname(Analyse::Sprache sprache)
{
    return QString::fromStdString(Analyse::Name(sprache));
}

// "deutsch", for "zu zwei deutschen Texten".
QString Adjektiv(Analyse::Sprache sprache)
{
    // Every value other than Deutsch comes out as "englisch", so a further language needs its own
    // branch here. The ending is left to the caller, which writes "%1en".
    return sprache == Analyse::Sprache::Deutsch ? QStringLiteral("deutsch") : QStringLiteral("englisch");
}

// Tells the Windows-1252 bytes that belong to a word although the cipher passes them by. The
// parameter has to be unsigned: where char is signed, these bytes are negative and no comparison
// would match. 0xD7 and 0xF7, the signs for times and divided by, lie among the letters and are
// taken out.
bool InWort(unsigned char b)
{
    return b == 0x8A || b == 0x8C || b == 0x8E || b == 0x9A || b == 0x9C || b == 0x9E || b == 0x9F || b == 0xAA ||
           b == 0xB5 || b == 0xBA || (b >= 0xC0 && b != 0xD7 && b != 0xF7);
}

// A text as the aligned view shows it: before each letter what stands between it
// and the letter before (a blank for a word gap, umlauts as they are).
struct Zeile {
    // Runs parallel to buchstaben: davor[i] belongs in front of letter i, and both have the same
    // length. Nebeneinander indexes both with one counter and relies on this.
    QStringList davor;
    QString buchstaben;
};

// Collects in lauf what precedes the next letter and files it when that letter comes. "für" gives
// the letters "fr" with davor "" and "Ü"; in "an der" the d gets a single blank, however many
// signs make up the gap.
Zeile Zerlegen(const std::string& text)
{
    Zeile z;
    QString lauf;
    bool luecke = false;
    for (const char c : Codealgo::BisCtrlZ(text)) {
        if (Codealgo::IstBuchstabe(c)) {
            // A gap before the first letter is dropped, so a text does not start with a blank.
            if (luecke && !z.buchstaben.isEmpty())
                lauf += QLatin1Char(' ');
            z.davor << lauf;
            z.buchstaben += QLatin1Char(c);
            lauf.clear();
            luecke = false;
        } else if (InWort(static_cast<unsigned char>(c))) {
            // The blank goes in front of the umlaut, where the word starts. Clearing the flag
            // keeps the letter that follows from adding a second blank inside the word.
            if (luecke && !z.buchstaben.isEmpty())
                lauf += QLatin1Char(' ');
            luecke = false;
            // toUpper turns ß into "SS", so one byte can add two characters. Widths are therefore
            // measured on the finished strings and not counted in bytes.
            lauf += Cp1252::Decode(std::string(1, c)).toUpper();
        } else {
            luecke = true;
        }
    }
    return z;
}

// Fills up with middle dots, so that padding can be told from the blank of a real word gap. breite
// must not be less than the length of s; Nebeneinander passes the greater of two lengths.
QString Auffuellen(const QString& s, int breite)
{
    return s + QString(breite - static_cast<int>(s.size()), QChar(0x00B7));
}

QString Gruppen(const std::string& block)
{
    QString s;
    for (std::size_t i = 0; i < block.size(); ++i) {
        // The blank goes before every fifth letter but the first, so none trails at the end:
        // "ABCDEFG" gives "ABCDE FG".
        if (i > 0 && i % 5 == 0)
            s += QLatin1Char(' ');
        s += QLatin1Char(block[i]);
    }
    return s;
}

// The letters of a word as the ciphers see them (its umlauts passed by).
QString Wortbuchstaben(const QString& wort)
{
    // Encoding first makes each character a single byte, which is what IstBuchstabe tests: "für"
    // gives "FR".
    QString s;
    for (const char c : Cp1252::Encode(wort))
        if (Codealgo::IstBuchstabe(c))
            s += QChar(QLatin1Char(c)).toUpper();
    return s;
}

// The buddy makes the letter after "&" jump to the field. The field's accessible name comes from
// the same caption without its marks, "&Texte:" becoming "Texte", so the two cannot drift apart.
QLabel* Beschriftung(const QString& text, QWidget* feld, QWidget* eltern)
{
    auto* label = new QLabel(text, eltern);
    label->setBuddy(feld);
    feld->setAccessibleName(QString(text).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
    return label;
}

} // namespace

QString TF_ZweiTexte::Urteil(const Paar& p, bool mitText)
{
    // Asked before the result is looked at, because without letters in the coded text the result
    // has nothing to say and the hint to the example is more use.
    if (!mitText)
        return QStringLiteral("Der codierte Text enthält keine Buchstaben. „Beispiel“ zeigt zwei Texte, die mit "
                              "demselben Block codiert sind.");
    switch (p.Grund_) {
    case Paar::Grund::Keiner:
        if (p.Sprache1 == p.Sprache2)
            return QStringLiteral("Beide Texte lesen sich wie %1: Sie wurden mit demselben Block codiert.")
                .arg(Sprachname(p.Sprache1));
        return QStringLiteral("Text 1 liest sich wie %1, Text 2 wie %2: Sie wurden mit demselben Block codiert.")
            .arg(Sprachname(p.Sprache1), Sprachname(p.Sprache2));
    case Paar::Grund::Unsicher:
        return QStringLiteral("Die beiden Texte wurden wohl mit demselben Block codiert, sind aber noch nicht sicher "
                              "gelesen. Ein vermutetes Wort hilft weiter.");
    case Paar::Grund::NichtDerselbeBlock:
        return QStringLiteral("Die beiden Texte scheinen nicht mit demselben Block codiert zu sein.");
    case Paar::Grund::Gleich:
        // The shorter text decides: with 200 and 250 letters, 200 equal places count as the same
        // text and 195 as nearly the same.
        return p.GleicheStellen == std::min(p.Buchstaben1, p.Buchstaben2)
            ? QStringLiteral("Die beiden Codetexte sind derselbe Text.")
            : QStringLiteral("Die beiden Codetexte sind fast derselbe Text.");
    case Paar::Grund::Leer:
        // When both texts are without letters, text 1 is the one named.
        return p.Buchstaben1 == 0 ? QStringLiteral("Text 1 enthält keine Buchstaben.")
                                  : QStringLiteral("Text 2 enthält keine Buchstaben.");
    case Paar::Grund::ZuKurz:
        return QStringLiteral("Mit %1 gemeinsamen Buchstaben sind die Texte zu kurz, um etwas zu sagen.")
            .arg(std::min(p.Buchstaben1, p.Buchstaben2));
    }
    return {};
}

// Adds sentence by sentence and stops as soon as the result holds nothing to back the next one:
// nothing at all for empty texts, only the share of equal places when there is no block.
QString TF_ZweiTexte::Begruendung(const Paar& p)
{
    const std::size_t n = std::min(p.Buchstaben1, p.Buchstaben2);
    // The test for n also guards the division below, which takes the share of equal places among
    // n.
    if (p.Grund_ == Paar::Grund::Leer || n == 0)
        return {};
    QStringList saetze;
    // With 14 equal places out of 200 this reports 7,0 %. The 3,8 % for different blocks is one
    // chance in 26.
    saetze << QStringLiteral("An %1 von %2 Stellen tragen beide Codetexte denselben Buchstaben (%3 %). Dort sind "
                             "auch die Klartexte gleich: Bei zwei Texten einer Sprache ist das an etwa 7 % der Stellen "
                             "so, bei zwei verschiedenen Blöcken an 3,8 %.")
                  .arg(p.GleicheStellen)
                  .arg(n)
                  .arg(Zahl(100.0 * static_cast<double>(p.GleicheStellen) / static_cast<double>(n), 1));
    if (p.Grund_ == Paar::Grund::Gleich) {
        saetze << QStringLiteral("Mit demselben Block codiert heben sich gleiche Texte auf: Der Abstand ist dort "
                                 "überall A, und dazu passt jeder Text.");
        return saetze.join(QLatin1Char(' '));
    }
    if (p.Block.empty())
        return saetze.join(QLatin1Char(' '));
    // Phrased once in the dative, because both sentences about the evidence insert it after "zu":
    // "zwei deutschen Texten" or "einem deutschen und einem englischen Text".
    const QString paar = p.Sprache1 == p.Sprache2
        ? QStringLiteral("zwei %1en Texten").arg(Adjektiv(p.Sprache1))
        : QStringLiteral("einem %1en und einem %2en Text").arg(Adjektiv(p.Sprache1), Adjektiv(p.Sprache2));
    // Beleg is an exponent of two, so its sign chooses the sentence: 10 bits mean 2 to the 10th,
    // about a thousand times better, while zero or less speaks for different blocks.
    if (p.Beleg > 0)
        saetze << QStringLiteral("Beleg: %1 Bit. Der Abstand der Codetexte passt 2 hoch %1 mal besser zu %2 als zu "
                                 "zwei verschiedenen Blöcken. Ab %3 Bit gilt der Block als derselbe; so viel erreichen "
                                 "zwei Blöcke seltener als einmal in einer Million Paaren.")
                      .arg(Zahl(p.Beleg, 0), paar, Zahl(Paar::BelegSchwelle, 0));
    else
        saetze << QStringLiteral("Beleg: %1 Bit. Der Abstand der Codetexte passt besser zu zwei verschiedenen Blöcken "
                                 "als zu %2 (ab %3 Bit gälte der Block als derselbe).")
                      .arg(Zahl(p.Beleg, 0), paar, Zahl(Paar::BelegSchwelle, 0));
    // Sicherheit and its threshold are fractions and become percentages here. The threshold
    // depends on n, so the sentence names the length it holds for.
    saetze << QStringLiteral("Sicherheit: Etwa %1 % der gefundenen Buchstaben dürften stimmen; „gebrochen“ heißt "
                             "ein Paar von %2 Buchstaben ab %3 %.")
                  .arg(Zahl(100 * p.Sicherheit, 0))
                  .arg(n)
                  .arg(Zahl(100 * Paar::SicherheitSchwelle(n), 1));
    return saetze.join(QLatin1Char(' '));
}

// Builds three long lines in step and only then cuts them into rows. Each pass adds the same
// number of characters to all three, which is what keeps them aligned. "FÜR" over "DAS" gives "FÜR
// ", "C R " and "D·As": F is two after D, the dot stands under the Ü, and the S has no partner.
// spalten must be greater than zero, or the cutting loop would not advance.
QString TF_ZweiTexte::Nebeneinander(const Paar& p, int spalten)
{
    const Zeile a = Zerlegen(p.Klartext1), b = Zerlegen(p.Klartext2);
    // Letters below n have a partner in the other text; the distance exists only for them.
    const qsizetype n = std::min(a.buchstaben.size(), b.buchstaben.size());
    QString eins, abstand, zwei;
    for (qsizetype i = 0; i < std::max(a.buchstaben.size(), b.buchstaben.size()); ++i) {
        const QString da = i < a.buchstaben.size() ? a.davor[i] : QString();
        const QString db = i < b.buchstaben.size() ? b.davor[i] : QString();
        // The wider of the two prefixes sets the width for all three lines, so the letters that
        // follow land in the same column.
        const int breite = static_cast<int>(std::max(da.size(), db.size()));
        eins += Auffuellen(da, breite);
        zwei += Auffuellen(db, breite);
        abstand += QString(breite, QLatin1Char(' '));
        // Letters past the other text's end have no partner: small, as coded.
        eins += i >= a.buchstaben.size() ? QChar(' ') : i < n ? a.buchstaben[i] : a.buchstaben[i].toLower();
        zwei += i >= b.buchstaben.size() ? QChar(' ') : i < n ? b.buchstaben[i] : b.buchstaben[i].toLower();
        // Both letters must have the same case. The difference then lies between -25 and 25, and
        // adding 26 before the remainder keeps it from going negative: A over C is -2, becomes 24
        // and shows as Y.
        abstand += i < n ? QChar('A' + (a.buchstaben[i].unicode() - b.buchstaben[i].unicode() + 26) % 26) : QChar(' ');
    }
    QStringList zeilen;
    // The three captions are nine characters wide each, so the columns still match behind them.
    // The empty string puts a blank line after each group of three.
    for (qsizetype k = 0; k < eins.size(); k += spalten) {
        zeilen << QStringLiteral("Text 1   ") + eins.mid(k, spalten) << QStringLiteral("Abstand  ") + abstand.mid(k, spalten)
               << QStringLiteral("Text 2   ") + zwei.mid(k, spalten) << QString();
    }
    return zeilen.join(QLatin1Char('\n'));
}

// Does no search of its own: paar has to be the result for code1 and code2. The widgets get this
// dialog as parent and are deleted with it.
TF_ZweiTexte::TF_ZweiTexte(std::string code1, std::string code2, Paar paar, bool fenstertext, QWidget* parent)
    : QDialog(parent), code1_(std::move(code1)), code2_(std::move(code2)), paar_(std::move(paar)),
      fenstertext_(fenstertext)
{
    setObjectName(QStringLiteral("F_ZweiTexte"));
    setWindowTitle(QStringLiteral("Zwei Texte, ein Block"));
    setSizeGripEnabled(true);

    L_Urteil = new QLabel(this);
    L_Urteil->setObjectName(QStringLiteral("L_Urteil"));
    L_Urteil->setWordWrap(true);
    QFont fett = L_Urteil->font();
    fett.setBold(true);
    L_Urteil->setFont(fett);

    M_Texte = new QPlainTextEdit(this);
    M_Texte->setObjectName(QStringLiteral("M_Texte"));
    M_Texte->setReadOnly(true);
    M_Texte->setLineWrapMode(QPlainTextEdit::NoWrap);
    M_Texte->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    const QString erklaerung =
        QStringLiteral("Zwischen den beiden Texten steht der Abstand ihrer Buchstaben (A: gleich, B: eins weiter, "
                       "…). Er ist bei den Codetexten derselbe, denn der Block hebt sich auf. Klein geschriebene "
                       "Buchstaben haben im anderen Text keinen Partner und stehen, wie sie codiert sind.");
    M_Texte->setAccessibleDescription(erklaerung);
    auto* L_Erklaerung = new QLabel(erklaerung, this);
    L_Erklaerung->setWordWrap(true);

    E_Block = new QLineEdit(this);
    E_Block->setObjectName(QStringLiteral("E_Block"));
    E_Block->setReadOnly(true);
    L_Hinweis = new QLabel(this);
    L_Hinweis->setObjectName(QStringLiteral("L_Hinweis"));
    L_Hinweis->setWordWrap(true);

    L_Begruendung = new QLabel(this);
    L_Begruendung->setObjectName(QStringLiteral("L_Begruendung"));
    L_Begruendung->setWordWrap(true);
    L_Begruendung->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Has to follow the interaction flags: selecting by keyboard makes Qt set the policy to
    // ClickFocus, which would leave the label out of the Tab order.
    L_Begruendung->setFocusPolicy(Qt::StrongFocus);

    E_Wort = new QLineEdit(this);
    E_Wort->setObjectName(QStringLiteral("E_Wort"));
    LB_Stellen = new QListWidget(this);
    LB_Stellen->setObjectName(QStringLiteral("LB_Stellen"));
    LB_Stellen->setAccessibleDescription(
        QStringLiteral("Wo das Wort passt und was der andere Text dort zeigt, das Lesbarste zuerst. Die Zahl: wie gut "
                       "sich der andere Text dort liest, in Bit je Buchstabe; je näher an 0, desto besser."));
    B_Festlegen = new QPushButton(QStringLiteral("&Festlegen"), this);
    B_Festlegen->setObjectName(QStringLiteral("B_Festlegen"));
    B_Aufheben = new QPushButton(QStringLiteral("Festlegungen &aufheben"), this);
    B_Aufheben->setObjectName(QStringLiteral("B_Aufheben"));
    L_Festgelegt = new QLabel(this);
    L_Festgelegt->setObjectName(QStringLiteral("L_Festgelegt"));
    L_Festgelegt->setWordWrap(true);

    auto* felder = new QFormLayout;
    felder->addRow(Beschriftung(QStringLiteral("&Texte:"), M_Texte, this), M_Texte);
    felder->addRow(QString(), L_Erklaerung);
    felder->addRow(Beschriftung(QStringLiteral("Bl&ock:"), E_Block, this), E_Block);
    felder->addRow(QString(), L_Hinweis);
    felder->addRow(Beschriftung(QStringLiteral("Be&gründung:"), L_Begruendung, this), L_Begruendung);
    felder->addRow(Beschriftung(QStringLiteral("&Vermutetes Wort:"), E_Wort, this), E_Wort);
    felder->addRow(Beschriftung(QStringLiteral("&Stellen:"), LB_Stellen, this), LB_Stellen);
    auto* festZeile = new QHBoxLayout;
    festZeile->addWidget(B_Festlegen);
    festZeile->addWidget(B_Aufheben);
    festZeile->addWidget(L_Festgelegt, 1);
    felder->addRow(QString(), festZeile);

    auto* knoepfe = new QDialogButtonBox(this);
    B_Beispiel = knoepfe->addButton(QStringLiteral("&Beispiel"), QDialogButtonBox::ActionRole);
    B_Beispiel->setObjectName(QStringLiteral("B_Beispiel"));
    B_Uebernehmen = knoepfe->addButton(QStringLiteral("&Übernehmen"), QDialogButtonBox::AcceptRole);
    B_Uebernehmen->setObjectName(QStringLiteral("B_Uebernehmen"));
    B_Schliessen = knoepfe->addButton(QStringLiteral("Schließen"), QDialogButtonBox::RejectRole);
    B_Schliessen->setObjectName(QStringLiteral("B_Schliessen"));
    // No default button: Enter belongs to the word field and the list of places.
    for (QPushButton* b : {B_Beispiel, B_Uebernehmen, B_Schliessen, B_Festlegen, B_Aufheben})
        b->setAutoDefault(false);
    connect(knoepfe, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The button has the action role, so the box emits neither accepted nor rejected for it and
    // the window stays open.
    connect(B_Beispiel, &QPushButton::clicked, this, [this] { Beispiel(); });
    connect(B_Festlegen, &QPushButton::clicked, this, [this] { Festlegen(); });
    connect(B_Aufheben, &QPushButton::clicked, this, [this] { Aufheben(); });
    connect(E_Wort, &QLineEdit::textChanged, this, [this] { Stellen_zeigen(); });
    // Return leads from the word to the first place in the list; activating that row then fixes
    // the word, so the mouse is not needed. With an empty list the focus stays in the word field.
    connect(E_Wort, &QLineEdit::returnPressed, this, [this] {
        if (LB_Stellen->count() > 0) {
            LB_Stellen->setFocus();
            LB_Stellen->setCurrentRow(0);
        }
    });
    connect(LB_Stellen, &QListWidget::itemActivated, this, [this] { Festlegen(); });
    // The row is -1 when nothing is current.
    connect(LB_Stellen, &QListWidget::currentRowChanged, this,
            [this](int row) { B_Festlegen->setEnabled(row >= 0 && !sucht_); });

    // The texts take the room; the list of places shows a few at a time.
    M_Texte->setMinimumHeight(QFontMetrics(M_Texte->font()).lineSpacing() * 13);
    LB_Stellen->setMaximumHeight(fontMetrics().lineSpacing() * 7);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(L_Urteil);
    layout->addLayout(felder, 1);
    layout->addWidget(knoepfe);

    // Needs all widgets to exist, since it fills or switches nearly all of them.
    Anzeigen();
    const QFontMetrics fm(M_Texte->font());
    // A row takes 64 columns and nine for the caption, so 12 leaves three spare. With letters 8
    // pixels wide this asks for 768; with 11 it would be 996 and is capped at 980.
    resize(std::min(980, fm.horizontalAdvance(QLatin1Char('M')) * (Spalten + 12) + 160), 700);
    E_Wort->setFocus();
}

// Derives the whole display from the members and changes none of them but stellen_, so it can be
// called at any time. The buttons depend on sucht_, which has to be reset before the call that
// follows a search.
void TF_ZweiTexte::Anzeigen()
{
    const bool mitText = !code1_.empty() && Analyse::Buchstabenzahl(code1_) > 0;
    L_Urteil->setText(Urteil(paar_, mitText));
    setAccessibleDescription(L_Urteil->text());
    M_Texte->setPlainText(Nebeneinander(paar_, Spalten));
    E_Block->setText(Gruppen(paar_.Block));
    // setText leaves the cursor at the end, and a long block would show its last letters instead
    // of its first.
    E_Block->setCursorPosition(0);
    L_Begruendung->setText(Begruendung(paar_));

    // The pad can be taken over only if it has a letter for each letter of text 1. For 300 letters
    // and a block of 250 the button stays off and the hint names the 250.
    const bool deckt = !paar_.Block.empty() && paar_.Block.size() >= paar_.Buchstaben1;
    B_Uebernehmen->setEnabled(deckt && fenstertext_);
    QString hinweis;
    // Only one hint is shown; a block that is too short comes before the remark about the example.
    if (!paar_.Block.empty() && !deckt)
        hinweis = QStringLiteral("Der Block reicht nur für die ersten %1 Buchstaben von Text 1.").arg(paar_.Block.size());
    else if (!paar_.Block.empty() && !fenstertext_)
        hinweis = QStringLiteral("Das Beispiel ist nicht der codierte Text des Hauptfensters: „Übernehmen“ gilt nur "
                                 "für diesen.");
    L_Hinweis->setText(hinweis);
    L_Hinweis->setVisible(!hinweis.isEmpty());

    QStringList fest;
    // Stelle counts from 0, the window from 1.
    for (const Analyse::Festlegung& f : festgelegt_)
        fest << QStringLiteral("„%1“ in Text %2 ab Buchstabe %3")
                    .arg(Cp1252::Decode(f.Wort))
                    .arg(f.Text)
                    .arg(f.Stelle + 1);
    L_Festgelegt->setText(fest.isEmpty() ? QString() : QStringLiteral("Festgelegt: ") + fest.join(QStringLiteral("; ")));
    B_Aufheben->setEnabled(!festgelegt_.empty() && !sucht_);
    B_Beispiel->setEnabled(!sucht_);
    // Comes last because the texts may have been replaced, and the places listed for the old ones
    // would no longer hold.
    Stellen_zeigen();
}

// Runs on each change of the word and at the end of Anzeigen. It keeps row i of the list equal to
// stellen_[i], the order Festlegen depends on, so the list must not be sorted or filtered by
// itself.
void TF_ZweiTexte::Stellen_zeigen()
{
    LB_Stellen->clear();
    stellen_.clear();
    const std::string wort = Cp1252::Encode(E_Wort->text());
    if (!code2_.empty())
        stellen_ = Analyse::WortStellen(code1_, code2_, wort);
    // The search gets the word as typed, while the list shows only the letters that take up places
    // in the coded text.
    const QString buchstaben = Wortbuchstaben(E_Wort->text());
    // 3 - s.Text names the other text: 1 gives 2 and 2 gives 1.
    for (const Analyse::Wortstelle& s : stellen_)
        LB_Stellen->addItem(QStringLiteral("„%1“ in Text %2 ab Buchstabe %3: Text %4 zeigt dort „%5“ (%6)")
                                .arg(buchstaben)
                                .arg(s.Text)
                                .arg(s.Stelle + 1)
                                .arg(3 - s.Text)
                                .arg(QString::fromLatin1(s.Gegenueber))
                                .arg(Zahl(s.Bewertung, 1)));
    // The earlier choice went with the old rows, so the button has to be set again for whatever
    // row is current now.
    B_Festlegen->setEnabled(LB_Stellen->currentRow() >= 0 && !sucht_);
}

void TF_ZweiTexte::Festlegen()
{
    const int row = LB_Stellen->currentRow();
    // Activating a row gets here without the button, so its disabled state is no protection; the
    // conditions are checked again.
    if (sucht_ || row < 0 || row >= static_cast<int>(stellen_.size()))
        return;
    const Analyse::Wortstelle& s = stellen_[static_cast<std::size_t>(row)];
    // Works on a copy: if the search is cancelled, festgelegt_ still holds only the words that the
    // shown result was found with.
    std::vector<Analyse::Festlegung> fest = festgelegt_;
    fest.push_back({s.Text, s.Stelle, Cp1252::Encode(E_Wort->text())});
    Neu_suchen(code1_, code2_, fest, fenstertext_);
}

// Searches the same texts again with no fixed words, and the result may therefore differ from the
// one shown before.
void TF_ZweiTexte::Aufheben()
{
    Neu_suchen(code1_, code2_, {}, fenstertext_);
}

void TF_ZweiTexte::Beispiel()
{
    // The ciphers work on single bytes. Left in UTF-8, an umlaut would reach them as two bytes.
    const std::string klar1 = Cp1252::Encode(QString::fromUtf8(BeispielText1));
    const std::string klar2 = Cp1252::Encode(QString::fromUtf8(BeispielText2));
    // One block for both texts, as long as the longer one needs; the shorter text uses only its
    // beginning.
    const std::string block =
        Codealgo::Block_Ziehen(std::max(Analyse::Buchstabenzahl(klar1), Analyse::Buchstabenzahl(klar2)));
    // The final false marks the texts as not coming from the main window, which keeps "Übernehmen"
    // off. The word is cleared only on success, so a cancelled example leaves it in the field.
    if (Neu_suchen(Codealgo::OneTimePad_Umsetzen(klar1, Codealgo::Codierrichtung::Codieren, block),
                   Codealgo::OneTimePad_Umsetzen(klar2, Codealgo::Codierrichtung::Codieren, block), {}, false))
        E_Wort->clear();
}

// Searches into a local result and takes it over only at the end, so the members always belong
// together: texts, fixed words and what was found with them.
bool TF_ZweiTexte::Neu_suchen(const std::string& code1, const std::string& code2,
                              const std::vector<Analyse::Festlegung>& fest, bool fenstertext)
{
    const TBackgroundTask aufgabe{QStringLiteral("Zwei Texte, ein Block"), QStringLiteral("Vexaro sucht die beiden Texte."),
                                  QStringLiteral("Abbrechen"), Fortschritt_nach};
    Paar neu;
    bool abgebrochen = false;
    // Resets the flag in its destructor, so that it is cleared even if the search leaves by an
    // exception. Left set, it would block Festlegen and closing for good.
    struct Suchend {
        bool& sucht;
        explicit Suchend(bool& s) : sucht(s) { sucht = true; }
        ~Suchend() { sucht = false; }
    };
    bool fertig = false;
    {
        // The braces around this end the guard before Anzeigen runs; otherwise the buttons would
        // be drawn as if the search were still going on.
        const Suchend suchend(sucht_);
        // The work writes to neu and abgebrochen by reference, so RunInBackground must not return
        // while it is still running.
        fertig = RunInBackground(*this, aufgabe, [&](TBackgroundControl& control) {
            // Passes progress on to the dialog and hands the search the address of the stop flag,
            // by which it learns of a cancel.
            const Analyse::Steuerung steuerung{[&control](double anteil) { control.Progress(anteil); }, &control.Stop()};
            neu = Analyse::ZweiTexteEinBlock(code1, code2, fest, steuerung, abgebrochen);
        });
    }
    // Cancelled: everything stays as it was.
    if (fertig && !abgebrochen) {
        // Festlegen and Aufheben pass the members themselves, so this may assign a string to
        // itself, which leaves it unchanged. Moving from the parameters would not do here.
        code1_ = code1;
        code2_ = code2;
        festgelegt_ = fest;
        fenstertext_ = fenstertext;
        paar_ = std::move(neu);
    }
    // Runs after a cancel as well, to bring the display back in line with the unchanged members.
    Anzeigen();
    return fertig && !abgebrochen;
}

void TF_ZweiTexte::closeEvent(QCloseEvent* event)
{
    // While a search runs, closing cancels it first; the window stays.
    if (sucht_) {
        StopBackgroundWork(*this);
        // Neu_suchen is still waiting for its search at this point and goes on to use the window.
        // Once it has returned, closing works as usual.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

TModalResult TF_ZweiTexte::Zeigen()
{
    // Passes a function instead of a finished description, so each call describes the window as it
    // is then, for instance after another search.
    return ShowModal(*this, [this] { return Beschreibung(); });
}

// Reads the verdict, block, hint and reasons from the widgets, so the description says what the
// window says. The two plain texts come from the result, in full and without the alignment.
TDialogShown TF_ZweiTexte::Beschreibung() const
{
    TDialogShown shown;
    shown.Kind = TDialogKind::Form;
    shown.Title = windowTitle();
    QStringList zeilen{L_Urteil->text()};
    zeilen << QStringLiteral("Text 1: ") + Cp1252::Decode(paar_.Klartext1)
           << QStringLiteral("Text 2: ") + Cp1252::Decode(paar_.Klartext2) << QStringLiteral("Block: ") + E_Block->text();
    // Asks for the text and not for visibility, since a label does not count as visible while its
    // window is hidden.
    if (!L_Hinweis->text().isEmpty())
        zeilen << L_Hinweis->text();
    zeilen << QStringLiteral("Begründung: ") + L_Begruendung->text();
    shown.Text = zeilen.join(QLatin1Char('\n'));
    // OK is offered only while "Übernehmen" can be pressed, so the description promises no answer
    // that the window would refuse.
    shown.Buttons = B_Uebernehmen->isEnabled() ? mbOK | mbCancel : mbCancel;
    return shown;
}
