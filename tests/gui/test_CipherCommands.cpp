// The cipher commands of the menus "Codieren" and "Decodieren", driven through
// the real window and its real menus. The commands' prompts and messages are
// scripted; the real prompt is tested for what only it shows.
#include "ErrorDisplay.h"
#include "GuiDriver.h"
#include "GuiTestBase.h"
#include "OtherLockHolder.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace GuiDriver;

namespace {

// Fills in a record by hand and passes it through DialogScript::Describe, so the expected line has
// the form that Describe gives. A change in that form therefore needs no change here; only kind,
// title, text and offered value are set.
QString Prompt(const QString& title, const QString& text, const QString& offered)
{
    TDialogShown prompt;
    prompt.Kind = TDialogKind::Prompt;
    prompt.Title = title;
    prompt.Text = text;
    prompt.Value = offered;
    return DialogScript::Describe(prompt);
}

const QString CaesarTitle = QStringLiteral("Cäsar-Verschiebung");
const QString CaesarText = QStringLiteral("Um wie viele Zeichen soll das Alphabet verschoben werden?");
// Taken from the program's constant, so the prompt tests follow a changed default by themselves.
const QString Shift = QString::number(TF_Vexaro::Standard_Verschiebung);

// The Caesar shift of every letter, as a user would work it out on paper.
QByteArray Caesar(const QByteArray& text, std::int64_t shift)
{
    // Works on a copy, byte by byte, so the length and the line breaks stay as they are.
    QByteArray out = text;
    // The remainder takes the sign of its left side in C++, so 26 is added before the second
    // remainder. A shift of -27 gives -1, then 25; a shift of 29 gives 3, then 29, then 3.
    const int by = int(((shift % 26) + 26) % 26);
    for (char& c : out) {
        // Small letters become capitals first, so that the next test sees them too. With a shift
        // of 1, 'z' turns into 'Z' and then, as (25 + 1) % 26 is 0, into 'A'. Swapping the two
        // steps would leave small letters unshifted.
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
        if (c >= 'A' && c <= 'Z')
            c = char('A' + (c - 'A' + by) % 26);
    }
    // Bytes outside A to Z and a to z, such as blanks, digits and the umlaut byte 0xFC, come back
    // unchanged.
    return out;
}

using Fixture = CipherWindow;

} // namespace

// Many tests here share one pattern: load the panes, take a snapshot, run a command with queued
// answers, change in the snapshot just what the command may change, then compare the whole state.
// A side effect on the other pane, its flag or its exchange file thus fails the test without a
// check of its own. The _data slots supply the rows for the slot of the same name.
class CipherCommandsTest : public GuiTestBase {
    Q_OBJECT
private slots:
    // ---- Prompts -----------------------------------------------------------

    void prompts_data()
    {
        QTest::addColumn<bool>("decode");
        QTest::addColumn<char>("key");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("standard");
        QTest::addColumn<QString>("other");
        // Both Caesar rows offer the same default, but their questions differ: one asks how far to
        // shift, the other how far the text has been shifted.
        const QString shift = QString::number(TF_Vexaro::Standard_Verschiebung);
        const QString keyword = QStringLiteral("Geheimsprachen");
        QTest::newRow("Codieren/Cäsar") << false << 'c' << "Cäsar-Verschiebung"
                                        << "Um wie viele Zeichen soll das Alphabet verschoben werden?" << shift << "7";
        QTest::newRow("Decodieren/Cäsar") << true << 'c' << "Cäsar-Verschiebung"
                                          << "Um wie viele Zeichen ist der Codierte Text verschoben?" << shift << "7";
        QTest::newRow("Codieren/Schlüsselwort") << false << 's' << "Schlüsselwort"
                                                << "Mit welchem Schlüsselwort soll der Text codiert werden?" << keyword
                                                << "Anders";
        QTest::newRow("Decodieren/Schlüsselwort") << true << 's' << "Schlüsselwort"
                                                  << "Mit welchem Schlüsselwort wurde der Text codiert?" << keyword
                                                  << "Anders";
        QTest::newRow("Codieren/Vigenère") << false << 'i' << "Vigenère-Schlüssel"
                                           << "Mit welchem Schlüsselwort soll der Text codiert werden?" << keyword
                                           << "Anders";
        QTest::newRow("Decodieren/Vigenère") << true << 'i' << "Vigenère-Schlüssel"
                                             << "Mit welchem Schlüsselwort wurde der Text codiert?" << keyword
                                             << "Anders";
        QTest::newRow("Codieren/Vertauschung") << false << 'v' << "Vertauschung"
                                               << "Mit welchem Schlüsselwort soll der Text codiert werden?" << keyword
                                               << "Anders";
        QTest::newRow("Decodieren/Vertauschung") << true << 'v' << "Vertauschung"
                                                 << "Mit welchem Schlüsselwort wurde der Text codiert?" << keyword
                                                 << "Anders";
    }

    // Runs each command twice in one window. Between the runs another answer has been accepted, so
    // a prompt that remembered the last answer would show up in the second list.
    void prompts()
    {
        QFETCH(bool, decode);
        QFETCH(char, key);
        QFETCH(QString, title);
        QFETCH(QString, label);
        QFETCH(QString, standard);
        QFETCH(QString, other);
        // Keeps the expected defaults themselves in bounds: one digit, or a capital followed by 13
        // small letters. "Geheimsprachen" has 14 letters and fits; a default shift of 10 or -1
        // would fail here.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9]$|^[A-Z][a-z]{13}$")).match(standard).hasMatch());

        Fixture f;
        f.Load(Source(decode), "abc");
        // The default is offered anew, also after another answer was given.
        const QString prompt = Prompt(title, label, standard);
        // The list must hold the prompt alone, so this also shows that no discard question and no
        // error came up.
        QCOMPARE(f.Run(decode, key, {Answer::Prompt(other)}), QStringList{prompt});
        // The first run has filled the target pane, yet no discard question may come: a result
        // that the user has not edited does not count as changed.
        QCOMPARE(f.Run(decode, key, {Answer::PromptCancel()}), QStringList{prompt});
    }

    // The real prompt: its look, the default wholly selected, at most 255
    // characters, Enter or OK confirms, Esc, Cancel or the close box cancel.
    void realPrompt_data()
    {
        // The word picks the branch in realPrompt that ends the dialog. A word that matches none
        // of the four compared there closes the dialog, which is how the last row works.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("typed");  // replaces the selected default
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("value");  // handed back when confirmed
        // An empty "typed" means that no key is sent, so the default stays in the field and is
        // confirmed as it stands.
        QTest::newRow("Enter keeps the default") << "Enter" << "" << true << Shift;
        QTest::newRow("typed, Enter") << "Enter" << "-27" << true << "-27";
        QTest::newRow("typed, OK") << "OK" << "12" << true << "12";
        // One character more than the field takes: the last one is dropped and the other 255 are
        // handed back.
        QTest::newRow("256 typed: 255 kept") << "Enter" << QString(256, QLatin1Char('7')) << true
                                             << QString(255, QLatin1Char('7'));
        QTest::newRow("typed, Esc") << "Esc" << "5" << false << "";
        QTest::newRow("typed, Cancel") << "Cancel" << "5" << false << "";
        QTest::newRow("close box") << "close" << "" << false << "";
    }

    // Calls InputQuery directly instead of going through a menu, and looks at the dialog from
    // inside while that call is waiting.
    void realPrompt()
    {
        QFETCH(QString, how);
        QFETCH(QString, typed);
        QFETCH(bool, confirmed);
        QFETCH(QString, value);
        UseRealDialogs({TDialogKind::Prompt});
        Fixture f;

        // The handler only collects values and the checks follow after the call. A failing
        // QCOMPARE returns from the function it stands in, so inside the handler it would leave
        // the dialog open and the test waiting.
        QString title, label, offered, selected, ok, cancel;
        int maxLength = 0;
        bool wraps = false, okIsDefault = false;
        // Goes in as the offered default and comes out as the answer, so after a cancel it must
        // still hold this value.
        QString answer = Shift;
        // Has to be set up before InputQuery, which does not return until the dialog is closed.
        WhenModal<QDialog>([&](QDialog* dialog) {
            auto* field = dialog->findChild<QLineEdit*>();
            auto* text = dialog->findChild<QLabel*>();
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            // Without these parts nothing below can work. The dialog is still rejected so that
            // InputQuery returns; the title check then fails because the string has stayed empty.
            if (!field || !text || !buttons) {
                Failures() << QStringLiteral("prompt without field, label or buttons");
                dialog->reject();
                return;
            }
            title = dialog->windowTitle();
            label = text->text();
            wraps = text->wordWrap();
            offered = field->text();
            // Read before any key is sent, since typing replaces the selection.
            selected = field->selectedText();
            maxLength = field->maxLength();
            ok = buttons->button(QDialogButtonBox::Ok)->text();
            cancel = buttons->button(QDialogButtonBox::Cancel)->text();
            okIsDefault = buttons->button(QDialogButtonBox::Ok)->isDefault();
            // Typing replaces the selected default, as for a user.
            if (!typed.isEmpty())
                QTest::keyClicks(field, typed);
            // Enter and Esc go to the field, where a user's keyboard focus would be, so the dialog
            // has to react to keys pressed there.
            if (how == QLatin1String("Enter"))
                QTest::keyClick(field, Qt::Key_Return);
            else if (how == QLatin1String("Esc"))
                QTest::keyClick(field, Qt::Key_Escape);
            else if (how == QLatin1String("OK"))
                buttons->button(QDialogButtonBox::Ok)->click();
            else if (how == QLatin1String("Cancel"))
                buttons->button(QDialogButtonBox::Cancel)->click();
            else
                dialog->close();
        });
        // Control passes to the handler above during this call; the variables hold their values
        // once it returns.
        const bool result = InputQuery(CaesarTitle, CaesarText, answer);

        QCOMPARE(title, CaesarTitle);
        QCOMPARE(label, CaesarText);
        QVERIFY(wraps);
        QCOMPARE(offered, Shift);
        QCOMPARE(selected, Shift);
        QCOMPARE(maxLength, 255);
        QCOMPARE(ok, QStringLiteral("OK"));
        QCOMPARE(cancel, QStringLiteral("Cancel"));
        QVERIFY(okIsDefault);
        QCOMPARE(result, confirmed);
        // After a cancel the caller's text is untouched: typing "5" and pressing Esc still leaves
        // the default here, not "5".
        QCOMPARE(answer, confirmed ? value : Shift);
    }

    // ---- Encoding and decoding ----------------------------------------------

    void roundTrip_data()
    {
        QTest::addColumn<char>("key");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QByteArray>("coded");
        // H, A, L, L, O each move three letters on, to K, D, O, O, R. The next row shifts by -27,
        // which is the same as -1: H becomes G and A wraps round to Z.
        QTest::newRow("Cäsar 3") << 'c' << "3" << QByteArray("KDOOR ZHOW\r\nCZHLWH CHLOH");
        QTest::newRow("Cäsar -27") << 'c' << "-27" << QByteArray("GZKKN VDKS\r\nYVDHSD YDHKD");
        // The keyword without its repeated letters starts the alphabet and the unused letters
        // follow: GEHIMSPRACNBDFJKLOQTUVWXYZ. H, the eighth letter, becomes R, and L, the twelfth,
        // becomes B.
        QTest::newRow("Geheimsprachen") << 's' << "Geheimsprachen" << QByteArray("RGBBJ WMBT\r\nZWMATM ZMABM");
        QTest::newRow("keyword with blank") << 's' << "Zebra Streifen" << QByteArray("IZDDJ VADP\r\nYVAFPA YAFDA");
        // With no keyword the alphabet stays in its order, so the text is only turned into
        // capitals. This is accepted, not refused.
        QTest::newRow("empty keyword") << 's' << "" << QByteArray("HALLO WELT\r\nZWEITE ZEILE");
        // H plus l (11) gives S, and A plus e (4) gives E. Blanks and line breaks use up no key
        // letter: W, the sixth letter, meets l again, and 22 + 11 wraps round to 7, which is H.
        QTest::newRow("Vigenère lemon") << 'i' << "lemon" << QByteArray("SEXZB HIXH\r\nMHIUHR KIUZR");
        // The 20 letters are written in rows of six under ZEBRAS and read by column in the order
        // A, B, E, R, S, Z: OWE, LTE, ALTE, LZZ, WEI, HEIL. They then fill the letter places of
        // the text, while blanks and line breaks stay where they were.
        QTest::newRow("Vertauschung ZEBRAS") << 'v' << "ZEBRAS" << QByteArray("OWELT EALT\r\nELZZWE IHEIL");
    }

    // Codes and decodes in the same window, carrying one expected state through both steps, so the
    // second comparison also covers what the first step left behind.
    void roundTrip()
    {
        QFETCH(char, key);
        QFETCH(QString, answer);
        QFETCH(QByteArray, coded);
        const QByteArray plain("Hallo Welt\r\nzweite Zeile");
        Fixture f;
        f.Load(Klar, plain);

        State expected = f.Snap();
        // The coded pane had not changed: no discard question.
        QCOMPARE(f.Run(false, key, {Answer::Prompt(answer)}).size(), 1);
        // The exchange file and the pane must hold the same bytes, as the result reaches the pane
        // by way of that file.
        expected.Pane[Code] = expected.Tmp[Code] = coded;
        // The source goes to its file as typed, small letters included; the change to capitals
        // belongs to the result. The flag of the plain pane is left set, since coding a text does
        // not save it.
        expected.Tmp[Klar] = plain;
        QCOMPARE(f.Snap(), expected);

        // The plain text was changed by the user: decoding asks first.
        const QStringList shown = f.Run(true, key, {Answer::Button(mrYes), Answer::Prompt(answer)});
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0], DiscardQuestion());
        // Decoding cannot bring back small letters, so "Hallo Welt" returns as "HALLO WELT". The
        // flag then clears because the pane holds a fresh result.
        expected.Pane[Klar] = expected.Tmp[Klar] = plain.toUpper();
        expected.Flag[Klar] = false;
        QCOMPARE(f.Snap(), expected);
    }

    // A new user, keyboard only, with the real dialogs: type, Alt+C, C, Enter;
    // then Alt+E, C, Enter, Enter.
    void keyboardOnly()
    {
        UseRealDialogs();
        Fixture f;
        f.Form.M_Klartext->setFocus();
        TypeText(f.Form.M_Klartext, QStringLiteral("Grüße an alle\nzz"));
        QMenuBar* bar = f.Form.Menu_Main->Bar();

        PromptSeen prompt;
        QTest::keyClick(bar, Qt::Key_C, Qt::AltModifier);
        // The menu may open only after some events have been handled, and the letter C must not be
        // sent before it is there.
        QVERIFY(QTest::qWaitFor([&] { return f.Menu(false)->isVisible(); }, 2000));
        // Set up before the key that chooses the entry, because that key leads into the real
        // prompt, which waits for its answer. The empty answer leaves the default shift in place,
        // as the expected text below shows.
        AnswerPrompt(&prompt, {}, false, true);
        QTest::keyClick(f.Menu(false), Qt::Key_C);
        QVERIFY(prompt.Shown);
        // The literal is split after \xDF because a hex escape takes every hex digit that follows,
        // and the "e" is one. The line feed typed above is expected as a carriage return and line
        // feed, and each umlaut as one byte.
        const QByteArray plain("Gr\xFC\xDF" "e an alle\r\nzz");
        const QByteArray coded = Caesar(plain, TF_Vexaro::Standard_Verschiebung);
        QCOMPARE(QByteArray::fromStdString(f.Form.M_Codetext->Text()), coded);
        QVERIFY(!f.Form.IsCodeGeaendert());

        BoxSeen discard;
        QTest::keyClick(bar, Qt::Key_E, Qt::AltModifier);
        QVERIFY(QTest::qWaitFor([&] { return f.Menu(true)->isVisible(); }, 2000));
        // Both answers must be ready before the entry is chosen, as the question and the prompt
        // follow each other within that one key press. Enter on the question has to mean yes, or
        // the plain pane would keep its small letters.
        AnswerBox(&discard, {}, Qt::Key_Return);
        AnswerPrompt(&prompt, {}, false, true);
        QTest::keyClick(f.Menu(true), Qt::Key_C);
        // Handlers note their troubles in this list instead of stopping the test, so it is checked
        // before the results.
        QCOMPARE(Failures(), QStringList());
        QCOMPARE(discard.Text, QStringLiteral("Änderungen verwerfen?"));
        QCOMPARE(QByteArray::fromStdString(f.Form.M_Klartext->Text()), plain.toUpper());
        QVERIFY(!f.Form.IsKlarGeaendert());
        QCOMPARE(QByteArray::fromStdString(f.Form.M_Codetext->Text()), coded);
    }

    // ---- The shift answer ----------------------------------------------------

    void shiftAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("value");
        // The answer itself, in quotes, names the row, which keeps blanks and tabs at its ends
        // visible in the test output.
        const auto ok = [](const char* answer, qint64 value) {
            QTest::addRow("'%s'", answer) << QString::fromLatin1(answer) << true << value;
        };
        // The zero only fills the column: shiftAnswers does not use the value of a refused answer.
        const auto bad = [](const char* answer) {
            QTest::addRow("'%s'", answer) << QString::fromLatin1(answer) << false << qint64(0);
        };
        // A leading blank is accepted, while the trailing one in "3 " and the leading tab further
        // down are refused.
        ok(" 12", 12);
        ok("+3", 3);
        ok("-0", 0);
        // "$", "0x" and "x", in either case, introduce a hexadecimal number: 1A is 16 + 10 = 26, a
        // full turn that leaves the letters in place, and 1b is 27, which acts like 1.
        ok("$1A", 26);
        ok("$1b", 27);
        ok("0x1a", 26);
        ok("0X2b", 43);
        ok("x1A", 26);
        ok("X1d", 29);
        // Eight hex digits fill all 32 bits and are read as a signed number, so this is -1 and
        // shifts like 25. "$100000000" needs a 33rd bit and is refused.
        ok("$FFFFFFFF", -1);
        // The ends of the signed 32-bit range still work as shifts: the largest value acts like 23
        // and the smallest like 2. One step beyond either end is refused below.
        ok("2147483647", 2147483647LL);
        ok("-2147483648", -2147483648LL);
        bad("2147483648");
        bad("-2147483649");
        bad("$100000000");
        bad("");
        bad(" ");
        bad("3 ");
        bad("\t3");
        bad("1e3");
        bad("0x");
        // A sign is accepted before a decimal number but not before a hexadecimal one.
        bad("-$1");
        bad("+-1");
    }

    void shiftAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(bool, valid);
        QFETCH(qint64, value);
        // Holds every letter of the alphabet, so a mistake in the wrap at any letter shows.
        const QByteArray plain("The quick brown fox jumps over the lazy dog");
        Fixture f;
        f.Load(Klar, plain);
        // A changed target pane brings up the discard question. The file gets a different text, so
        // that a write to either one can be told apart.
        f.Load(Code, "alt");
        WriteAll(f.File(Code), "vorher");

        State expected = f.Snap();
        // A refused answer needs a third reply, for the error box that follows the prompt.
        const QStringList shown = valid ? f.Run(false, 'c', {Answer::Button(mrYes), Answer::Prompt(answer)})
                                        : f.Run(false, 'c', {Answer::Button(mrYes), Answer::Prompt(answer),
                                                             Answer::ErrorOk()});
        QCOMPARE(shown.size(), valid ? 2 : 3);
        // Expected for refused answers too: the source file is written before the answer is looked
        // at. The target pane, its file and its flag change only for a valid one.
        expected.Tmp[Klar] = plain;
        if (valid) {
            expected.Pane[Code] = expected.Tmp[Code] = Caesar(plain, value);
            expected.Flag[Code] = false;
        } else {
            QCOMPARE(shown[2], ErrorBox(QStringLiteral("'%1' is not a valid integer value.").arg(answer)));
        }
        QCOMPARE(f.Snap(), expected);
    }

    // The stop box's title: the executable's name, its first character as it is.
    void errorTitleIsTheProgramName()
    {
        QCOMPARE(ErrorDisplay::Title(), QStringLiteral("test_ciphercommands"));
    }

    // ---- Opening a menu ------------------------------------------------------

    void openingMenuWritesSourceFile_data()
    {
        QTest::addColumn<bool>("decode");
        QTest::newRow("Codieren") << false;
        QTest::newRow("Decodieren") << true;
    }

    void openingMenuWritesSourceFile()
    {
        QFETCH(bool, decode);
        Fixture f;
        const int source = Source(decode);
        f.Load(source, "eins");  // its flag set, the target's clear: neither may move
        State expected = f.Snap();

        // Reads the file while the menu is still open, so the text found there was written by
        // opening it, not by closing it or choosing an entry.
        const auto openAndClose = [&] {
            QMenu* menu = f.Open(decode);
            const QByteArray written = ReadAll(f.File(source));
            QTest::keyClick(menu, Qt::Key_Escape);
            // Failures() is used because QVERIFY contains a plain return, which a lambda returning
            // a value does not allow. Waiting for the menu to vanish keeps the next opening from
            // meeting the old one.
            if (!QTest::qWaitFor([menu] { return !menu->isVisible(); }, 2000))
                Failures() << QStringLiteral("menu did not close");
            return written;
        };
        QCOMPARE(openAndClose(), QByteArray("eins"));
        // With the file gone, the second opening can pass only by really writing it again.
        QVERIFY(QFile::remove(f.File(source)));
        QCOMPARE(openAndClose(), QByteArray("eins"));  // written again, though nothing changed

        f.Load(source, "zwei\r\ndrei");
        QCOMPARE(openAndClose(), QByteArray("zwei\r\ndrei"));
        QCOMPARE(ShownKinds(), QStringList());
        expected.Pane[source] = expected.Tmp[source] = "zwei\r\ndrei";
        QCOMPARE(f.Snap(), expected);  // no flag moved, the target file was not touched
    }

    // ---- Ending a command early -----------------------------------------------

    void endsEarly_data()
    {
        QTest::addColumn<bool>("decode");
        QTest::addColumn<char>("key");
        QTest::addColumn<bool>("refused");  // No to the discard question; else the prompt is cancelled
        // Gives eight rows, such as "Decodieren/Cäsar: prompt cancelled". The first entry spells
        // out std::pair so that the element type can be deduced; the second entry is converted to
        // it.
        for (bool decode : {false, true})
            for (auto [name, key] : {std::pair{"Cäsar", 'c'}, {"Schlüsselwort", 's'}})
                for (bool refused : {true, false})
                    QTest::addRow("%s/%s: %s", decode ? "Decodieren" : "Codieren", name,
                                  refused ? "discard refused" : "prompt cancelled")
                        << decode << key << refused;
    }

    // No to the discard question ends the command before the prompt, and a
    // cancelled prompt ends it too: only the source file was written. (How
    // Esc and the close box answer the real dialogs: realPrompt, test_Window.)
    void endsEarly()
    {
        QFETCH(bool, decode);
        QFETCH(char, key);
        QFETCH(bool, refused);
        Fixture f;
        f.Load(Source(decode), "Quelle");
        f.Load(Target(decode), "Ziel");
        // Differs from the pane's text, so the final comparison would notice if the target file
        // were rewritten from the pane.
        WriteAll(f.File(Target(decode)), "vorher");
        State expected = f.Snap();

        // Only the dialogs that should appear get an answer. After a No the list must end there,
        // which the count below checks.
        const QStringList shown = refused ? f.Run(decode, key, {Answer::Button(mrNo)})
                                          : f.Run(decode, key, {Answer::Button(mrYes), Answer::PromptCancel()});
        QCOMPARE(shown.size(), refused ? 1 : 2);
        QCOMPARE(shown[0], DiscardQuestion());
        expected.Tmp[Source(decode)] = "Quelle";
        QCOMPARE(f.Snap(), expected);
    }

    // ---- What the source text holds --------------------------------------------

    void sourceText_data()
    {
        QTest::addColumn<bool>("decode");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QByteArray>("result");
        // Byte 0x1A ends the text for the routine, so nothing after "ab" is coded and the byte
        // itself does not reach the result. The literal is split because "c" would otherwise be
        // read as part of the hex escape.
        QTest::newRow("Ctrl-Z cuts") << false << QByteArray("ab\x1A" "cd\r\nef") << QByteArray("BC");
        QTest::newRow("Ctrl-Z first") << false << QByteArray("\x1A" "ab") << QByteArray();
        QTest::newRow("Ctrl-Z cuts, decoding") << true << QByteArray("bc\r\nd\x1A" "ef") << QByteArray("AB\r\nC");
        QTest::newRow("no final line break") << false << QByteArray("ab\r\ncd") << QByteArray("BC\r\nDE");
        QTest::newRow("final line break") << false << QByteArray("ab\r\n") << QByteArray("BC\r\n");
        QTest::newRow("no final line break, decoding") << true << QByteArray("bc\r\nde") << QByteArray("AB\r\nCD");
        // Only A to Z are shifted; umlauts, digits, signs and the empty line stay as they are, and
        // Z wraps round to A.
        QTest::newRow("other characters pass") << false << QByteArray("Gr\xFC\xDF" "e, 1!\r\n\r\nZ")
                                               << QByteArray("HS\xFC\xDF" "F, 1!\r\n\r\nA");
        QTest::newRow("empty") << false << QByteArray() << QByteArray();
        QTest::newRow("empty, decoding") << true << QByteArray() << QByteArray();
    }

    void sourceText()
    {
        QFETCH(bool, decode);
        QFETCH(QByteArray, source);
        QFETCH(QByteArray, result);
        Fixture f;
        f.Load(Source(decode), source);
        f.Load(Target(decode), "alt");
        // Makes sure that the pane took the bytes unchanged, including 0x1A, so that a shorter
        // result comes from the command and not from loading.
        QCOMPARE(QByteArray::fromStdString(f.Pane(Source(decode))->Text()), source);
        State expected = f.Snap();

        {
            // The limit is 1048576 bytes. The braces end it right after the command, before the
            // results are compared.
            const FileSizeLimit guard(1 << 20);  // a transform that misses its end fails instead of filling the disk
            f.Run(decode, 'c', {Answer::Button(mrYes), Answer::Prompt(QStringLiteral("1"))});
        }
        // The source file holds the whole text, also what stands after a Ctrl-Z; the cut shows
        // only in the result.
        expected.Tmp[Source(decode)] = source;
        expected.Pane[Target(decode)] = expected.Tmp[Target(decode)] = result;
        expected.Flag[Target(decode)] = false;
        QCOMPARE(f.Snap(), expected);
    }

    // ---- Failures ---------------------------------------------------------------

    // Writing the source file fails as the menu opens, and again when the
    // entry is chosen: the routine never runs on what the file held before.
    void sourceFileUnwritable_data()
    {
        QTest::addColumn<bool>("decode");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        QTest::newRow("Klar.tmp a folder") << false << "folder" << "Cannot create file Klar.tmp.";
        QTest::newRow("Code.tmp a folder") << true << "folder" << "Cannot create file Code.tmp.";
        QTest::newRow("Klar.tmp a symbolic link") << false << "link" << "Cannot create file Klar.tmp.";
        QTest::newRow("Code.tmp a symbolic link") << true << "link" << "Cannot create file Code.tmp.";
        // Here the file can be opened but not filled, hence another message than for a folder or a
        // link.
        QTest::newRow("file-size limit") << false << "limit" << "Stream write error.";
    }

    void sourceFileUnwritable()
    {
        QFETCH(bool, decode);
        QFETCH(QString, how);
        QFETCH(QString, message);
        Fixture f;
        const int source = Source(decode);
        const int target = Target(decode);
        f.Load(source, "abcdefgh");
        f.Load(target, "alt");
        WriteAll(f.File(target), "vorher");
        // An earlier text at the exchange file's name: behind a symbolic link
        // that our file layer refuses to follow, or in the file itself, which
        // the file-size limit keeps from taking the new text.
        const QString linked = f.Scratch.File(QStringLiteral("alt.txt"));
        // Written in every row, so the check at the end can read this file whichever obstacle was
        // chosen.
        WriteAll(linked, "Alter Text");
        if (how == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(f.File(source)));
        else if (how == QLatin1String("link"))
            QVERIFY(QFile::link(linked, f.File(source)));
        else
            WriteAll(f.File(source), "Alter Text");
        // Taken with the obstacle in place but before the limit, since that is the state which
        // must outlast both failures.
        const State before = f.Snap();
        std::optional<FileSizeLimit> limit;
        // Four bytes are fewer than the eight of "abcdefgh", so writing the source fails. The
        // limit starts only after the older texts have been written, as those are longer than four
        // bytes too.
        if (how == QLatin1String("limit"))
            limit.emplace(4);

        // Queued before opening, because the error box comes up while the menu is being opened.
        DialogScript::Queue(Answer::ErrorOk());
        QMenu* menu = f.Open(decode);  // the menu opens after the box
        QCOMPARE(Dialogs(), QStringList{ErrorBox(message)});

        // The second error comes after the question and the prompt, so three more answers are
        // needed. With the first box that makes the four dialogs counted below.
        DialogScript::Queue({Answer::Button(mrYes), Answer::Prompt(QStringLiteral("1")), Answer::ErrorOk()});
        ChooseByKey(menu, 'c');
        limit.reset();
        QCOMPARE(Dialogs().size(), 4);
        QCOMPARE(Dialogs()[3], ErrorBox(message));

        State expected = before;
        // What a broken write leaves is not fixed, so the file's present content is taken as
        // expected; the panes, the flags and the target file are still compared.
        if (how == QLatin1String("limit"))
            expected.Tmp[source] = ReadAll(f.File(source));  // what the failed writing left
        QCOMPARE(f.Snap(), expected);
        QCOMPARE(ReadAll(linked), QByteArray("Alter Text"));
    }

    // Writing failed as the menu opened and works again when the entry is
    // chosen: the result comes from the pane, not from the file's old text.
    void sourceFileWritableAgain()
    {
        Fixture f;
        f.Load(Klar, "Neuer Text");
        const QString linked = f.Scratch.File(QStringLiteral("alt.txt"));
        WriteAll(linked, "Alter Text");
        QVERIFY(QFile::link(linked, f.File(Klar)));

        DialogScript::Queue(Answer::ErrorOk());
        QMenu* menu = f.Open(false);
        QCOMPARE(ShownKinds(), QStringList{"error"});
        // Removes the link itself, not the file it points to, so that a plain file can take its
        // place.
        QVERIFY(QFile::remove(f.File(Klar)));
        // The old text is a trap: coding it would give "BMUFS UFYU", while the pane's text gives
        // "OFVFS UFYU".
        WriteAll(f.File(Klar), "Alter Text");

        DialogScript::Queue(Answer::Prompt(QStringLiteral("1")));
        ChooseByKey(menu, 'c');
        QCOMPARE(ShownKinds(), (QStringList{"error", "prompt"}));  // no second error
        QCOMPARE(ReadAll(f.File(Klar)), QByteArray("Neuer Text"));
        QCOMPARE(QByteArray::fromStdString(f.Form.M_Codetext->Text()), QByteArray("OFVFS UFYU"));
        QVERIFY(!f.Form.IsCodeGeaendert());
    }

    void refusedKeyword_data()
    {
        QTest::addColumn<bool>("decode");
        QTest::addColumn<char>("key");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("message");
        const QString lettersOnly = QStringLiteral("Das Schlüsselwort darf nur Buchstaben von A bis Z und Leerzeichen enthalten.");
        QTest::newRow("umlaut and digit") << false << 's' << "Kö1" << lettersOnly;
        QTest::newRow("sharp s") << false << 's' << "Straße" << lettersOnly;
        QTest::newRow("period") << false << 's' << "a.b" << lettersOnly;
        QTest::newRow("blank and digit") << false << 's' << "Zahl 7" << lettersOnly;
        QTest::newRow("Vigenère, hyphen") << false << 'i' << "Ge-heim" << lettersOnly;
        QTest::newRow("Vigenère decoding, umlaut") << true << 'i' << "Schlüssel" << lettersOnly;
        // Blanks pass the letter check but leave no letter to shift by, so Vigenère has a message
        // of its own. The empty keyword in roundTrip is fine for 's', which then keeps the
        // alphabet in order.
        QTest::newRow("Vigenère, blanks only") << false << 'i' << "  "
                                               << "Das Schlüsselwort muss mindestens einen Buchstaben enthalten.";
        QTest::newRow("Vertauschung decoding, digit") << true << 'v' << "Spalte 2" << lettersOnly;
        // The blanks do not count, so one letter is left. A single column would read out the text
        // in its old order.
        QTest::newRow("Vertauschung, one letter") << false << 'v' << " Q "
                                                  << "Das Schlüsselwort muss mindestens zwei Buchstaben enthalten.";
    }

    // Refused before any file is touched: the target file keeps its old text.
    void refusedKeyword()
    {
        QFETCH(bool, decode);
        QFETCH(char, key);
        QFETCH(QString, keyword);
        QFETCH(QString, message);
        Fixture f;
        f.Load(Source(decode), "Hallo");
        f.Load(Target(decode), "alt");
        WriteAll(f.File(Target(decode)), "vorher");
        State expected = f.Snap();

        const QStringList shown = f.Run(decode, key, {Answer::Button(mrYes), Answer::Prompt(keyword), Answer::ErrorOk()});
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[2], ErrorBox(message));
        // Opening the menu has already written the source, before the keyword was even asked for.
        expected.Tmp[Source(decode)] = "Hallo";
        QCOMPARE(f.Snap(), expected);
    }

    // A text coded elsewhere with such a keyword can still be decoded.
    void decodingTakesAnyKeyword()
    {
        Fixture f;
        f.Load(Code, "Kab X");
        // A single dialog means the prompt alone: the keyword that coding refuses raises no error
        // here, and the untouched plain pane raises no question.
        QCOMPARE(f.Run(true, 's', {Answer::Prompt(QStringLiteral("Kö1"))}).size(), 1);
        // Alphabet "KÖ1ABCDEFGHIJLMNOPQRSTUVWX".
        QCOMPARE(QByteArray::fromStdString(f.Form.M_Klartext->Text()), QByteArray("ADE Z"));
        // K is first in that alphabet and gives A, a and b are fourth and fifth and give D and E,
        // and X is last and gives Z.
        QVERIFY(!f.Form.IsKlarGeaendert());
    }

    void routineFails_data()
    {
        QTest::addColumn<bool>("decode");
        QTest::addColumn<char>("key");
        QTest::addColumn<QString>("answer");
        QTest::newRow("Codieren/Cäsar") << false << 'c' << "1";
        QTest::newRow("Decodieren/Cäsar") << true << 'c' << "1";
        QTest::newRow("Codieren/Schlüsselwort") << false << 's' << "Wort";
        QTest::newRow("Decodieren/Schlüsselwort") << true << 's' << "Wort";
    }

    // The routine cannot create its target: the target pane keeps its text and flag.
    void routineFails()
    {
        QFETCH(bool, decode);
        QFETCH(char, key);
        QFETCH(QString, answer);
        Fixture f;
        f.Load(Source(decode), "abc");
        f.Load(Target(decode), "alt");
        // A folder under the target's name keeps the routine from creating its file there. It is
        // made before the snapshot, so it belongs to the expected state.
        QVERIFY(QDir().mkdir(f.File(Target(decode))));
        State expected = f.Snap();

        const QStringList shown = f.Run(decode, key, {Answer::Button(mrYes), Answer::Prompt(answer), Answer::ErrorOk()});
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[2], ErrorBox(QStringLiteral("File access denied.")));
        expected.Tmp[Source(decode)] = "abc";
        QCOMPARE(f.Snap(), expected);
    }

    void targetIsNoPlainFile_data()
    {
        QTest::addColumn<bool>("decode");
        QTest::addColumn<bool>("fifo");  // else a second name of a user's file
        for (bool decode : {false, true})
            for (bool fifo : {true, false})
                QTest::addRow("%s at %s", fifo ? "FIFO" : "hard link", TmpName[Target(decode)]) << decode << fifo;
    }

    // A FIFO at the target neither blocks nor takes the result, and a user's
    // file is not written through a second name: the error shows, the target
    // pane keeps its text and flag.
    void targetIsNoPlainFile()
    {
        QFETCH(bool, decode);
        QFETCH(bool, fifo);
        Fixture f;
        f.Load(Source(decode), "abc");
        f.Load(Target(decode), "alt");
        const QString brief = f.Scratch.File(QStringLiteral("brief.kla"));
        WriteAll(brief, "Lieber Max");
        // The system calls below take the name as bytes. Keeping them in a named array keeps the
        // pointer valid through the later calls.
        const QByteArray target = QFile::encodeName(f.File(Target(decode)));
        if (fifo)
            QCOMPARE(::mkfifo(target.constData(), 0600), 0);
        else
            QCOMPARE(::link(QFile::encodeName(brief).constData(), target.constData()), 0);

        const QStringList shown =
            f.Run(decode, 'c', {Answer::Button(mrYes), Answer::Prompt(QStringLiteral("1")), Answer::ErrorOk()});
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[2], ErrorBox(QStringLiteral("File access denied.")));
        // Pane and flag are checked one by one instead of by snapshot. Opening a FIFO for reading
        // waits for a writer, so nothing here reads the target back.
        QCOMPARE(QByteArray::fromStdString(f.Pane(Target(decode))->Text()), QByteArray("alt"));
        QVERIFY(f.Flag(Target(decode)));
        QCOMPARE(ReadAll(brief), QByteArray("Lieber Max"));
        struct stat st {};
        // lstat looks at the entry itself. In the FIFO rows it must still be a FIFO, so the
        // command has not put a plain file in its place.
        QCOMPARE(::lstat(target.constData(), &st), 0);
        QCOMPARE(S_ISFIFO(st.st_mode), fifo);
    }

    // ---- Another window in the same folder -------------------------------------

    // Another Vexaro in this folder rewrote "Klar.tmp" after this window's menu
    // opened: the command writes its own text again and never codes the other's.
    void anotherWindowWroteTheSourceFile()
    {
        Fixture f;
        f.Load(Klar, "Unser Text");
        QMenu* menu = f.Open(false);
        QCOMPARE(ReadAll(f.File(Klar)), QByteArray("Unser Text"));
        // Comes after the menu has written its own text and before the entry is chosen, which is
        // the gap in which another window could get in.
        WriteAll(f.File(Klar), "Text des anderen Fensters");
        DialogScript::Queue(Answer::Prompt(QStringLiteral("1")));
        ChooseByKey(menu, 'c');
        QCOMPARE(DialogScript::Shown().size(), 1);
        // U, n, s, e, r move on by one to V, O, T, F, S. Had the other window's text been coded,
        // the result would start with "UFYU".
        QCOMPARE(QByteArray::fromStdString(f.Form.M_Codetext->Text()), QByteArray("VOTFS UFYU"));
        QCOMPARE(ReadAll(f.File(Klar)), QByteArray("Unser Text"));
    }

    void anotherWindowHoldsTheExchangeFiles_data()
    {
        QTest::addColumn<bool>("letsGo");
        QTest::newRow("lets go while we wait") << true;
        QTest::newRow("holds on") << false;
    }

    // While another Vexaro in this folder works with the exchange files, the
    // command waits for it; if it does not finish in time, the command ends
    // with a message and changes nothing.
    void anotherWindowHoldsTheExchangeFiles()
    {
        QFETCH(bool, letsGo);
        Fixture f;
        f.Load(Klar, "Unser Text");
        f.Load(Code, "alt");
        // Shortens the wait to a tenth of a second so that the row that runs into the time limit
        // ends quickly; the other row keeps the normal wait.
        if (!letsGo)
            f.Form.Austausch_Wartezeit = std::chrono::milliseconds(100);
        QMenu* menu = f.Open(false);
        // Taken after the menu has opened, so the source file written by opening it is already
        // part of the state that must stay the same.
        State expected = f.Snap();
        OtherLockHolder other;
        // Checked first, because without a lock held elsewhere the command would simply go
        // through.
        QVERIFY(other.Locked());
        if (letsGo)
            other.LetGo();
        // The question and the prompt are answered before the lock matters, so the busy message
        // comes third and only in the row where the lock is kept.
        DialogScript::Queue({Answer::Button(mrYes), Answer::Prompt(QStringLiteral("1"))});
        if (!letsGo)
            DialogScript::Queue(Answer::ErrorOk());
        ChooseByKey(menu, 'c');
        if (letsGo) {
            QCOMPARE(DialogScript::Shown().size(), 2);
            QCOMPARE(QByteArray::fromStdString(f.Form.M_Codetext->Text()), QByteArray("VOTFS UFYU"));
        } else {
            QCOMPARE(Dialogs().size(), 3);
            QCOMPARE(Dialogs()[2], ErrorBox(QString::fromUtf8(TAustauschSperre::BusyMessage)));
            QCOMPARE(f.Snap(), expected);
        }
    }
};

// Supplies main() with the Qt application and runs the private slots. The include after it brings
// in the meta-object code, which Q_OBJECT needs for a class declared in a .cpp file.
QTEST_MAIN(CipherCommandsTest)
#include "test_CipherCommands.moc"
