// The menu "Analyse": "Häufigkeiten" and "Brechen", driven through the real
// window and its real menu. The break runs a fake in place of the analysis
// core (a fixed result at once, or a slow one that waits to be cancelled or
// let go), except in the tests that name the real core. The commands' windows
// and progress dialog are scripted; the real ones are tested by keyboard.
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "OtherLockHolder.h"
#include "U_Ergebnis.h"
#include "U_Haeufigkeiten.h"

#include "Codealgo.h"
#include "StdCtrls.h"

#include <QAccessible>
#include <QCursor>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <new>
#include <optional>
#include <thread>

// Lets QTest::addColumn and QFETCH carry an Ergebnis in a data row. It must stand at global scope
// and ahead of the first use of the type in a column.
Q_DECLARE_METATYPE(Analyse::Ergebnis)

using namespace GuiDriver;
using Analyse::Chiffre;
using Analyse::Ergebnis;
using Analyse::Grund;
using Analyse::Sprache;

namespace {

// The access keys that Choose presses in the open menu "Analyse". They are typed as a user types
// them, so a changed access key in the menu makes the tests here fail.
constexpr char Haeufigkeiten = 'h';
constexpr char Brechen = 'b';
constexpr char VonHand = 'v';

const QString KeineBuchstaben = QStringLiteral("Der codierte Text enthält keine Buchstaben.");

// The window with its menu "Analyse".
struct Fixture : CipherWindow {
    QMenu* Analyse() const { return GuiDriver::OpenMenu(Form.Menu_Main->Bar(), Form.MI_Analyse->DropDown()); }

    // Opens a coded text as "Codiertext Öffnen..." does: its flag stays clear.
    void OpenCoded(const QByteArray& text)
    {
        WriteAll(File(QStringLiteral("text.cod")), text);
        // The answer names the file without a folder. That works because the fixture's scratch
        // folder is the current directory, where the line above has just written it.
        DialogScript::Queue(Answer::Open(QStringLiteral("text.cod")));
        ChooseByKey(GuiDriver::OpenMenu(Form.Menu_Main->Bar(), Form.MI_Datei->DropDown()), 'd');
    }

    // Opens "Analyse" and chooses the entry, with the answers queued; returns the dialogs it showed.
    QStringList Choose(char key, std::initializer_list<TScriptedAnswer> answers)
    {
        // Dialogs of earlier steps, such as the one that OpenCoded answers, stay in Shown().
        // Counting them first and cutting them off at the end leaves the dialogs of this entry.
        const qsizetype before = DialogScript::Shown().size();
        QMenu* menu = Analyse();
        // Queued before the key is pressed, because ChooseByKey returns after the command has run
        // and its dialogs have come and gone. Answers that a test queued earlier stand ahead of
        // these.
        DialogScript::Queue(answers);
        ChooseByKey(menu, key);
        return Dialogs().mid(before);
    }
};

TF_Vexaro::TBrechen Fest(const Ergebnis& ergebnis, int* aufrufe = nullptr)
{
    // The result is captured by value, so a temporary passed to Fest may go away before the break
    // runs. The counter is captured as a pointer and must outlive the window's use of the routine;
    // the tests declare it in the same function and read it after Choose has returned.
    return [ergebnis, aufrufe](const std::string&, const Analyse::Steuerung&, bool& abgebrochen) {
        if (aufrufe)
            ++*aufrufe;
        abgebrochen = false;
        return ergebnis;
    };
}

// A break that reports half of its work done, then waits until it is
// cancelled or let go (at most 20 s, so that a fault cannot hang a test).
struct LangsamerBruch {
    // The break and the test touch this object at the same time, so the flags are atomic.
    // Ergebnis_ and Gelesen are not: set Ergebnis_ before the command starts, and read Gelesen
    // after it has returned. The routine holds a pointer to the object, which must therefore
    // outlive the break.
    Ergebnis Ergebnis_;
    std::atomic<bool> Laeuft{false};
    std::atomic<bool> Freigegeben{false};
    std::atomic<bool> Abbruch_gesehen{false};
    std::atomic<bool> Beendet{false};
    std::string Gelesen;

    TF_Vexaro::TBrechen Routine()
    {
        return [this](const std::string& text, const Analyse::Steuerung& s, bool& abgebrochen) {
            // Stored before Laeuft is set, so whoever sees the break running finds the text
            // already there.
            Gelesen = text;
            Laeuft = true;
            // Both members of the Steuerung may be empty, so each is tested before its use. The
            // reported 0.5 is what progressByKeyboard later reads from the bar as 500.
            if (s.Fortschritt)
                s.Fortschritt(0.5);
            const auto ende = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            // Three things end the wait: the test lets go, the command cancels, or 20 seconds
            // pass. The pause of a millisecond keeps the loop from taking a whole processor while
            // the window has to react.
            while (!Freigegeben && !(s.Abbrechen && s.Abbrechen->load()) && std::chrono::steady_clock::now() < ende)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // The flag is read again because the loop may have ended for another reason. Let go or
            // timed out, the break counts as finished and its result is used.
            abgebrochen = s.Abbrechen && s.Abbrechen->load();
            Abbruch_gesehen = abgebrochen;
            Laeuft = false;
            // Set last: a test that sees Beendet can rely on Laeuft and Abbruch_gesehen having
            // their final values. closingDuringBreak reads it right after close() returns.
            Beendet = true;
            return Ergebnis_;
        };
    }
};

// Keeps the progress dialog away while it lives, for tests that act during a
// break for a moment that a slow machine may stretch.
struct KeinFortschritt {
    // The delay is a static member that all windows share, so it has to be put back or later tests
    // would never see a progress dialog. This initialiser runs before the constructor's body and
    // so still reads the old value.
    const std::chrono::milliseconds Vorher = TF_Vexaro::Fortschritt_nach;
    // Sixty seconds is beyond the 20 at which LangsamerBruch gives up, so the dialog cannot come
    // up during one.
    KeinFortschritt() { TF_Vexaro::Fortschritt_nach = std::chrono::seconds(60); }
    ~KeinFortschritt() { TF_Vexaro::Fortschritt_nach = Vorher; }
    KeinFortschritt(const KeinFortschritt&) = delete;
    KeinFortschritt& operator=(const KeinFortschritt&) = delete;
};

// Runs act once the slow break has started (a command is then blocked in the break).
void Waehrenddessen(LangsamerBruch& bruch, std::function<void()> act)
{
    // Call this before Choose, which blocks until the command ends. The timer fires from the event
    // loop that the command runs while it waits, and looks every 5 ms whether the break has
    // started.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, &bruch, act] {
        if (!bruch.Laeuft)
            return;
        // Stopped before act runs: act may enter an event loop of its own (qWait, close), and a
        // further timeout there would start it a second time. deleteLater is needed because the
        // timer is still delivering its signal; Qt holds the deletion back until control is again
        // in the loop it was asked from.
        timer->stop();
        timer->deleteLater();
        act();
    });
    timer->start();
}

Ergebnis Gebrochen(Chiffre chiffre, const char* schluessel, const char* klartext, Sprache sprache = Sprache::Deutsch)
{
    // The evidence in Belege stays at its defaults. A test that compares the reason given in
    // "Ergebnis" fills in the numbers it needs.
    Ergebnis e;
    e.Verfahren = chiffre;
    e.Schluessel = schluessel;
    e.Klartext = klartext;
    e.Gebrochen = true;
    e.Sprache_ = sprache;
    return e;
}

Ergebnis Nicht_gebrochen(Chiffre chiffre, Grund grund, std::size_t buchstaben)
{
    // Leaves Gebrochen and the key at their defaults. The number of letters is set because the
    // reason for Grund::ZuKurz quotes it, as in "Mit 40 Buchstaben".
    Ergebnis e;
    e.Verfahren = chiffre;
    e.Grund_ = grund;
    e.Belege.Buchstaben = buchstaben;
    return e;
}

// The progress dialog of a break, described.
QString Progress()
{
    return ProgressShown(QStringLiteral("Brechen"), QStringLiteral("Vexaro sucht das Verfahren und den Schlüssel."));
}

// The first line of the "Ergebnis" the break showed.
QString Verdict(const QStringList& shown)
{
    // A described form reads: form "Ergebnis": "first line, then the others". Split at the
    // quotation marks, part 0 is the kind, 1 the title, 2 the colon and 3 the text, of which the
    // part before the first line break is kept. The last dialog is taken, since a progress dialog
    // or a question may have come before.
    return shown.isEmpty() ? QString() : shown.last().section(QLatin1Char('"'), 3, 3).section(QLatin1Char('\n'), 0, 0);
}

// The progress dialog of the break, once it shows (not modal: found among the windows).
QDialog* ProgressDialog()
{
    // Found by object name and visibility, so a dialog that exists but is hidden counts as absent.
    // Callers use the null result both to wait for it and to check that it has gone.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("BackgroundProgress") && w->isVisible())
            return qobject_cast<QDialog*>(w);
    return nullptr;
}

// Written with "ue" for the umlaut: all letters are ASCII, so toUpper in realCoreUncodedText
// changes each of them and gives exactly what decoding must yield. The line break checks that line
// ends survive.
const QByteArray Deutsch("Die Geschichte der Verschluesselung beginnt im alten Rom. Caesar schrieb seinen "
                         "Feldherren Briefe, in denen jeder Buchstabe um drei Stellen verschoben war.\r\n"
                         "Wer den Trick nicht kannte, sah nur Buchstabensalat.");

// The window's numbers for a text, counted as the worker counts them.
THaeufigkeitenZahlen Gezaehlt(const std::string& text)
{
    // Counts at once on the calling thread, with a default Steuerung, so a test can build the
    // window from the numbers without running the command.
    THaeufigkeitenZahlen zahlen;
    Haeufigkeiten_zaehlen(text, zahlen, Analyse::Steuerung{});
    return zahlen;
}

} // namespace

// QtTest calls each private slot as a test, once for each row that the slot of the same name with
// "_data" adds. init and cleanup of the base run around each row, so the script of dialogs starts
// empty every time. Each test builds its own Fixture, window and folder included, or the single
// widget it checks.
class AnalyseCommandsTest : public GuiTestBase {
    Q_OBJECT
private slots:
    // ---- A pane without letters ------------------------------------------------

    void noLetters_data()
    {
        QTest::addColumn<char>("key");
        QTest::addColumn<QByteArray>("coded");
        // Only the first entry names std::pair; it fixes the element type, and the braces after it
        // are converted to that. Three entries with three texts each make nine rows.
        for (auto [entry, key] :
             {std::pair{"Häufigkeiten", Haeufigkeiten}, {"Brechen", Brechen}, {"Von Hand", VonHand}}) {
            QTest::addRow("%s, empty", entry) << key << QByteArray();
            // Umlauts and sharp s as single bytes: they do not count as letters here, so a text
            // with nothing else gets the same box as an empty one.
            QTest::addRow("%s, digits, umlauts, sharp s", entry) << key << QByteArray("12 \xC4\xD6\xDC \xDF!\r\n");
            // The literal is split because a hex escape takes all the hex digits that follow:
            // written in one piece, "\x1Aabc" would be one number too large for a char. The
            // letters stand after the Ctrl-Z, and the row expects them not to be counted.
            QTest::addRow("%s, letters only after a Ctrl-Z", entry) << key << QByteArray("1\x1A" "abc");
        }
    }

    // An information box, and nothing else: no break, no window, no file.
    void noLetters()
    {
        QFETCH(char, key);
        QFETCH(QByteArray, coded);
        Fixture f;
        f.Load(Code, coded);
        // Counts the calls of the fake. That it stays 0 shows that the letters are checked before
        // a break is started, not after one has failed.
        int aufrufe = 0;
        f.Form.Brechen_Routine = Fest(Gebrochen(Chiffre::Caesar, "0", ""), &aufrufe);
        const State before = f.Snap();
        QCOMPARE(f.Choose(key, {Answer::Button(mrOk)}), QStringList{InfoBox(KeineBuchstaben)});
        QCOMPARE(aufrufe, 0);
        // The snapshot covers panes, flags and both exchange files, so a file created on the way
        // would show as well.
        QCOMPARE(f.Snap(), before);
    }

    // ---- The "Ergebnis" window for each kind of result ---------------------------

    void resultWindow_data()
    {
        QTest::addColumn<Ergebnis>("ergebnis");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("takeOver");  // "Übernehmen" offered

        Ergebnis caesar = Gebrochen(Chiffre::Caesar, "3", "HALLO WELT");
        // The numbers also fix the formatting: 12.25 appears as 12,3 with one decimal, -2.5 as
        // -2,50 with two, each with the German comma. The score lies between -2.75 and -2.25, so
        // no remark about an unusual text follows.
        caesar.Belege.ChiQuadrat = 12.25;
        caesar.Belege.Bewertung = -2.5;
        caesar.Belege.BereichVon = -2.75;
        caesar.Belege.BereichBis = -2.25;
        QTest::newRow("broken, German") << caesar << QStringList{
            "Der Text liest sich jetzt wie Deutsch.", "Verfahren: Cäsar", "Schlüssel: 3", "Klartext: HALLO WELT",
            "Begründung: Schiebt man jeden Buchstaben um 3 Stellen im Alphabet zurück, kommen die Buchstaben so "
            "oft vor wie im Deutschen (Chi-Quadrat 12,3: je kleiner, desto ähnlicher). Bewertung des Klartexts: "
            "-2,50 je Buchstabe (je näher an null, desto mehr wie Deutsch; echte Texte dieser Länge liegen "
            "zwischen -2,75 und -2,25)."} << true;

        // The plain text holds a line break, which the description gives as a single \n. Since
        // FormShown joins its lines with the same character, the text takes two entries in the
        // expected list, "Klartext: ATTACK AT DAWN" and "NOW".
        Ergebnis vigenere = Gebrochen(Chiffre::Vigenere, "LEMON", "ATTACK AT DAWN\r\nNOW", Sprache::Englisch);
        vigenere.Belege.Periode = 5;
        vigenere.Belege.PeriodenIndex = 0.0661;
        vigenere.Belege.Koinzidenzindex = 0.0412;
        QTest::newRow("broken, English") << vigenere << QStringList{
            "Der Text liest sich jetzt wie Englisch.", "Verfahren: Vigenère", "Schlüssel: LEMON",
            "Klartext: ATTACK AT DAWN", "NOW",
            "Begründung: Der Schlüssel hat 5 Buchstaben: Schreibt man den Text in 5 Spalten, sind die Buchstaben "
            "jeder Spalte so ungleich verteilt wie in einer Sprache (Koinzidenzindex 0,066: so oft sind zwei "
            "zufällig gewählte Buchstaben gleich), der ganze Text aber fast gleichmäßig (0,041)."} << true;

        // SchluesselMehrdeutig alone adds the sentence about other keywords. The row built from
        // wort also sets Wort and so gets the line "Als Wort".
        Ergebnis keyword = Gebrochen(Chiffre::Schluesselwort, "ZEBRA", "GEHEIM");
        keyword.SchluesselMehrdeutig = true;
        keyword.Belege.Koinzidenzindex = 0.077;
        // The key is the word without its repeated letters: of FAHRRAD the second R and the second
        // A drop out, which leaves FAHRD. That is the start of the alphabet the window shows.
        Ergebnis wort = Gebrochen(Chiffre::Schluesselwort, "FAHRD", "RADWEG");
        wort.SchluesselMehrdeutig = true;
        wort.Wort = "FAHRRAD";
        wort.Belege.Koinzidenzindex = 0.07;
        QTest::newRow("keyword, shown as a word too") << wort << QStringList{
            "Der Text liest sich jetzt wie Deutsch.", "Verfahren: Schlüsselwort", "Schlüssel: FAHRD",
            "Als Wort: FAHRRAD (Alphabet FAHRD…). Jedes Schlüsselwort mit diesem Alphabet decodiert gleich.",
            "Klartext: RADWEG",
            "Begründung: Die Buchstaben sind so ungleich verteilt wie in einer Sprache (Koinzidenzindex 0,070: so "
            "oft sind zwei zufällig gewählte Buchstaben gleich), aber die häufigsten sind andere: Jeder Buchstabe "
            "steht für einen anderen."} << true;

        QTest::newRow("keyword, other keys alike") << keyword << QStringList{
            "Der Text liest sich jetzt wie Deutsch.", "Verfahren: Schlüsselwort", "Schlüssel: ZEBRA",
            "Jedes Schlüsselwort mit diesem Alphabet decodiert gleich.", "Klartext: GEHEIM",
            "Begründung: Die Buchstaben sind so ungleich verteilt wie in einer Sprache (Koinzidenzindex 0,077: so "
            "oft sind zwei zufällig gewählte Buchstaben gleich), aber die häufigsten sind andere: Jeder Buchstabe "
            "steht für einen anderen."} << true;

        Ergebnis uncoded = Gebrochen(Chiffre::Caesar, "0", "KLAR");
        // Gebrochen stays true along with NichtCodiert: the verdict and the reason change, but the
        // text can still be taken over.
        uncoded.NichtCodiert = true;
        uncoded.Belege.ChiQuadrat = 20;
        QTest::newRow("not coded") << uncoded << QStringList{
            "Der Text scheint nicht codiert zu sein.", "Verfahren: Cäsar", "Schlüssel: 0", "Klartext: KLAR",
            "Begründung: Die Buchstaben kommen schon so oft vor wie im Deutschen (Chi-Quadrat 20,0: je kleiner, "
            "desto ähnlicher)."}
                                    << true;

        Ergebnis transposition = Nicht_gebrochen(Chiffre::Vertauschung, Grund::ZuKurz, 40);
        // With no number of columns the reason stops after the order of the letters. The row with
        // three columns further down gets the sentence that names them.
        transposition.Belege.Spalten = 0;
        QTest::newRow("recognised, too short") << transposition << QStringList{
            "Vermutlich Vertauschung, aber nicht gebrochen.", "Verfahren: Vertauschung",
            "Begründung: Mit 40 Buchstaben ist der Text für dieses Verfahren zu kurz. Die Buchstaben kommen so oft "
            "vor wie in einer Sprache, nur ihre Reihenfolge ist vertauscht."} << false;

        Ergebnis attempt = Nicht_gebrochen(Chiffre::Vigenere, Grund::KeinePassung, 300);
        // Key and plain text are set though the text is not broken. The window shows both as its
        // best attempt and still does not offer "Übernehmen": Gebrochen decides that, not whether
        // there is a key.
        attempt.Schluessel = "AB";
        attempt.Klartext = "XQZ";
        attempt.Belege.Periode = 2;
        attempt.Belege.PeriodenIndex = 0.05;
        attempt.Belege.Koinzidenzindex = 0.045;
        QTest::newRow("recognised, best attempt") << attempt << QStringList{
            "Vermutlich Vigenère, aber nicht gebrochen.", "Verfahren: Vigenère", "Schlüssel: AB", "Klartext: XQZ",
            "Begründung: Kein Schlüssel ergibt einen lesbaren Text. Der Schlüssel hat 2 Buchstaben: Schreibt man "
            "den Text in 2 Spalten, sind die Buchstaben jeder Spalte so ungleich verteilt wie in einer Sprache "
            "(Koinzidenzindex 0,050: so oft sind zwei zufällig gewählte Buchstaben gleich), der ganze Text aber fast "
            "gleichmäßig (0,045)."} << false;

        Ergebnis pad = Nicht_gebrochen(Chiffre::OneTimePad, Grund::Zufaellig, 200);
        // The index 0.0391 appears as 0,039. The values for German and English come from the core
        // through Sprachkoinzidenz and are formatted here in the same way, so the expectation
        // follows the core if its tables change.
        pad.Belege.Koinzidenzindex = 0.0391;
        QTest::newRow("one-time pad") << pad << QStringList{
            "Die Buchstaben sehen zufällig aus: vermutlich ein One Time Pad oder eine Vigenère mit einem Schlüssel, "
            "der für diesen Text zu lang ist. Ein solcher Text lässt sich so nicht brechen.", "Verfahren: One Time Pad",
            QStringLiteral("Begründung: Der Koinzidenzindex 0,039 (so oft sind zwei zufällig gewählte Buchstaben "
                           "gleich) ist der zufälliger Buchstaben (0,038); Deutsch hat %1, Englisch %2. So gleichmäßig "
                           "macht die Buchstaben auch ein Vigenère-Schlüssel, der für die Länge des Textes zu lang ist. "
                           "Wurde derselbe Block für einen zweiten Text benutzt, hilft „Analyse → Zwei Texte, ein Block“.")
                .arg(QLocale(QLocale::German).toString(Analyse::Sprachkoinzidenz(Sprache::Deutsch), 'f', 3),
                     QLocale(QLocale::German).toString(Analyse::Sprachkoinzidenz(Sprache::Englisch), 'f', 3))}
                                       << false;

        Ergebnis vertauschung = Gebrochen(Chiffre::Vertauschung, "CAB", "GEHEIMNIS");
        vertauschung.SchluesselMehrdeutig = true;
        vertauschung.Belege.Spalten = 3;
        vertauschung.Belege.Bewertung = -2.4;
        vertauschung.Belege.BereichVon = -4.5;
        vertauschung.Belege.BereichBis = -1.8;
        // The score of -2.4 lies inside the range from -4.5 to -1.8, so the text is not called
        // unusual. The chance value of -4.25 adds the last sentence, which sets the two against
        // each other.
        vertauschung.Belege.Zufallswertung = -4.25;
        QTest::newRow("transposition, other keywords alike, the evidence against chance") << vertauschung << QStringList{
            "Der Text liest sich jetzt wie Deutsch.", "Verfahren: Vertauschung", "Schlüssel: CAB",
            "Jedes Schlüsselwort mit dieser Spaltenfolge decodiert gleich.", "Klartext: GEHEIMNIS",
            "Begründung: Die Buchstaben kommen so oft vor wie in einer Sprache, nur ihre Reihenfolge ist vertauscht: "
            "Der Text wurde in 3 Spalten geschrieben und spaltenweise gelesen. Bewertung des Klartexts: -2,40 je "
            "Buchstabe (je näher an null, desto mehr wie Deutsch; echte Texte dieser Länge liegen zwischen -4,50 und "
            "-1,80). Dieselbe Suche schafft mit denselben Buchstaben in zufälliger Reihenfolge höchstens -4,25: So weit "
            "über dem Zufall liegt nur echte Sprache."} << true;

        Ergebnis tief = Gebrochen(Chiffre::Caesar, "11", "HEIMSPIEL IN HARVARD.");
        tief.Belege.ChiQuadrat = 20.7;
        // The score of -4.53 lies below the lower end of the range, -4.39, and that brings the
        // remark about an unusual text. Rivale 111.8 is shown as 2 to the power of 111: the
        // fraction is cut off, so the window never claims more than was found.
        tief.Belege.Bewertung = -4.53;
        tief.Belege.BereichVon = -4.39;
        tief.Belege.BereichBis = -1.29;
        tief.Belege.Zufallswertung = -7.74;
        tief.Belege.Rivale = 111.8;
        QTest::newRow("broken below the usual range, the nearest rival far behind") << tief << QStringList{
            "Der Text liest sich jetzt wie Deutsch.", "Verfahren: Cäsar", "Schlüssel: 11",
            "Klartext: HEIMSPIEL IN HARVARD.",
            "Begründung: Schiebt man jeden Buchstaben um 11 Stellen im Alphabet zurück, kommen die Buchstaben so "
            "oft vor wie im Deutschen (Chi-Quadrat 20,7: je kleiner, desto ähnlicher). Bewertung des Klartexts: "
            "-4,53 je Buchstabe (je näher an null, desto mehr wie Deutsch; echte Texte dieser Länge liegen zwischen "
            "-4,39 und -1,29). Der Klartext liegt darunter, ein ungewöhnlicher Text (etwa mit Namen oder "
            "Abkürzungen), aber kein anderer Schlüssel kommt ihm nahe: Der nächstbeste ergibt einen Text, der 2 hoch "
            "111 Mal unwahrscheinlicher ist. Dieselbe Suche schafft mit denselben Buchstaben in zufälliger "
            "Reihenfolge höchstens -7,74."} << true;

        QTest::newRow("nothing, too short") << Nicht_gebrochen(Chiffre::Unbekannt, Grund::ZuKurz, 7) << QStringList{
            "Kein Verfahren gefunden.", "Begründung: Mit 7 Buchstaben ist der Text zu kurz, um etwas zu sagen."}
                                            << false;
        Ergebnis nofit = Nicht_gebrochen(Chiffre::Unbekannt, Grund::KeinePassung, 500);
        // The same two language values as in the one-time pad row, taken from the core. With 500
        // letters the length is no excuse, so the reason speaks of the index instead.
        nofit.Belege.Koinzidenzindex = 0.052;
        QTest::newRow("nothing fits") << nofit << QStringList{
            "Kein Verfahren gefunden.",
            QStringLiteral("Begründung: Keines der Verfahren von Vexaro passt zu diesem Text. Koinzidenzindex des "
                           "Texts: 0,052 (so oft sind zwei zufällig gewählte Buchstaben gleich; Deutsch hat %1, "
                           "Englisch %2, zufällige Buchstaben 0,038).")
                .arg(QLocale(QLocale::German).toString(Analyse::Sprachkoinzidenz(Sprache::Deutsch), 'f', 3),
                     QLocale(QLocale::German).toString(Analyse::Sprachkoinzidenz(Sprache::Englisch), 'f', 3))}
                                      << false;
    }

    // The verdict as the first line, the fields that the result has, and
    // "Übernehmen" only for a broken text; "Schließen" changes nothing.
    void resultWindow()
    {
        QFETCH(Ergebnis, ergebnis);
        QFETCH(QStringList, lines);
        QFETCH(bool, takeOver);
        Fixture f;
        f.Load(Code, "Irgendein Text");
        f.Form.Brechen_Routine = Fest(ergebnis);
        const State before = f.Snap();
        // "Übernehmen" counts as the form's OK button and "Schließen" as its Cancel button, so the
        // expected button set says whether the text may be taken over. The whole description is
        // compared, which also catches a field too many.
        QCOMPARE(f.Choose(Brechen, {Answer::Form(mrCancel)}),
                 QStringList{FormShown(QStringLiteral("Ergebnis"), lines, takeOver ? mbOK | mbCancel : mbCancel)});
        QCOMPARE(f.Snap(), before);
    }

    // ---- "Übernehmen" --------------------------------------------------------------

    void takeOver_data()
    {
        QTest::addColumn<Ergebnis>("ergebnis");
        QTest::addColumn<QByteArray>("coded");
        QTest::addColumn<QByteArray>("plain");  // as "Decodieren" gives it with that key
        const QByteArray plain("HALLO WELT\r\nZWEITE ZEILE");
        // Each letter moves three places, H to K and A to D, while blanks and line breaks keep
        // their places. All rows here use the same plain text, so the ways of coding can be
        // compared.
        QTest::newRow("Cäsar") << Gebrochen(Chiffre::Caesar, "3", plain) << QByteArray("KDOOR ZHOW\r\nCZHLWH CHLOH")
                               << plain;
        // Without repeated letters the key is GEHIMSPRACN, followed by the rest of the alphabet,
        // BDFJKLOQTUVWXYZ. H, the eighth letter, becomes R, A becomes G, L becomes B and O becomes
        // J: HALLO gives RGBBJ.
        QTest::newRow("Schlüsselwort") << Gebrochen(Chiffre::Schluesselwort, "Geheimsprachen", plain)
                                       << QByteArray("RGBBJ WMBT\r\nZWMATM ZMABM") << plain;
        // The key moves on at letters only. HALLO uses up LEMON once, and the W after the blank
        // starts again with L (W and L give H). WELT uses L, E, M and O, so the first letter of
        // the second line takes N: Z and N give M.
        QTest::newRow("Vigenère") << Gebrochen(Chiffre::Vigenere, "LEMON", plain)
                                  << QByteArray("SEXZB HIXH\r\nMHIUHR KIUZR") << plain;
        // Written in six columns the letters are HALLOW, ELTZWE, ITEZEI, LE. Read in the order of
        // the key's letters A to F, the columns come out as 5, 3, 2, 4, 6, 1: OWE, LTE, ALTE, LZZ,
        // WEI, HEIL. These letters then fill the places of the old ones, so blanks and the line
        // break stay put.
        QTest::newRow("Vertauschung, rank letters") << Gebrochen(Chiffre::Vertauschung, "FCBDAE", plain)
                                                    << QByteArray("OWELT EALT\r\nELZZWE IHEIL") << plain;
        // The routine decides, not the result's Klartext.
        QTest::newRow("Klartext of the result not used") << Gebrochen(Chiffre::Caesar, "1", "ANDERS")
                                                         << QByteArray("Ibmmp") << QByteArray("HALLO");
    }

    // Decodes through "Code.tmp", the routine and "Klar.tmp" as "Decodieren"
    // does: an unchanged plain pane is replaced without a question.
    void takeOver()
    {
        QFETCH(Ergebnis, ergebnis);
        QFETCH(QByteArray, coded);
        QFETCH(QByteArray, plain);
        Fixture f;
        f.Load(Code, coded);
        f.Form.Brechen_Routine = Fest(ergebnis);
        // The expectation starts from a snapshot, and just the parts that may change are replaced
        // below. Flags and the coded pane are thus checked to have stayed as they were.
        State expected = f.Snap();
        QCOMPARE(f.Choose(Brechen, {Answer::Form(mrOk)}).size(), 1);
        // "Code.tmp" receives the coded pane byte for byte, and "Klar.tmp" ends up equal to the
        // plain pane.
        expected.Tmp[Code] = coded;
        expected.Pane[Klar] = expected.Tmp[Klar] = plain;
        QCOMPARE(f.Snap(), expected);
    }

    void takeOverAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("Yes") << int(mrYes);
        QTest::newRow("No") << int(mrNo);
    }

    // A changed plain pane brings the discard question; any answer but Yes
    // takes nothing over and writes nothing: "Ergebnis" is still there.
    void takeOverAsksFirst()
    {
        QFETCH(int, answer);
        Fixture f;
        f.Load(Code, "KDOOR");
        // Loading a text that differs from the pane's sets the changed flag, and the flag is what
        // brings the question.
        f.Load(Klar, "eigener Text");
        f.Form.Brechen_Routine = Fest(Gebrochen(Chiffre::Caesar, "3", "HALLO"));
        State expected = f.Snap();
        const bool yes = answer == int(mrYes);
        // After No the command returns to "Ergebnis", so a third answer is needed to close it. The
        // number of answers must fit each path exactly: one missing fails the test when the dialog
        // comes, one too many fails it in cleanup.
        const QStringList shown =
            f.Choose(Brechen, yes ? std::initializer_list<TScriptedAnswer>{Answer::Form(mrOk), Answer::Button(mrYes)}
                                  : std::initializer_list<TScriptedAnswer>{Answer::Form(mrOk), Answer::Button(mrNo),
                                                                           Answer::Form(mrCancel)});
        QCOMPARE(shown.size(), yes ? 2 : 3);
        QCOMPARE(shown[1], DiscardQuestion());
        // The same description as the first time: result, fields and buttons have not changed
        // while the question was up.
        if (!yes)
            QCOMPARE(shown[2], shown[0]);
        if (answer == int(mrYes)) {
            expected.Tmp[Code] = "KDOOR";
            expected.Pane[Klar] = expected.Tmp[Klar] = "HALLO";
            // What was taken over can be decoded again, so the pane no longer counts as changed.
            // After No the whole snapshot must still hold, the flag included.
            expected.Flag[Klar] = false;
        }
        QCOMPARE(f.Snap(), expected);
    }

    // An error shows as with "Decodieren" (the routine cannot create
    // "Klar.tmp", another window holds the folder's exchange files), over
    // "Ergebnis", which stays open with its result: once the user has mended
    // the cause, "Übernehmen" takes it over.
    void failedTakeOverKeepsTheResult_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("message");
        // A folder with the name of the exchange file stands in the way of creating it.
        QTest::newRow("Klar.tmp cannot be created") << "folder" << "File access denied.";
        QTest::newRow("another window holds the exchange files")
            << "busy" << QString::fromUtf8(TAustauschSperre::BusyMessage);
    }

    void failedTakeOverKeepsTheResult()
    {
        QFETCH(QString, cause);
        QFETCH(QString, message);
        // Only forms are shown for real. The error box over "Ergebnis" stays scripted, which is
        // why an answer is queued for it below and why it is the one dialog in the list that
        // Choose returns.
        UseRealDialogs({TDialogKind::Form});
        Fixture f;
        f.Load(Code, "KDOOR");
        f.Form.Brechen_Routine = Fest(Gebrochen(Chiffre::Caesar, "3", "HALLO"));
        // Optional, because just one of the two causes needs it, and because resetting it is how
        // the handler lets the lock go.
        std::optional<OtherLockHolder> other;
        if (cause == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(f.File(Klar)));
        } else {
            // Shortened so that the message about the busy files comes after a tenth of a second
            // instead of the window's usual wait.
            f.Form.Austausch_Wartezeit = std::chrono::milliseconds(100);
            other.emplace(f.Dir().toStdString());
            QVERIFY(other->Locked());
        }
        bool openAfterError = false, closedAfterTakeOver = false;
        QString verdictAfterError, plainAfterError;
        // Set up before Choose, which stays blocked while the real window is open. A failing
        // QVERIFY in the handler would leave just the lambda, so it stores what it sees in locals
        // that are checked once Choose has returned.
        WhenModal<TF_Ergebnis>([&](TF_Ergebnis* w) {
            DialogScript::Queue(Answer::ErrorOk());
            // The click returns after the take-over has failed and the error box has been
            // answered, so the next lines see the window as the user finds it then.
            w->B_Uebernehmen->click();
            openAfterError = w->isVisible();
            verdictAfterError = w->L_Urteil->text();
            plainAfterError = QString::fromStdString(w->M_Klartext->Text());
            // The user mends the cause and takes it over again.
            if (other)
                other.reset();
            else
                QDir().rmdir(f.File(Klar));
            w->B_Uebernehmen->click();
            closedAfterTakeOver = !w->isVisible();
        });
        const QStringList shown = f.Choose(Brechen, {});
        // Checked first: if the window never came, the recorded reason says so, where the
        // comparisons below would only show empty strings.
        QCOMPARE(Failures(), QStringList());
        QCOMPARE(shown, QStringList{ErrorBox(message)});
        QVERIFY(openAfterError);
        QCOMPARE(verdictAfterError, QStringLiteral("Der Text liest sich jetzt wie Deutsch."));
        QCOMPARE(plainAfterError, QStringLiteral("HALLO"));
        QVERIFY(closedAfterTakeOver);
        // Pane and file are both compared: the second click must have gone the whole way through
        // the exchange files.
        QCOMPARE(QByteArray::fromStdString(f.Form.M_Klartext->Text()), QByteArray("HALLO"));
        QCOMPARE(ReadAll(f.File(Klar)), QByteArray("HALLO"));
    }

    // While "Übernehmen" waits for another window's exchange files, the
    // window repaints and the cursor shows that it is busy; the take-over
    // goes on once the other window lets go.
    void waitingForTheExchangeFilesRepaints()
    {
        Fixture f;
        f.Load(Code, "KDOOR");
        f.Form.Brechen_Routine = Fest(Gebrochen(Chiffre::Caesar, "3", "HALLO"));
        OtherLockHolder other(f.Dir().toStdString());
        QVERIFY(other.Locked());
        // Between 100 ms (the take-over waits by then) and 400 ms, when the other lets go.
        QElapsedTimer clock;
        bool waiting = false, busy = false;
        int paints = 0;
        // Counts paint events while Waiting is true, so that painting before or after the wait
        // proves nothing by mistake. Returning false passes the event on, and the pane still
        // paints.
        struct PaintCounter : QObject {
            const bool* Waiting;
            int* Count;
            PaintCounter(const bool* waiting, int* count) : Waiting(waiting), Count(count) {}
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Paint && *Waiting)
                    ++*Count;
                return false;
            }
        } counter(&waiting, &paints);
        // A text pane draws on its viewport, so its paint events arrive there and not at the pane
        // itself.
        f.Form.M_Codetext->viewport()->installEventFilter(&counter);
        QTimer during;
        during.setInterval(20);
        QObject::connect(&during, &QTimer::timeout, [&] {
            // This timer depends on the very thing under test: it fires only if the waiting
            // take-over lets events through. If it did not, neither the paints would be counted
            // nor the lock let go.
            waiting = clock.elapsed() > 100 && clock.elapsed() < 400;
            if (waiting) {
                const QCursor* cursor = QGuiApplication::overrideCursor();
                busy = busy || (cursor && cursor->shape() == Qt::BusyCursor);
                // Asks for a repaint on each tick. Without the request an unchanged pane would
                // have no reason to paint, and a count of zero would say nothing.
                f.Form.M_Codetext->viewport()->update();
            } else if (clock.elapsed() >= 400) {
                other.LetGo();
            }
        });
        clock.start();
        during.start();
        QCOMPARE(f.Choose(Brechen, {Answer::Form(mrOk)}).size(), 1);
        during.stop();
        f.Form.M_Codetext->viewport()->removeEventFilter(&counter);
        // Shows that the take-over really waited for the lock. Had it gone ahead at once, Choose
        // would have returned before the 400 ms were over.
        QVERIFY(clock.elapsed() >= 400);
        QVERIFY(busy);
        QVERIFY(paints > 0);
        QCOMPARE(QByteArray::fromStdString(f.Form.M_Klartext->Text()), QByteArray("HALLO"));
    }

    // ---- The break in the background ----------------------------------------------

    // It reads the coded pane as it stands; "Abbrechen" as soon as the progress
    // shows leaves every pane, flag and file as it was.
    void cancel()
    {
        Fixture f;
        f.Load(Code, "Geheim\r\nText");
        f.Load(Klar, "Klar");
        // An old content that differs from the pane. A break that went through the exchange file
        // would overwrite it, and the snapshot taken below would no longer match.
        WriteAll(f.File(Code), "alt");
        LangsamerBruch bruch;
        bruch.Ergebnis_ = Gebrochen(Chiffre::Caesar, "0", "GEHEIM");
        f.Form.Brechen_Routine = bruch.Routine();
        const State before = f.Snap();
        // The fake does not end by itself within 20 seconds, so the command can return early only
        // through the cancel. No answer is queued for "Ergebnis": if it came, the test would fail.
        QCOMPARE(f.Choose(Brechen, {Answer::ProgressCancel()}), QStringList{Progress()});
        QVERIFY(bruch.Abbruch_gesehen);
        // The break gets the text with its line break as two bytes, \r\n, just as it was loaded.
        QCOMPARE(QByteArray::fromStdString(bruch.Gelesen), QByteArray("Geheim\r\nText"));
        QCOMPARE(f.Snap(), before);
    }

    // A break that ends while its progress shows gives its result.
    void progressThenResult()
    {
        Fixture f;
        f.Load(Code, "KDOOR");
        LangsamerBruch bruch;
        bruch.Ergebnis_ = Gebrochen(Chiffre::Caesar, "3", "HALLO");
        f.Form.Brechen_Routine = bruch.Routine();
        // The half second starts when the break does and leaves time for the progress dialog to
        // appear. The single shot lets the handler return at once, so the command's own event loop
        // runs in the meantime.
        Waehrenddessen(bruch, [&] { QTimer::singleShot(500, [&] { bruch.Freigegeben = true; }); });
        const QStringList shown = f.Choose(Brechen, {Answer::ProgressWait(), Answer::Form(mrCancel)});
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0], Progress());
        QCOMPARE(Verdict(shown), QStringLiteral("Der Text liest sich jetzt wie Deutsch."));
        // The break must have ended because it was let go. A cancelled one would set this flag.
        QVERIFY(!bruch.Abbruch_gesehen);
    }

    // While it runs the window takes no input (typing, another break, a
    // menu) but goes on painting.
    void noInputDuringBreak()
    {
        Fixture f;
        f.Load(Code, "KDOOR");
        LangsamerBruch bruch;
        bruch.Ergebnis_ = Gebrochen(Chiffre::Caesar, "3", "HALLO");
        f.Form.Brechen_Routine = bruch.Routine();
        // Taken before the break and compared after it. It covers the typed "xyz" too, which would
        // change the coded pane and its flag.
        const State before = f.Snap();
        int paints = 0;
        bool menuOpened = false;
        struct PaintCounter : QObject {
            int* Count;
            explicit PaintCounter(int* count) : Count(count) {}
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Paint)
                    ++*Count;
                return false;
            }
        } counter(&paints);
        Waehrenddessen(bruch, [&] {
            // Gives the pane the focus first, so that the keys would reach it if the window took
            // input.
            f.Form.M_Codetext->setFocus();
            TypeText(f.Form.M_Codetext, QStringLiteral("xyz"));
            // The menu is tried in both ways, by its access key and by a click on its title,
            // before its visibility is read.
            QTest::keyClick(f.Form.M_Codetext, Qt::Key_A, Qt::AltModifier);
            QTest::mouseClick(f.Form.Menu_Main->Bar(), Qt::LeftButton, {},
                              f.Form.Menu_Main->Bar()->actionGeometry(f.Form.MI_Analyse->Action()).center());
            menuOpened = f.Form.MI_Analyse->DropDown()->isVisible();
            f.Form.M_Codetext->viewport()->installEventFilter(&counter);
            f.Form.M_Codetext->viewport()->update();
            // Runs the event loop so that the requested paint is delivered. The break is still
            // held at that point, since it is let go two lines further down.
            QTest::qWait(100);
            f.Form.M_Codetext->viewport()->removeEventFilter(&counter);
            bruch.Freigegeben = true;
        });
        // Must exist before Choose starts the command. The handler waits 100 ms and more, and a
        // progress dialog in that time would come without a queued answer and fail the test.
        const KeinFortschritt ohne;
        const QStringList shown = f.Choose(Brechen, {Answer::Form(mrCancel)});
        QCOMPARE(Verdict(shown), QStringLiteral("Der Text liest sich jetzt wie Deutsch."));
        QVERIFY(!menuOpened);
        QVERIFY(paints > 0);
        QCOMPARE(f.Snap(), before);
        // Afterwards the window takes input again.
        TypeText(f.Form.M_Codetext, QStringLiteral("x"));
        // The pane held "KDOOR", without a small x, so finding one shows that the key just typed
        // has arrived.
        QVERIFY(f.Form.M_Codetext->Text().find('x') != std::string::npos);
    }

    void closingDuringBreak_data()
    {
        QTest::addColumn<bool>("changed");  // the plain pane changed: the close question comes
        QTest::addColumn<int>("answer");
        // No question comes in this row, so its answer is not used.
        QTest::newRow("nothing changed") << false << int(mrNone);
        QTest::newRow("changed, Yes") << true << int(mrYes);
        QTest::newRow("changed, No: the break goes on") << true << int(mrNo);
    }

    // Closing the window cancels the break and waits for it before it closes.
    void closingDuringBreak()
    {
        QFETCH(bool, changed);
        QFETCH(int, answer);
        Fixture f;
        // Opened as a file and not loaded directly, because that leaves the coded pane's flag
        // clear. The plain pane alone then decides whether the question comes.
        f.OpenCoded("KDOOR");
        if (changed)
            f.Load(Klar, "ungesichert");
        LangsamerBruch bruch;
        bruch.Ergebnis_ = Gebrochen(Chiffre::Caesar, "3", "HALLO");
        f.Form.Brechen_Routine = bruch.Routine();
        bool closed = false;
        bool endedBeforeClosed = false;
        const KeinFortschritt ohne;
        Waehrenddessen(bruch, [&] {
            closed = f.Form.close();
            // Read straight after close() returns: if the window closed without waiting for the
            // break, Beendet would still be false here.
            endedBeforeClosed = bruch.Beendet;
            // Needed for the row with No, where the break goes on and must come to its result. In
            // the other rows it has already ended.
            bruch.Freigegeben = true;
        });
        const bool goesOn = answer == int(mrNo);
        // Queued before Choose adds its own answers, so the question, which comes first, finds
        // this one and "Ergebnis" the next.
        if (changed)
            DialogScript::Queue(Answer::Button(TModalResult(answer)));
        const QStringList shown = f.Choose(Brechen, goesOn ? std::initializer_list<TScriptedAnswer>{Answer::Form(mrCancel)}
                                                           : std::initializer_list<TScriptedAnswer>{});
        QCOMPARE(closed, !goesOn);
        QCOMPARE(f.Form.isVisible(), goesOn);
        if (!goesOn) {
            QVERIFY(endedBeforeClosed);
            QVERIFY(bruch.Abbruch_gesehen);
        }
        // After No there are two dialogs, the question and "Ergebnis"; after Yes the question
        // alone; with nothing changed, none.
        QCOMPARE(shown.size(), goesOn ? 2 : (changed ? 1 : 0));
        QCOMPARE(shown.contains(DiscardQuestion()), changed);
        if (goesOn)
            QCOMPARE(Verdict(shown), QStringLiteral("Der Text liest sich jetzt wie Deutsch."));
        QCOMPARE(QByteArray::fromStdString(f.Form.M_Klartext->Text()), changed ? QByteArray("ungesichert") : QByteArray());
    }

    // A failure of the break shows in the stop box; nothing else happens.
    void breakFails()
    {
        Fixture f;
        f.Load(Code, "KDOOR");
        // The exception leaves the routine instead of a result. The command has to catch it and
        // show its message, so that it neither ends the program nor passes for a cancelled break.
        f.Form.Brechen_Routine = [](const std::string&, const Analyse::Steuerung&, bool&) -> Ergebnis {
            throw std::bad_alloc();
        };
        const State before = f.Snap();
        QCOMPARE(f.Choose(Brechen, {Answer::ErrorOk()}), QStringList{ErrorBox(QStringLiteral("Out of memory."))});
        QCOMPARE(f.Snap(), before);
    }

    // ---- The real analysis core --------------------------------------------------

    // A text that is not coded reads as it stands, the same every time, and
    // "Übernehmen" gives it upper-cased.
    void realCoreUncodedText()
    {
        Fixture f;
        // Brechen_Routine is left as the window sets it, so this runs the real analysis.
        f.Load(Code, Deutsch);
        const QStringList first = f.Choose(Brechen, {Answer::Form(mrCancel)});
        QCOMPARE(first.size(), 1);
        QCOMPARE(Verdict(first), QStringLiteral("Der Text scheint nicht codiert zu sein."));
        QVERIFY2(first[0].contains(QStringLiteral("\nVerfahren: Cäsar\nSchlüssel: 0\n")), qPrintable(first[0]));
        // The second run must describe itself exactly as the first, which checks that the analysis
        // depends on nothing but the text. This time it is also taken over: with key 0 the letters
        // stay the same and are only made capitals.
        QCOMPARE(f.Choose(Brechen, {Answer::Form(mrOk)}), first);
        QCOMPARE(QByteArray::fromStdString(f.Form.M_Klartext->Text()), Deutsch.toUpper());
        QVERIFY(!f.Form.IsKlarGeaendert());
    }

    // A Vigenère key whose start comes again at its end: the key found is the
    // whole key, and the reason names its length, 4.
    void realCoreKeyLengthIsTheKeys()
    {
        Fixture f;
        const std::string plain = Deutsch.toStdString();
        // Coded with the program's own routine, so the text is what "Codieren" would give. In OTTO
        // the last letter equals the first, and a search for repetitions could mistake that for a
        // shorter key.
        f.Load(Code, QByteArray::fromStdString(Codealgo::Vigenere_Umsetzen(plain, Codealgo::Codierrichtung::Codieren, "OTTO")));
        const KeinFortschritt ohne;  // a busy machine may take longer than the moment before it shows
        const QStringList shown = f.Choose(Brechen, {Answer::Form(mrCancel)});
        QCOMPARE(shown.size(), 1);
        QCOMPARE(Verdict(shown), QStringLiteral("Der Text liest sich jetzt wie Deutsch."));
        QVERIFY2(shown[0].contains(QStringLiteral("\nSchlüssel: OTTO\n")), qPrintable(shown[0]));
        QVERIFY2(shown[0].contains(QStringLiteral("Begründung: Der Schlüssel hat 4 Buchstaben: Schreibt man den Text in "
                                                  "4 Spalten")),
                 qPrintable(shown[0]));
    }

    // The counts and indices of a text whose numbers follow from their definitions.
    void frequencyNumbers()
    {
        Fixture f;
        f.Load(Code, "AaAb, 1");
        // Large and small letters count together, and comma, blank and digit not at all: three A
        // and one B make 4 letters. The index is the share of equal pairs, (3 * 2 + 1 * 0) / (4 *
        // 3) = 0.5.
        const QStringList shown = f.Choose(Haeufigkeiten, {Answer::Form(mrCancel)});
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].startsWith(QStringLiteral("form \"Häufigkeiten\": \"Buchstaben: 4\nKoinzidenzindex: "
                                                    "Text 0,500 · Deutsch ")),
                 qPrintable(shown[0]));
        QVERIFY2(shown[0].contains(QStringLiteral(" · zufällig 0,038\nVergleich mit: ")), qPrintable(shown[0]));
    }

    // ---- The real windows, keyboard only ---------------------------------------------

    // "Häufigkeiten": the tables a screen reader reads, the language by
    // Alt+E and Alt+D, the system's font, Esc closes.
    void frequencyWindowByKeyboard()
    {
        UseRealDialogs({TDialogKind::Form});
        Fixture f;
        f.Load(Code, "ABABAB");
        QString letterA, letterB, columns1, columns2, columns3, header, headerAfter, headerBack;
        bool systemFont = false, closed = false;
        WhenModal<TF_Haeufigkeiten>([&](TF_Haeufigkeiten* w) {
            // Its access keys work in the active window. Offscreen, the closing
            // menu may hand the activation back to the main window meanwhile.
            if (!QTest::qWaitFor([w] {
                    // Asked for again on each try, since the activation may be taken away once
                    // more between two tries.
                    w->activateWindow();
                    return QApplication::activeWindow() == w;
                }, 3000))
                Failures() << QStringLiteral("\"Häufigkeiten\" not active");
            // Reads through the accessibility interface and not from the table's items, so the
            // test sees what a screen reader gets. A missing cell gives a text that no comparison
            // expects, instead of a null pointer.
            const auto cell = [](QTableWidget* table, int row, int column) {
                QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(table);
                QAccessibleInterface* c = iface && iface->tableInterface() ? iface->tableInterface()->cellAt(row, column)
                                                                          : nullptr;
                return c ? c->text(QAccessible::Name) : QStringLiteral("<no cell>");
            };
            letterA = cell(w->T_Buchstaben, 0, 1);
            letterB = cell(w->T_Buchstaben, 1, 1);
            // Rows count from 0 and key lengths from 1, so row 0 is the text in one column and row
            // 2 the text in three.
            columns1 = cell(w->T_Spalten, 0, 1);
            columns2 = cell(w->T_Spalten, 1, 1);
            columns3 = cell(w->T_Spalten, 2, 1);
            header = w->T_Buchstaben->horizontalHeaderItem(2)->text();
            // An access key clicks its button after a moment.
            QTest::keyClick(w, Qt::Key_E, Qt::AltModifier);
            (void)QTest::qWaitFor([w] { return w->RB_Englisch->isChecked(); }, 2000);
            // The header of this column names the language compared with, so it shows that the
            // switch reached the table and not just the button.
            headerAfter = w->T_Buchstaben->horizontalHeaderItem(2)->text();
            QTest::keyClick(w, Qt::Key_D, Qt::AltModifier);
            (void)QTest::qWaitFor([w] { return w->RB_Deutsch->isChecked(); }, 2000);
            headerBack = w->T_Buchstaben->horizontalHeaderItem(2)->text();
            systemFont = w->T_Buchstaben->font() == QApplication::font() && w->D_Buchstaben->font() == QApplication::font();
            QTest::keyClick(w, Qt::Key_Escape);
            closed = !w->isVisible();
        });
        f.Choose(Haeufigkeiten, {});
        QCOMPARE(Failures(), QStringList());
        QCOMPARE(letterA, QStringLiteral("50,0"));
        QCOMPARE(letterB, QStringLiteral("50,0"));
        QCOMPARE(columns1, QStringLiteral("0,400"));  // 12 pairs of 30
        QCOMPARE(columns2, QStringLiteral("1,000"));  // AAA and BBB
        QCOMPARE(columns3, QStringLiteral("0,000"));  // AB, AB, AB
        // The text is too short to fix which language is proposed at first, so either is accepted.
        // After the access keys the language is certain.
        QVERIFY2(header == QLatin1String("Deutsch (%)") || header == QLatin1String("Englisch (%)"), qPrintable(header));
        QCOMPARE(headerAfter, QStringLiteral("Englisch (%)"));
        QCOMPARE(headerBack, QStringLiteral("Deutsch (%)"));
        QVERIFY(systemFont);
        QVERIFY(closed);
    }

    void frequencyLanguageTicked_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("language");
        QTest::newRow("German") << Deutsch << QStringLiteral("Deutsch");
        QTest::newRow("English") << QByteArray("The history of secret writing begins in ancient Rome. Caesar wrote letters "
                                               "to his generals in which every letter was moved three places along the "
                                               "alphabet, and whoever did not know the trick saw only a jumble of letters.")
                                 << QStringLiteral("Englisch");
    }

    // The language ticked is the one the chart and the table compare with.
    void frequencyLanguageTicked()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, language);
        // Built directly from counted numbers, without the command or a visible window. The choice
        // of language is made when the window is constructed.
        TF_Haeufigkeiten w(Gezaehlt(text.toStdString()), nullptr);
        QCOMPARE(QString::fromStdString(Analyse::Name(w.Vergleich())), language);
        // Joining both parts checks that exactly one button is ticked: two would give
        // "DeutschEnglisch" and none an empty string, and neither equals the language.
        QCOMPARE((w.RB_Deutsch->isChecked() ? QStringLiteral("Deutsch") : QString()) +
                     (w.RB_Englisch->isChecked() ? QStringLiteral("Englisch") : QString()),
                 language);
        QCOMPARE(w.T_Buchstaben->horizontalHeaderItem(2)->text(), language + QStringLiteral(" (%)"));
    }

    // The bars are scaled to the value axis: a bar's top meets the axis line of
    // its value, and the axis ends at a round value above the largest.
    void chartBarsScaledToTheAxis()
    {
        TSaeulendiagramm chart(nullptr);
        chart.resize(600, 400);
        chart.Setzen({QStringLiteral("A"), QStringLiteral("B")},
                     {{QStringLiteral("Text"), {0.75, 0.25}, QPalette::Highlight, 255, {}}}, {}, 0.05, 100, 0, QString());
        // The largest value is 0.75, and the next step of 0.2 above it is 0.8, where the axis
        // ends.
        QCOMPARE(chart.Oben(), 0.8);  // steps of 20 percent: 0, 20, ..., 80
        const QRectF flaeche = chart.Flaeche();
        QVERIFY(flaeche.height() > 100);
        // A bar takes the share of the area that its value has of the axis: in an area 320 high,
        // 0.75 would be 300 high and 0.25 would be 100. Measured against the largest value
        // instead, the first bar would fill the area and miss its axis line.
        QCOMPARE(chart.Saeule(0, 0).height(), flaeche.height() * 0.75 / 0.8);
        QCOMPARE(chart.Saeule(1, 0).height(), flaeche.height() * 0.25 / 0.8);
        QCOMPARE(chart.Saeule(0, 0).bottom(), flaeche.bottom());
    }

    // The comb marks the key lengths whose columns hold fewer than 12 letters
    // as unsure, in its table and in its legend.
    void combMarksShortColumns()
    {
        // 60 letters: 5 columns of 12 are sure, 6 columns of 10 are not.
        TF_Haeufigkeiten w(Gezaehlt(std::string(60, 'A')), nullptr);
        // Row 4 is the key length 5, as the rows start with length 1. 60 / 5 = 12 letters in a
        // column is just enough to go unmarked; 60 / 6 = 10 in the next row is not.
        QCOMPARE(w.T_Spalten->item(4, 0)->text(), QStringLiteral("5"));
        QCOMPARE(w.T_Spalten->item(4, 2)->text(), QStringLiteral("12"));
        QCOMPARE(w.T_Spalten->item(5, 0)->text(), QStringLiteral("6"));
        QCOMPARE(w.T_Spalten->item(5, 2)->text(), QStringLiteral("10 (unsicher)"));
        QCOMPARE(w.T_Spalten->horizontalHeaderItem(2)->text(), QStringLiteral("Buchstaben je Spalte"));
    }

    // The plain text of "Ergebnis" breaks its lines between words.
    void resultPlainTextWrapsAtWords()
    {
        UseRealDialogs({TDialogKind::Form});
        Fixture f;
        f.Load(Code, "KDOOR");
        f.Form.Brechen_Routine = Fest(Gebrochen(Chiffre::Caesar, "3", "HALLO WELT"));
        // Not a wrap mode, so the comparison fails if the handler never ran.
        int mode = -1;
        WhenModal<TF_Ergebnis>([&](TF_Ergebnis* w) {
            mode = int(w->M_Klartext->wordWrapMode());
            QTest::keyClick(w, Qt::Key_Escape);
        });
        f.Choose(Brechen, {});
        QCOMPARE(Failures(), QStringList());
        // This mode breaks between words and cuts a word only when it does not fit on a line by
        // itself.
        QCOMPARE(mode, int(QTextOption::WrapAtWordBoundaryOrAnywhere));
    }

    void resultWindowByKeyboard_data()
    {
        QTest::addColumn<bool>("broken");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("decoded");
        QTest::newRow("broken, Enter takes it over") << true << int(Qt::Key_Return) << true;
        QTest::newRow("broken, Esc closes") << true << int(Qt::Key_Escape) << false;
        QTest::newRow("not broken, Enter closes") << false << int(Qt::Key_Return) << false;
    }

    // The real "Ergebnis": fields named for a screen reader, the key
    // selectable, "Übernehmen" the default and only for a broken text.
    void resultWindowByKeyboard()
    {
        QFETCH(bool, broken);
        QFETCH(int, key);
        QFETCH(bool, decoded);
        UseRealDialogs({TDialogKind::Form});
        Fixture f;
        f.Load(Code, "KDOOR");
        Ergebnis e = broken ? Gebrochen(Chiffre::Schluesselwort, "ZEBRA", "HALLO")
                            : Nicht_gebrochen(Chiffre::Vigenere, Grund::ZuKurz, 5);
        // The key is ambiguous only in the broken case, as the other result has no key to speak
        // of.
        e.SchluesselMehrdeutig = broken;
        f.Form.Brechen_Routine = Fest(e);
        QString title, verdict, description, buttons, defaultButton;
        QStringList names;
        bool keySelectable = false;
        WhenModal<TF_Ergebnis>([&](TF_Ergebnis* w) {
            title = w->windowTitle();
            verdict = w->L_Urteil->text();
            description = w->accessibleDescription();
            // The window has no key or plain text field for a result without them, and the pointer
            // is then null. The names collected are therefore also a list of the fields that
            // exist, in this order.
            for (QWidget* field : std::initializer_list<QWidget*>{w->E_Verfahren, w->E_Schluessel, w->M_Klartext,
                                                                   w->L_Begruendung})
                if (field)
                    names << QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name);
            // All buttons are joined into one text, so a missing or additional button shows up as
            // well as a wrong caption.
            for (QPushButton* b : w->findChildren<QPushButton*>()) {
                buttons += b->text() + QLatin1Char(';');
                if (b->isDefault())
                    defaultButton = b->text();
            }
            if (w->E_Schluessel) {
                // Selecting with Ctrl+A must work although the field is read-only, so that the key
                // can be copied.
                w->E_Schluessel->setFocus();
                QTest::keyClick(w->E_Schluessel, Qt::Key_A, Qt::ControlModifier);
                keySelectable = w->E_Schluessel->isReadOnly() && w->E_Schluessel->selectedText() == QLatin1String("ZEBRA");
            }
            // Sent to the widget with the focus, which in the broken case is the key field. Enter
            // must reach the default button from there, not only from the button itself.
            QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key(key));
        });
        f.Choose(Brechen, {});
        QCOMPARE(Failures(), QStringList());
        QCOMPARE(title, QStringLiteral("Ergebnis"));
        // The verdict is also the window's description, so a screen reader can read it out when
        // the window opens.
        QCOMPARE(description, verdict);
        if (broken) {
            QCOMPARE(verdict, QStringLiteral("Der Text liest sich jetzt wie Deutsch."));
            QCOMPARE(names, (QStringList{"Verfahren", "Schlüssel", "Klartext", "Begründung"}));
            QCOMPARE(buttons, QStringLiteral("Übernehmen;Schließen;"));
            QCOMPARE(defaultButton, QStringLiteral("Übernehmen"));
            QVERIFY(keySelectable);
        } else {
            QCOMPARE(verdict, QStringLiteral("Vermutlich Vigenère, aber nicht gebrochen."));
            QCOMPARE(names, (QStringList{"Verfahren", "Begründung"}));
            QCOMPARE(buttons, QStringLiteral("Schließen;"));
            QCOMPARE(defaultButton, QStringLiteral("Schließen"));
        }
        // Keyword "ZEBRA": alphabet ZEBRACDFGHIJKLMNOPQSTUVWXY; K stands at M, D at G, O at Q, R at D.
        QCOMPARE(QByteArray::fromStdString(f.Form.M_Klartext->Text()), decoded ? QByteArray("MGQQD") : QByteArray());
    }

    void progressByKeyboard_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Esc") << "esc";
        QTest::newRow("Esc in the window under it") << "esc in window";
        QTest::newRow("Tab, then Enter") << "tab enter";
        QTest::newRow("Tab, then Space") << "tab space";
        QTest::newRow("a click") << "click";
    }

    // The real progress dialog: it shows after a moment, titled "Brechen",
    // with how far the break is and "Abbrechen". It takes no focus, and only a
    // deliberate act ends the break at once: Esc, a click, or Space or Enter
    // once the user has moved there with Tab. Space, Enter or a letter typed
    // meanwhile, into the window or the dialog, do nothing.
    void progressByKeyboard()
    {
        QFETCH(QString, way);
        UseRealDialogs({TDialogKind::Progress});
        Fixture f;
        f.Load(Code, "KDOOR");
        // No result is set: each row ends in a cancel, and then the result is not used.
        LangsamerBruch bruch;
        f.Form.Brechen_Routine = bruch.Routine();
        QString title, button;
        int value = -1;
        // The starting values are the failing ones. If the handler gives up early or never runs,
        // the checks at the end fail instead of passing on values nobody has set.
        bool tookFocus = true, goesOnAfterTyping = false, hiddenAtOnce = false;
        qint64 shownAfter = -1;
        QElapsedTimer clock;
        // The progress dialog is not modal, so WhenModal does not apply. The handler starts with
        // the break and waits for the dialog itself.
        Waehrenddessen(bruch, [&] {
            clock.start();
            QDialog* dialog = nullptr;
            // The condition stores the dialog as it looks for it, so the pointer is set as soon as
            // the wait succeeds.
            if (!QTest::qWaitFor([&] { return (dialog = ProgressDialog()) != nullptr; }, 3000)) {
                Failures() << QStringLiteral("no progress dialog");
                return;
            }
            shownAfter = clock.elapsed();
            title = dialog->windowTitle();
            auto* cancel = dialog->findChild<QPushButton*>();
            button = cancel ? cancel->text() : QString();
            (void)QTest::qWaitFor([&] { return dialog->findChild<QProgressBar*>()->value() == 500; }, 2000);
            value = dialog->findChild<QProgressBar*>()->value();
            // Read before any key is sent, since the keys below may move the focus.
            tookFocus = QApplication::focusWidget() == cancel;

            // Typing goes on as if nothing had come up: into the pane, and into
            // the dialog, whatever has its focus (a window manager may give it).
            for (QWidget* target : {static_cast<QWidget*>(f.Form.M_Codetext), static_cast<QWidget*>(dialog),
                                    static_cast<QWidget*>(cancel)})
                for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_X})
                    QTest::keyClick(target, key);
            QApplication::processEvents();
            // Read after the pending events have been handled, so a late reaction to one of the
            // keys would be seen. The break must still be running and the dialog still there.
            goesOnAfterTyping = dialog->isVisible() && !bruch.Abbruch_gesehen && bruch.Laeuft;

            if (way == QLatin1String("esc")) {
                QTest::keyClick(dialog, Qt::Key_Escape);
            } else if (way == QLatin1String("esc in window")) {
                // The key goes to the window below, which normally takes no input during a break;
                // Esc is the exception and must cancel.
                QTest::keyClick(f.Form.M_Codetext, Qt::Key_Escape);
            } else if (way == QLatin1String("click")) {
                QTest::mouseClick(cancel, Qt::LeftButton);
            } else {
                QTest::keyClick(dialog, Qt::Key_Tab);
                // After Tab the focus may be in the dialog or, if the platform has not made it
                // active, elsewhere. In that case the key goes to the button directly, so that the
                // row still tests what the key does there.
                QTest::keyClick(QApplication::focusWidget() && QApplication::focusWidget()->window() == dialog
                                    ? QApplication::focusWidget()
                                    : cancel,
                                way.endsWith(QLatin1String("enter")) ? Qt::Key_Return : Qt::Key_Space);
            }
            // Read without letting further events run: the dialog must go with the key itself, not
            // once the break has noticed the cancel.
            hiddenAtOnce = !dialog->isVisible();
        });
        const QStringList shown = f.Choose(Brechen, {});
        QCOMPARE(Failures(), QStringList());
        // The progress dialog was a real one and is not in this list. An "Ergebnis" would be
        // scripted and would show up here.
        QCOMPARE(shown, QStringList());  // no "Ergebnis"
        QVERIFY2(shownAfter >= 0 && shownAfter < 2000, qPrintable(QString::number(shownAfter)));
        QCOMPARE(title, QStringLiteral("Brechen"));
        QCOMPARE(button, QStringLiteral("Abbrechen"));
        QCOMPARE(value, 500);
        QVERIFY(!tookFocus);
        QVERIFY(goesOnAfterTyping);
        QVERIFY(hiddenAtOnce);
        QVERIFY(bruch.Abbruch_gesehen);
        QVERIFY(!ProgressDialog());
        // The keys typed into the pane, among them X and Enter, must have left no trace.
        QCOMPARE(QByteArray::fromStdString(f.Form.M_Codetext->Text()), QByteArray("KDOOR"));
    }

    // "Häufigkeiten" counts on a worker: its progress dialog shows while a long
    // text is counted, and "Abbrechen" there ends the command without the window.
    void frequencyCountsInTheBackground_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("waited for") << false;
        QTest::newRow("cancelled") << true;
    }

    void frequencyCountsInTheBackground()
    {
        QFETCH(bool, cancel);
        Fixture f;
        // The sentence has 25 bytes with its blanks and full stop, 20 of them letters. Repeated
        // 100000 times it makes the 2.000.000 letters expected below, shown with German grouping
        // dots.
        f.Load(Code, QByteArray("Ein Text mit Buchstaben. ").repeated(100000));  // 2.5 MB
        const State before = f.Snap();
        const std::chrono::milliseconds vorher = TF_Vexaro::Fortschritt_nach;
        // With no delay the progress dialog comes even on a machine that counts the text quickly.
        TF_Vexaro::Fortschritt_nach = std::chrono::milliseconds(0);
        const QStringList shown =
            f.Choose(Haeufigkeiten, cancel ? std::initializer_list<TScriptedAnswer>{Answer::ProgressCancel()}
                                           : std::initializer_list<TScriptedAnswer>{Answer::ProgressWait(),
                                                                                    Answer::Form(mrCancel)});
        // Put back before the first comparison: a failing QCOMPARE returns from the test and would
        // leave the delay at 0 for those after it.
        TF_Vexaro::Fortschritt_nach = vorher;
        // When cancelled, the progress dialog is the only one. Otherwise the window follows it.
        QCOMPARE(shown.size(), cancel ? 1 : 2);
        QCOMPARE(shown[0], ProgressShown(QStringLiteral("Häufigkeiten"), QStringLiteral("Vexaro zählt die Buchstaben.")));
        if (!cancel)
            QVERIFY2(shown[1].startsWith(QStringLiteral("form \"Häufigkeiten\": \"Buchstaben: 2.000.000\n")),
                     qPrintable(shown[1]));
        QCOMPARE(f.Snap(), before);
    }
};

// Supplies main() with a QApplication, which the widgets need. The test class is defined in a
// source file, so the moc output has to be included after it.
QTEST_MAIN(AnalyseCommandsTest)
#include "test_AnalyseCommands.moc"
