/*
 * Turns the result of breaking a coded text into German sentences and shows them in a modal
 * dialog. Urteil gives the verdict and Begruendung joins the sentences of Befund, Bewertung and
 * Grundsatz, and all of these only read the result. The constructor builds just the widgets the
 * result has data for, so a null widget pointer later means that there was nothing to show. Zeigen
 * stores the take-over callback and runs the dialog; showEvent then loads the plain text, and
 * accept closes the window only when the callback agrees. The window keeps a pointer into the
 * result, not a copy.
 */
#include "U_Ergebnis.h"

#include "Cp1252.h"
#include "ModalForm.h"
#include "PaneText.h"
#include "StdCtrls.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using Analyse::Chiffre;
using Analyse::Ergebnis;
using Analyse::Grund;
using Analyse::Sprache;

// Both notes are declared extern in the header; without that declaration a const at namespace
// scope would be visible in this source file only.
const QString SchluesselHinweis = QStringLiteral("Jedes Schlüsselwort mit diesem Alphabet decodiert gleich.");
const QString SpaltenHinweis = QStringLiteral("Jedes Schlüsselwort mit dieser Spaltenfolge decodiert gleich.");

namespace {

// The locale is fixed to German, whatever the system uses, so that the numbers fit the German
// sentences: 0.0762 with 3 decimals becomes "0,076".
QString Zahl(double value, int decimals)
{
    return QLocale(QLocale::German).toString(value, 'f', decimals);
}

// Indices of coincidence differ only in the second and third decimal, so three decimals are shown
// everywhere to keep them comparable.
QString Koinzidenz(double value)
{
    return Zahl(value, 3);
}

QString Verfahrensname(Chiffre chiffre)
{
    return QString::fromStdString(Analyse::Name(chiffre));
}

QString Sprachname(Sprache sprache)
{
    return QString::fromStdString(Analyse::Name(sprache));
}

// "im Deutschen", "im Englischen"
QString ImDeutschen(Sprache sprache)
{
    return sprache == Sprache::Deutsch ? QStringLiteral("im Deutschen") : QStringLiteral("im Englischen");
}

// What the statistics showed about the cipher found, each number said in words.
QString Befund(const Ergebnis& e)
{
    const Analyse::Beleg& b = e.Belege;
    switch (e.Verfahren) {
    case Chiffre::Caesar:
        // A text that already reads as language has no shift to talk about, so this sentence
        // leaves out the key.
        if (e.NichtCodiert)
            return QStringLiteral("Die Buchstaben kommen schon so oft vor wie %1 (Chi-Quadrat %2: je kleiner, "
                                  "desto ähnlicher).")
                .arg(ImDeutschen(e.Sprache_), Zahl(b.ChiQuadrat, 1));
        // The key is inserted as text, just as the result holds it; a key "3" gives "um 3
        // Stellen".
        return QStringLiteral("Schiebt man jeden Buchstaben um %1 Stellen im Alphabet zurück, kommen die Buchstaben "
                              "so oft vor wie %2 (Chi-Quadrat %3: je kleiner, desto ähnlicher).")
            .arg(QString::fromStdString(e.Schluessel), ImDeutschen(e.Sprache_), Zahl(b.ChiQuadrat, 1));
    case Chiffre::Schluesselwort:
        return QStringLiteral("Die Buchstaben sind so ungleich verteilt wie in einer Sprache (Koinzidenzindex %1: "
                              "so oft sind zwei zufällig gewählte Buchstaben gleich), aber die häufigsten sind "
                              "andere: Jeder Buchstabe steht für einen anderen.")
            .arg(Koinzidenz(b.Koinzidenzindex));
    case Chiffre::Vigenere:
        // The period goes in first with an arg of its own, which fills both places marked %1; the
        // next call then fills %2 and %3. With a period of 6 the sentence says "6 Buchstaben" and
        // "in 6 Spalten". Changing the order of the calls would put the numbers in the wrong
        // places.
        if (b.Periode > 0)
            return QStringLiteral("Der Schlüssel hat %1 Buchstaben: Schreibt man den Text in %1 Spalten, sind die "
                                  "Buchstaben jeder Spalte so ungleich verteilt wie in einer Sprache (Koinzidenzindex "
                                  "%2: so oft sind zwei zufällig gewählte Buchstaben gleich), der ganze Text aber "
                                  "fast gleichmäßig (%3).")
                .arg(b.Periode)
                .arg(Koinzidenz(b.PeriodenIndex), Koinzidenz(b.Koinzidenzindex));
        // A period of 0 means that no key length is known, so only the index of the whole text can
        // be named.
        return QStringLiteral("Der Koinzidenzindex %1 (so oft sind zwei zufällig gewählte Buchstaben gleich) liegt "
                              "zwischen dem einer Sprache und dem zufälliger Buchstaben.")
            .arg(Koinzidenz(b.Koinzidenzindex));
    case Chiffre::Vertauschung:
        // The number of columns is named only when there is one; at 0 the shorter sentence below
        // is used.
        if (b.Spalten > 0)
            return QStringLiteral("Die Buchstaben kommen so oft vor wie in einer Sprache, nur ihre Reihenfolge ist "
                                  "vertauscht: Der Text wurde in %1 Spalten geschrieben und spaltenweise gelesen.")
                .arg(b.Spalten);
        return QStringLiteral("Die Buchstaben kommen so oft vor wie in einer Sprache, nur ihre Reihenfolge ist "
                              "vertauscht.");
    case Chiffre::OneTimePad:
        // A Vigenère key long for its text flattens the letters just as well:
        // the statistics cannot tell the two apart, and a learner should know.
        return QStringLiteral("Der Koinzidenzindex %1 (so oft sind zwei zufällig gewählte Buchstaben gleich) ist der "
                              "zufälliger Buchstaben (%2); Deutsch hat %3, Englisch %4. So gleichmäßig macht die "
                              "Buchstaben auch ein Vigenère-Schlüssel, der für die Länge des Textes zu lang ist.")
            .arg(Koinzidenz(b.Koinzidenzindex), Koinzidenz(Analyse::Zufallskoinzidenz),
                 Koinzidenz(Analyse::Sprachkoinzidenz(Sprache::Deutsch)),
                 Koinzidenz(Analyse::Sprachkoinzidenz(Sprache::Englisch)));
    // No cipher means no finding: the empty string returned below is left out when Saetze joins
    // the sentences.
    case Chiffre::Unbekannt:
        break;
    }
    return {};
}

// How the plain text (or the best attempt) scored against the language, and
// against what chance reaches with the same search.
QString Bewertung(const Ergebnis& e)
{
    const Analyse::Beleg& b = e.Belege;
    // Three zeros stand for "not scored". All three must be zero, so a score of exactly 0 with a
    // real range is still reported.
    if (b.Bewertung == 0 && b.BereichVon == 0 && b.BereichBis == 0)
        return {};
    QString satz = QStringLiteral("Bewertung des Klartexts: %1 je Buchstabe (je näher an null, desto mehr wie %2; "
                                  "echte Texte dieser Länge liegen zwischen %3 und %4).")
                       .arg(Zahl(b.Bewertung, 2), Sprachname(e.Sprache_), Zahl(b.BereichVon, 2), Zahl(b.BereichBis, 2));
    // A chance score of 0 means that there is none to compare with, so the text ends after the
    // first sentence.
    if (b.Zufallswertung == 0)
        return satz;
    satz += QLatin1Char(' ');
    // This case must come before the general one for a broken text, whose sentence would not
    // explain a score below the range. It needs a rival above 0, since the distance to the next
    // best key is the argument here. The cast drops the fraction: a rival of 37.9 is shown as "2
    // hoch 37".
    if (e.Gebrochen && b.Bewertung < b.BereichVon && b.Rivale > 0)
        // Read although it scores below the range: the learner sees why.
        return satz + QStringLiteral("Der Klartext liegt darunter, ein ungewöhnlicher Text (etwa mit Namen oder "
                                     "Abkürzungen), aber kein anderer Schlüssel kommt ihm nahe: Der nächstbeste ergibt "
                                     "einen Text, der 2 hoch %1 Mal unwahrscheinlicher ist. Dieselbe Suche schafft mit "
                                     "denselben Buchstaben in zufälliger Reihenfolge höchstens %2.")
                          .arg(static_cast<int>(b.Rivale))
                          .arg(Zahl(b.Zufallswertung, 2));
    if (e.Gebrochen)
        return satz + QStringLiteral("Dieselbe Suche schafft mit denselben Buchstaben in zufälliger Reihenfolge "
                                     "höchstens %1: So weit über dem Zufall liegt nur echte Sprache.")
                          .arg(Zahl(b.Zufallswertung, 2));
    // Reached only when the text was not broken, so the same comparison with chance is worded as a
    // gap that is too small.
    return satz + QStringLiteral("Dieselbe Suche schafft mit denselben Buchstaben in zufälliger Reihenfolge %1: "
                                 "Der Abstand reicht nicht, um sicher zu sein.")
                      .arg(Zahl(b.Zufallswertung, 2));
}

// Why nothing was broken.
QString Grundsatz(const Ergebnis& e)
{
    const std::size_t n = e.Belege.Buchstaben;
    // The switch has no default, so a compiler that warns about unhandled enumerators can point
    // out a new Grund here. Keiner falls through to the empty string at the end.
    switch (e.Grund_) {
    case Grund::Keiner:
        break;
    case Grund::Leer:
        return QStringLiteral("Der Text enthält keine Buchstaben.");
    case Grund::ZuKurz:
        // The wording depends on whether a cipher was recognised: without one nothing can be said
        // at all, with one the text is merely too short for that cipher.
        return e.Verfahren == Chiffre::Unbekannt
            ? QStringLiteral("Mit %1 Buchstaben ist der Text zu kurz, um etwas zu sagen.").arg(n)
            : QStringLiteral("Mit %1 Buchstaben ist der Text für dieses Verfahren zu kurz.").arg(n);
    case Grund::Zufaellig:
        return QStringLiteral("Die Buchstaben sehen zufällig aus.");
    case Grund::KeinePassung:
        return e.Verfahren == Chiffre::Unbekannt
            ? QStringLiteral("Keines der Verfahren von Vexaro passt zu diesem Text.")
            : QStringLiteral("Kein Schlüssel ergibt einen lesbaren Text.");
    }
    return {};
}

// Joins the sentences with single spaces and skips empty ones, so the functions above may return
// an empty string for "nothing to say" without leaving double spaces: "A.", "" and "B." give "A.
// B.".
QString Saetze(std::initializer_list<QString> saetze)
{
    QStringList list;
    for (const QString& satz : saetze)
        if (!satz.isEmpty())
            list << satz;
    return list.join(QLatin1Char(' '));
}

} // namespace

QString Urteil(const Ergebnis& e)
{
    // The order of the tests matters: a text that was not coded also counts as broken, so it has
    // to be caught before the general sentence for broken texts.
    if (e.Gebrochen && e.NichtCodiert)
        return QStringLiteral("Der Text scheint nicht codiert zu sein.");
    if (e.Gebrochen)
        return QStringLiteral("Der Text liest sich jetzt wie %1.").arg(Sprachname(e.Sprache_));
    // A one time pad gets its own verdict before the general "Vermutlich" sentence, because the
    // letters alone leave open whether it is a pad or a long Vigenère key.
    if (e.Verfahren == Chiffre::OneTimePad)
        return QStringLiteral("Die Buchstaben sehen zufällig aus: vermutlich ein One Time Pad oder eine Vigenère mit "
                              "einem Schlüssel, der für diesen Text zu lang ist. Ein solcher Text lässt sich so nicht "
                              "brechen.");
    if (e.Verfahren != Chiffre::Unbekannt)
        return QStringLiteral("Vermutlich %1, aber nicht gebrochen.").arg(Verfahrensname(e.Verfahren));
    return QStringLiteral("Kein Verfahren gefunden.");
}

// Picks the sentences by outcome: a broken text needs finding and score, an unbroken one with a
// known cipher starts with the reason for the failure, and one without a cipher gets the reason
// and the bare index.
QString Begruendung(const Ergebnis& e)
{
    if (e.Verfahren == Chiffre::OneTimePad && !e.Gebrochen) return Saetze({Befund(e), QStringLiteral("Wurde derselbe Block für einen zweiten Text benutzt, hilft „Analyse → Zwei Texte, ein Block“.")});
    if (e.Gebrochen)
        return Saetze({Befund(e), Bewertung(e)});
    if (e.Verfahren == Chiffre::OneTimePad)
        return Befund(e);
    if (e.Verfahren != Chiffre::Unbekannt)
        return Saetze({Grundsatz(e), Befund(e), Bewertung(e)});
    // The index is about pairs of letters, so it is shown only from two letters on, and not where
    // the reason already says that the text is too short. Otherwise the empty string is dropped by
    // Saetze.
    return Saetze({Grundsatz(e), e.Belege.Buchstaben >= 2 && e.Grund_ != Grund::ZuKurz
                                     ? QStringLiteral("Koinzidenzindex des Texts: %1 (so oft sind zwei zufällig gewählte "
                                                      "Buchstaben gleich; Deutsch hat %2, Englisch %3, zufällige "
                                                      "Buchstaben %4).")
                                           .arg(Koinzidenz(e.Belege.Koinzidenzindex),
                                                Koinzidenz(Analyse::Sprachkoinzidenz(Sprache::Deutsch)),
                                                Koinzidenz(Analyse::Sprachkoinzidenz(Sprache::Englisch)),
                                                Koinzidenz(Analyse::Zufallskoinzidenz))
                                     : QString()});
}

namespace {

// A field's label that names it for a screen reader and moves the focus to it on its access key.
QLabel* Beschriftung(const QString& text, QWidget* field, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(field);
    // Works on a copy, since remove changes the string in place. "&Schlüssel:" is announced as
    // "Schlüssel", without the access key mark and the colon.
    field->setAccessibleName(QString(text).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
    return label;
}

QLineEdit* Feld(const QString& text, QWidget* parent)
{
    auto* field = new QLineEdit(text, parent);
    field->setReadOnly(true);
    // A new line edit has its cursor at the end of its text and would show the end of a long key;
    // moving it to 0 shows the beginning.
    field->setCursorPosition(0);
    return field;
}

} // namespace

TF_Ergebnis::TF_Ergebnis(const Ergebnis& e, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Ergebnis"));
    setWindowTitle(QStringLiteral("Ergebnis"));
    setSizeGripEnabled(true);

    L_Urteil = new QLabel(Urteil(e), this);
    L_Urteil->setObjectName(QStringLiteral("L_Urteil"));
    L_Urteil->setWordWrap(true);
    QFont bold = L_Urteil->font();
    bold.setBold(true);
    L_Urteil->setFont(bold);
    // A screen reader reads the verdict as the window opens.
    setAccessibleDescription(L_Urteil->text());

    auto* felder = new QFormLayout;
    if (e.Verfahren != Chiffre::Unbekannt) {
        E_Verfahren = Feld(Verfahrensname(e.Verfahren), this);
        E_Verfahren->setObjectName(QStringLiteral("E_Verfahren"));
        felder->addRow(Beschriftung(QStringLiteral("&Verfahren:"), E_Verfahren, this), E_Verfahren);
    }
    if (!e.Schluessel.empty()) {
        E_Schluessel = Feld(Cp1252::Decode(e.Schluessel), this);
        E_Schluessel->setObjectName(QStringLiteral("E_Schluessel"));
        // Key and note share one form row, so the note stands right below the field while the
        // label still belongs to the field alone.
        auto* spalte = new QVBoxLayout;
        spalte->addWidget(E_Schluessel);
        if (e.SchluesselMehrdeutig) {
            // For a transposition the note speaks of the order of columns, for other ciphers of
            // the alphabet. A known word is put in front of it, together with the alphabet it
            // stands for.
            QString hinweis = e.Verfahren == Chiffre::Vertauschung ? SpaltenHinweis : SchluesselHinweis;
            if (!e.Wort.empty())
                hinweis = QStringLiteral("Als Wort: %1 (Alphabet %2…). ")
                              .arg(QString::fromStdString(e.Wort), QString::fromStdString(e.Schluessel)) +
                          hinweis;
            L_Hinweis = new QLabel(hinweis, this);
            L_Hinweis->setObjectName(QStringLiteral("L_Hinweis"));
            L_Hinweis->setWordWrap(true);
            // The note is also attached to the key field, so a screen reader can give it when the
            // focus is on the key.
            E_Schluessel->setAccessibleDescription(hinweis);
            spalte->addWidget(L_Hinweis);
        }
        felder->addRow(Beschriftung(QStringLiteral("&Schlüssel:"), E_Schluessel, this), spalte);
    }
    if (!e.Klartext.empty()) {
        // A pane of its own, read-only: it holds a line of millions of
        // characters in short pieces as the main window's panes do.
        M_Klartext = new TMemo(this);
        M_Klartext->setObjectName(QStringLiteral("M_Klartext"));
        M_Klartext->setReadOnly(true);
        M_Klartext->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        QFont schrift(QStringLiteral("courier new"));
        schrift.setStyleHint(QFont::Monospace);
        M_Klartext->setFont(schrift);
        // Lines break between words, as a reader expects; only a word longer
        // than the pane is broken.
        M_Klartext->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        klartext_ = &e.Klartext;  // loaded once the window shows, see showEvent
        felder->addRow(Beschriftung(QStringLiteral("&Klartext:"), M_Klartext, this), M_Klartext);
    }
    L_Begruendung = new QLabel(Begruendung(e), this);
    L_Begruendung->setObjectName(QStringLiteral("L_Begruendung"));
    L_Begruendung->setWordWrap(true);
    L_Begruendung->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Must come after setTextInteractionFlags, which sets a focus policy itself when text is
    // selectable by keyboard. StrongFocus lets the Tab key reach the label as well as a click.
    L_Begruendung->setFocusPolicy(Qt::StrongFocus);
    felder->addRow(Beschriftung(QStringLiteral("&Begründung:"), L_Begruendung, this), L_Begruendung);

    auto* knoepfe = new QDialogButtonBox(this);
    if (e.Gebrochen) {
        B_Uebernehmen = knoepfe->addButton(QStringLiteral("Übernehmen"), QDialogButtonBox::AcceptRole);
        B_Uebernehmen->setObjectName(QStringLiteral("B_Uebernehmen"));
    }
    B_Schliessen = knoepfe->addButton(QStringLiteral("Schließen"), QDialogButtonBox::RejectRole);
    B_Schliessen->setObjectName(QStringLiteral("B_Schliessen"));
    // "Übernehmen" is the default when it exists, otherwise "Schließen", so the Enter key has a
    // button in either case.
    QPushButton* standard = B_Uebernehmen ? B_Uebernehmen : B_Schliessen;
    standard->setDefault(true);
    // accept is virtual, so this connection reaches the override below, which asks the callback
    // first. reject is not overridden and closes the window without calling it.
    connect(knoepfe, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(L_Urteil);
    layout->addLayout(felder);
    layout->addWidget(knoepfe);
    // Without the plain text pane nothing would take up extra height, so a stretch at the bottom
    // keeps the rows together when the window is enlarged.
    if (!M_Klartext)
        layout->addStretch();

    // The size follows the font: 80 average characters wide, and 28 lines high with a plain text
    // pane. At 7 pixels a character the width is 560 pixels. Without the pane the layout's own
    // height is enough.
    const QFontMetrics fm(font());
    resize(fm.averageCharWidth() * 80, M_Klartext ? fm.lineSpacing() * 28 : sizeHint().height());
    standard->setFocus();
}

// The callback is kept in a member because accept, which takes no arguments, needs it while the
// modal window runs.
TModalResult TF_Ergebnis::Zeigen(std::function<bool()> uebernehmen)
{
    uebernehmen_ = std::move(uebernehmen);
    return ShowModal(*this, [this] { return Beschreibung(); }, uebernehmen_);
}

void TF_Ergebnis::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A pane laid out anew for its first width takes a while for a text of
    // millions of characters, every block of it: so the text comes once the
    // window stands at its size, piece by piece, while the window paints.
    if (klartext_ && !klartextGeladen_) {
        // Set before the load begins, so showing the window again does not start a second one; it
        // means "requested", not "finished". The timer fires once control is back in the event
        // loop, and passing this as its context drops the call if the window is destroyed first.
        // The result's plain text must still exist at that point.
        klartextGeladen_ = true;
        QTimer::singleShot(0, this, [this] { M_Klartext->LoadFromBytes(*klartext_); });
    }
}

// The base class closes the window only if Accepting returns true; otherwise nothing happens here
// and the window stays open.
void TF_Ergebnis::accept()
{
    if (Accepting(uebernehmen_))
        QDialog::accept();
}

// Reads the text back from the widgets, so the description matches what the window shows, and uses
// the null pointers to leave out absent fields.
TDialogShown TF_Ergebnis::Beschreibung() const
{
    TDialogShown shown;
    shown.Kind = TDialogKind::Form;
    shown.Title = windowTitle();
    QStringList zeilen{L_Urteil->text()};
    if (E_Verfahren)
        zeilen << QStringLiteral("Verfahren: ") + E_Verfahren->text();
    if (E_Schluessel)
        zeilen << QStringLiteral("Schlüssel: ") + E_Schluessel->text();
    if (L_Hinweis)
        zeilen << L_Hinweis->text();
    // Decoded from the result rather than read from the pane, which stays empty until the delayed
    // load in showEvent. The constructor sets klartext_ together with M_Klartext, so the pointer
    // is valid here.
    if (M_Klartext)
        zeilen << QStringLiteral("Klartext: ") + PaneText::Decode(*klartext_);
    zeilen << QStringLiteral("Begründung: ") + L_Begruendung->text();
    shown.Text = zeilen.join(QLatin1Char('\n'));
    // mbOK stands for "Übernehmen" and mbCancel for "Schließen", so a text that was not broken
    // offers only mbCancel.
    shown.Buttons = B_Uebernehmen ? mbOK | mbCancel : mbCancel;
    return shown;
}
