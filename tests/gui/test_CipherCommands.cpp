// The cipher commands of the menus "Codieren" and "Decodieren", driven through
// the real window, its real menus, prompts and message boxes.
#include "ErrorDisplay.h"
#include "GuiDriver.h"
#include "U_io.h"

#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QtTest>

#include <atomic>
#include <optional>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace GuiDriver;

namespace {

// Index of a side: the plain text (pane M_Klartext, flag Klar_geaendert,
// file Klar.tmp) or the coded text (M_Codetext, Code_geaendert, Code.tmp).
constexpr int Klar = 0;
constexpr int Code = 1;
const char* const TmpName[2] = {"Klar.tmp", "Code.tmp"};
int Source(bool decode) { return decode ? Code : Klar; }
int Target(bool decode) { return decode ? Klar : Code; }

QByteArray Shown(const QByteArray& bytes)
{
    QByteArray out;
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        out += (u >= 32 && u < 127 && c != '\\') ? QByteArray(1, c) : "\\x" + QByteArray::number(u, 16);
    }
    return out;
}

// Everything a cipher command may change.
struct State {
    QByteArray Pane[2];
    bool Flag[2] = {false, false};
    QByteArray Tmp[2];  // "<cannot read>" when missing or a folder

    bool operator==(const State&) const = default;
};

char* toString(const State& s)
{
    QByteArray text;
    for (int i : {Klar, Code})
        text += QByteArray(TmpName[i]).chopped(4) + ": pane \"" + Shown(s.Pane[i]) + "\" " +
            (s.Flag[i] ? "changed" : "unchanged") + ", file \"" + Shown(s.Tmp[i]) + "\"; ";
    return qstrdup(text.constData());
}

QString Describe(const BoxSeen& box)
{
    QStringList buttons = box.Buttons;
    buttons.sort();
    return QStringLiteral("%1 | %2 | icon %3 | %4").arg(box.Title, box.Text).arg(box.Icon).arg(buttons.join(u','));
}

QString ErrorBox(const QString& text)
{
    return Describe({true, ErrorDisplay::Title(), text, QMessageBox::Critical, {QStringLiteral("OK")}, {}});
}

QString DiscardQuestion()
{
    return Describe({true, QStringLiteral("Confirm"), QStringLiteral("Änderungen verwerfen?"), QMessageBox::Question,
                     {QStringLiteral("&Yes"), QStringLiteral("&No")}, {}});
}

// The Caesar shift of every letter, as a user would work it out on paper.
QByteArray Caesar(const QByteArray& text, std::int64_t shift)
{
    QByteArray out = text;
    const int by = int(((shift % 26) + 26) % 26);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
        if (c >= 'A' && c <= 'Z')
            c = char('A' + (c - 'A' + by) % 26);
    }
    return out;
}

// Lowers the process's file-size limit while it lives; a write beyond it
// then fails with EFBIG instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lowered = old_;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
};

// The window, shown, with a fresh current folder for the exchange files.
struct Fixture {
    ScratchFolder Scratch;
    TF_Vexaro Form;

    Fixture()
    {
        Form.show();
        if (!QTest::qWaitForWindowExposed(&Form))
            Failures() << QStringLiteral("window not exposed");
    }

    TMemo* Pane(int side) const { return side == Klar ? Form.M_Klartext : Form.M_Codetext; }
    bool Flag(int side) const { return side == Klar ? Form.IsKlarGeaendert() : Form.IsCodeGeaendert(); }
    QString File(int side) const { return Scratch.File(QString::fromLatin1(TmpName[side])); }

    // Puts a text into a pane as loading a file does (its flag is set when the text differs).
    void Load(int side, const QByteArray& bytes)
    {
        Pane(side)->LoadFromBytes(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    }

    State Snap() const
    {
        State s;
        for (int i : {Klar, Code}) {
            s.Pane[i] = QByteArray::fromStdString(Pane(i)->Text());
            s.Flag[i] = Flag(i);
            s.Tmp[i] = ReadAll(File(i));
        }
        return s;
    }

    QMenu* Menu(bool decode) const { return (decode ? Form.MI_Decodieren : Form.MI_Codieren)->DropDown(); }
    QMenu* Open(bool decode) const { return OpenMenu(Form.Menu_Main->Bar(), Menu(decode)); }

    // Opens the menu and chooses the entry by its access key; answers the
    // message boxes in turn with buttons (recorded into boxes) and the prompt
    // with answer, or cancels the prompt when there is no answer.
    PromptSeen Run(bool decode, char key, const std::optional<QString>& answer, std::vector<BoxSeen>* boxes,
                   const QStringList& buttons = {})
    {
        PromptSeen prompt;
        QMenu* menu = Open(decode);
        AnswerBoxes(boxes, buttons);
        AnswerPrompt(&prompt, answer.value_or(QString()), !answer.has_value());
        ChooseByKey(menu, key);
        return prompt;
    }
};

} // namespace

class CipherCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Failures().clear(); }
    // An answer still armed means that a dialog the test waited for never came.
    void cleanup() { QCOMPARE(CancelPendingAnswers(), 0); }

    // ---- Prompts -----------------------------------------------------------

    void prompts_data()
    {
        QTest::addColumn<bool>("decode");
        QTest::addColumn<char>("key");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("standard");
        QTest::addColumn<QString>("other");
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
    }

    void prompts()
    {
        QFETCH(bool, decode);
        QFETCH(char, key);
        QFETCH(QString, title);
        QFETCH(QString, label);
        QFETCH(QString, standard);
        QFETCH(QString, other);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9]$|^[A-Z][a-z]{13}$")).match(standard).hasMatch());

        Fixture f;
        f.Load(Source(decode), "abc");
        std::vector<BoxSeen> boxes;
        // The default is offered anew, also after another answer was given.
        const PromptSeen first = f.Run(decode, key, other, &boxes);
        const PromptSeen second = f.Run(decode, key, std::nullopt, &boxes);
        QCOMPARE(Failures(), QStringList());
        QVERIFY(boxes.empty());
        for (const PromptSeen& prompt : {first, second}) {
            QVERIFY(prompt.Shown);
            QCOMPARE(prompt.Title, title);
            QCOMPARE(prompt.Label, label);
            QCOMPARE(prompt.Default, standard);
            QVERIFY(prompt.DefaultSelected);
            QCOMPARE(prompt.MaxLength, 255);
        }
    }

    // ---- Encoding and decoding ----------------------------------------------

    void roundTrip_data()
    {
        QTest::addColumn<char>("key");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QByteArray>("coded");
        QTest::newRow("Cäsar 3") << 'c' << "3" << QByteArray("KDOOR ZHOW\r\nCZHLWH CHLOH");
        QTest::newRow("Cäsar -27") << 'c' << "-27" << QByteArray("GZKKN VDKS\r\nYVDHSD YDHKD");
        QTest::newRow("Geheimsprachen") << 's' << "Geheimsprachen" << QByteArray("RGBBJ WMBT\r\nZWMATM ZMABM");
        QTest::newRow("keyword with blank") << 's' << "Zebra Streifen" << QByteArray("IZDDJ VADP\r\nYVAFPA YAFDA");
        QTest::newRow("empty keyword") << 's' << "" << QByteArray("HALLO WELT\r\nZWEITE ZEILE");
    }

    void roundTrip()
    {
        QFETCH(char, key);
        QFETCH(QString, answer);
        QFETCH(QByteArray, coded);
        const QByteArray plain("Hallo Welt\r\nzweite Zeile");
        Fixture f;
        f.Load(Klar, plain);

        std::vector<BoxSeen> boxes;
        State expected = f.Snap();
        f.Run(false, key, answer, &boxes);
        QCOMPARE(Failures(), QStringList());
        QVERIFY(boxes.empty());  // the coded pane had not changed: no discard question
        expected.Pane[Code] = expected.Tmp[Code] = coded;
        expected.Tmp[Klar] = plain;
        QCOMPARE(f.Snap(), expected);

        // The plain text was changed by the user: decoding asks first.
        f.Run(true, key, answer, &boxes, {QStringLiteral("&Yes")});
        QCOMPARE(Failures(), QStringList());
        QCOMPARE(boxes.size(), std::size_t(1));
        QCOMPARE(Describe(boxes[0]), DiscardQuestion());
        expected.Pane[Klar] = expected.Tmp[Klar] = plain.toUpper();
        expected.Flag[Klar] = false;
        QCOMPARE(f.Snap(), expected);
    }

    // A new user, keyboard only: type, Alt+C, C, Enter; then Alt+E, C, Enter, Enter.
    void keyboardOnly()
    {
        Fixture f;
        f.Form.M_Klartext->setFocus();
        TypeText(f.Form.M_Klartext, QStringLiteral("Grüße an alle\nzz"));
        QMenuBar* bar = f.Form.Menu_Main->Bar();

        PromptSeen prompt;
        QTest::keyClick(bar, Qt::Key_C, Qt::AltModifier);
        QVERIFY(QTest::qWaitFor([&] { return f.Menu(false)->isVisible(); }, 2000));
        AnswerPrompt(&prompt, {}, false, true);
        QTest::keyClick(f.Menu(false), Qt::Key_C);
        QVERIFY(prompt.Shown);
        const QByteArray plain("Gr\xFC\xDF" "e an alle\r\nzz");
        const QByteArray coded = Caesar(plain, TF_Vexaro::Standard_Verschiebung);
        QCOMPARE(QByteArray::fromStdString(f.Form.M_Codetext->Text()), coded);
        QVERIFY(!f.Form.IsCodeGeaendert());

        BoxSeen discard;
        QTest::keyClick(bar, Qt::Key_E, Qt::AltModifier);
        QVERIFY(QTest::qWaitFor([&] { return f.Menu(true)->isVisible(); }, 2000));
        AnswerBox(&discard, {}, Qt::Key_Return);
        AnswerPrompt(&prompt, {}, false, true);
        QTest::keyClick(f.Menu(true), Qt::Key_C);
        QCOMPARE(Failures(), QStringList());
        QCOMPARE(Describe(discard), DiscardQuestion());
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
        const auto ok = [](const char* answer, qint64 value) {
            QTest::addRow("'%s'", answer) << QString::fromLatin1(answer) << true << value;
        };
        const auto bad = [](const char* answer) {
            QTest::addRow("'%s'", answer) << QString::fromLatin1(answer) << false << qint64(0);
        };
        ok(" 12", 12);
        ok("+3", 3);
        ok("-0", 0);
        ok("$1A", 26);
        ok("$1b", 27);
        ok("0x1a", 26);
        ok("0X2b", 43);
        ok("x1A", 26);
        ok("X1d", 29);
        ok("$FFFFFFFF", -1);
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
        bad("-$1");
        bad("+-1");
    }

    void shiftAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(bool, valid);
        QFETCH(qint64, value);
        const QByteArray plain("The quick brown fox jumps over the lazy dog");
        Fixture f;
        f.Load(Klar, plain);
        f.Load(Code, "alt");
        WriteAll(f.File(Code), "vorher");

        std::vector<BoxSeen> boxes;
        State expected = f.Snap();
        QStringList buttons{QStringLiteral("&Yes")};
        if (!valid)
            buttons << QStringLiteral("OK");
        f.Run(false, 'c', answer, &boxes, buttons);
        QCOMPARE(Failures(), QStringList());
        QCOMPARE(boxes.size(), std::size_t(buttons.size()));
        expected.Tmp[Klar] = plain;
        if (valid) {
            expected.Pane[Code] = expected.Tmp[Code] = Caesar(plain, value);
            expected.Flag[Code] = false;
        } else {
            QCOMPARE(Describe(boxes[1]), ErrorBox(QStringLiteral("'%1' is not a valid integer value.").arg(answer)));
        }
        QCOMPARE(f.Snap(), expected);
    }

    // The error boxes' title: the executable's name, its first character as it is.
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
        NoModalWatch watch;
        const int source = Source(decode);
        f.Load(source, "eins");  // its flag set, the target's clear: neither may move
        State expected = f.Snap();

        const auto openAndClose = [&] {
            QMenu* menu = f.Open(decode);
            const QByteArray written = ReadAll(f.File(source));
            QTest::keyClick(menu, Qt::Key_Escape);
            if (!QTest::qWaitFor([menu] { return !menu->isVisible(); }, 2000))
                Failures() << QStringLiteral("menu did not close");
            return written;
        };
        QCOMPARE(openAndClose(), QByteArray("eins"));
        QVERIFY(QFile::remove(f.File(source)));
        QCOMPARE(openAndClose(), QByteArray("eins"));  // written again, though nothing changed

        f.Load(source, "zwei\r\ndrei");
        QCOMPARE(openAndClose(), QByteArray("zwei\r\ndrei"));
        QCOMPARE(Failures(), QStringList());
        QCOMPARE(watch.Seen(), QStringList());
        expected.Pane[source] = expected.Tmp[source] = "zwei\r\ndrei";
        QCOMPARE(f.Snap(), expected);  // no flag moved, the target file was not touched
    }

    // ---- Ending a command early -----------------------------------------------

    void entries_data()
    {
        QTest::addColumn<bool>("decode");
        QTest::addColumn<char>("key");
        QTest::addColumn<QString>("answer");
        QTest::newRow("Codieren/Cäsar") << false << 'c' << "1";
        QTest::newRow("Decodieren/Cäsar") << true << 'c' << "1";
        QTest::newRow("Codieren/Schlüsselwort") << false << 's' << "Wort";
        QTest::newRow("Decodieren/Schlüsselwort") << true << 's' << "Wort";
    }

    void cancelPrompt_data() { entries_data(); }

    void cancelPrompt()
    {
        QFETCH(bool, decode);
        QFETCH(char, key);
        Fixture f;
        f.Load(Source(decode), "Quelle");
        f.Load(Target(decode), "Ziel");
        WriteAll(f.File(Target(decode)), "vorher");
        State expected = f.Snap();

        std::vector<BoxSeen> boxes;
        const PromptSeen prompt = f.Run(decode, key, std::nullopt, &boxes, {QStringLiteral("&Yes")});
        QCOMPARE(Failures(), QStringList());
        QVERIFY(prompt.Shown);
        QCOMPARE(boxes.size(), std::size_t(1));
        expected.Tmp[Source(decode)] = "Quelle";
        QCOMPARE(f.Snap(), expected);
    }

    void discardRefused_data()
    {
        QTest::addColumn<bool>("decode");
        QTest::addColumn<char>("key");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("keyAnswer");
        QTest::newRow("Codieren/Cäsar No") << false << 'c' << "&No" << 0;
        QTest::newRow("Decodieren/Cäsar No") << true << 'c' << "&No" << 0;
        QTest::newRow("Codieren/Schlüsselwort No") << false << 's' << "&No" << 0;
        QTest::newRow("Decodieren/Schlüsselwort No") << true << 's' << "&No" << 0;
        QTest::newRow("Codieren/Cäsar Esc") << false << 'c' << "" << int(Qt::Key_Escape);
        QTest::newRow("Decodieren/Schlüsselwort Esc") << true << 's' << "" << int(Qt::Key_Escape);
    }

    void discardRefused()
    {
        QFETCH(bool, decode);
        QFETCH(char, key);
        QFETCH(QString, button);
        QFETCH(int, keyAnswer);
        Fixture f;
        f.Load(Source(decode), "Quelle");
        f.Load(Target(decode), "Ziel");
        WriteAll(f.File(Target(decode)), "vorher");
        State expected = f.Snap();

        const ForbidModal noPrompt(ForbidModal::OfType<QInputDialog>(), QStringLiteral("prompt"));
        BoxSeen discard;
        QMenu* menu = f.Open(decode);
        AnswerBox(&discard, button, keyAnswer);
        ChooseByKey(menu, key);
        QCOMPARE(Failures(), QStringList());
        QCOMPARE(Describe(discard), DiscardQuestion());
        expected.Tmp[Source(decode)] = "Quelle";
        QCOMPARE(f.Snap(), expected);
    }

    // ---- What the source text holds --------------------------------------------

    void sourceText_data()
    {
        QTest::addColumn<bool>("decode");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QByteArray>("result");
        QTest::newRow("Ctrl-Z cuts") << false << QByteArray("ab\x1A" "cd\r\nef") << QByteArray("BC");
        QTest::newRow("Ctrl-Z first") << false << QByteArray("\x1A" "ab") << QByteArray();
        QTest::newRow("Ctrl-Z cuts, decoding") << true << QByteArray("bc\r\nd\x1A" "ef") << QByteArray("AB\r\nC");
        QTest::newRow("no final line break") << false << QByteArray("ab\r\ncd") << QByteArray("BC\r\nDE");
        QTest::newRow("final line break") << false << QByteArray("ab\r\n") << QByteArray("BC\r\n");
        QTest::newRow("no final line break, decoding") << true << QByteArray("bc\r\nde") << QByteArray("AB\r\nCD");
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
        QCOMPARE(QByteArray::fromStdString(f.Pane(Source(decode))->Text()), source);
        State expected = f.Snap();

        std::vector<BoxSeen> boxes;
        {
            const FileSizeLimit guard(1 << 20);  // a transform that misses its end fails instead of filling the disk
            f.Run(decode, 'c', QStringLiteral("1"), &boxes, {QStringLiteral("&Yes")});
        }
        QCOMPARE(Failures(), QStringList());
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
        WriteAll(linked, "Alter Text");
        if (how == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(f.File(source)));
        else if (how == QLatin1String("link"))
            QVERIFY(QFile::link(linked, f.File(source)));
        else
            WriteAll(f.File(source), "Alter Text");
        const State before = f.Snap();
        std::optional<FileSizeLimit> limit;
        if (how == QLatin1String("limit"))
            limit.emplace(4);

        std::vector<BoxSeen> opening;
        AnswerBoxes(&opening, {QStringLiteral("OK")});
        QMenu* menu = f.Open(decode);
        QCOMPARE(Failures(), QStringList());  // the menu opens after the box
        QCOMPARE(opening.size(), std::size_t(1));
        QCOMPARE(Describe(opening[0]), ErrorBox(message));

        std::vector<BoxSeen> boxes;
        AnswerBoxes(&boxes, {QStringLiteral("&Yes"), QStringLiteral("OK")});
        PromptSeen prompt;
        AnswerPrompt(&prompt, QStringLiteral("1"));
        ChooseByKey(menu, 'c');
        limit.reset();
        QCOMPARE(Failures(), QStringList());
        QCOMPARE(boxes.size(), std::size_t(2));
        QCOMPARE(Describe(boxes[1]), ErrorBox(message));

        State expected = before;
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

        std::vector<BoxSeen> boxes;
        AnswerBoxes(&boxes, {QStringLiteral("OK")});
        QMenu* menu = f.Open(false);
        QCOMPARE(boxes.size(), std::size_t(1));
        QVERIFY(QFile::remove(f.File(Klar)));
        WriteAll(f.File(Klar), "Alter Text");

        const ForbidModal noMoreBoxes(ForbidModal::OfType<QMessageBox>(), QStringLiteral("message box"));
        PromptSeen prompt;
        AnswerPrompt(&prompt, QStringLiteral("1"));
        ChooseByKey(menu, 'c');
        QCOMPARE(Failures(), QStringList());
        QCOMPARE(boxes.size(), std::size_t(1));
        QCOMPARE(ReadAll(f.File(Klar)), QByteArray("Neuer Text"));
        QCOMPARE(QByteArray::fromStdString(f.Form.M_Codetext->Text()), QByteArray("OFVFS UFYU"));
        QVERIFY(!f.Form.IsCodeGeaendert());
    }

    void refusedKeyword_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::newRow("umlaut and digit") << QStringLiteral("Kö1");
        QTest::newRow("sharp s") << QStringLiteral("Straße");
        QTest::newRow("period") << QStringLiteral("a.b");
        QTest::newRow("blank and digit") << QStringLiteral("Zahl 7");
    }

    void refusedKeyword()
    {
        QFETCH(QString, keyword);
        Fixture f;
        f.Load(Klar, "Hallo");
        f.Load(Code, "alt");
        WriteAll(f.File(Code), "vorher");
        State expected = f.Snap();

        std::vector<BoxSeen> boxes;
        f.Run(false, 's', keyword, &boxes, {QStringLiteral("&Yes"), QStringLiteral("OK")});
        QCOMPARE(Failures(), QStringList());
        QCOMPARE(boxes.size(), std::size_t(2));
        QCOMPARE(Describe(boxes[1]),
                 ErrorBox(QStringLiteral("Das Schlüsselwort darf nur Buchstaben von A bis Z und Leerzeichen enthalten.")));
        expected.Tmp[Klar] = "Hallo";
        QCOMPARE(f.Snap(), expected);
    }

    // A text coded elsewhere with such a keyword can still be decoded.
    void decodingTakesAnyKeyword()
    {
        Fixture f;
        f.Load(Code, "Kab X");
        std::vector<BoxSeen> boxes;
        f.Run(true, 's', QStringLiteral("Kö1"), &boxes);
        QCOMPARE(Failures(), QStringList());
        QVERIFY(boxes.empty());
        // Alphabet "KÖ1ABCDEFGHIJLMNOPQRSTUVWX".
        QCOMPARE(QByteArray::fromStdString(f.Form.M_Klartext->Text()), QByteArray("ADE Z"));
        QVERIFY(!f.Form.IsKlarGeaendert());
    }

    void routineFails_data() { entries_data(); }

    // The routine cannot create its target: the target pane keeps its text and flag.
    void routineFails()
    {
        QFETCH(bool, decode);
        QFETCH(char, key);
        QFETCH(QString, answer);
        Fixture f;
        f.Load(Source(decode), "abc");
        f.Load(Target(decode), "alt");
        QVERIFY(QDir().mkdir(f.File(Target(decode))));
        State expected = f.Snap();

        std::vector<BoxSeen> boxes;
        f.Run(decode, key, answer, &boxes, {QStringLiteral("&Yes"), QStringLiteral("OK")});
        QCOMPARE(Failures(), QStringList());
        QCOMPARE(boxes.size(), std::size_t(2));
        QCOMPARE(Describe(boxes[1]), ErrorBox(QStringLiteral("File access denied.")));
        expected.Tmp[Source(decode)] = "abc";
        QCOMPARE(f.Snap(), expected);
    }

    // The routine writes its result, but the result file is gone (a folder in
    // its place) when the pane is to be loaded from it. Code.tmp is a pipe
    // whose reader swaps it for a folder before it takes the result; the
    // result is larger than a pipe holds, so the routine cannot finish before.
    void resultCannotBeLoaded()
    {
        Fixture f;
        QByteArray plain;
        for (int i = 0; i < 4096; ++i)
            plain += "Ein recht langer Text, der nicht in eine Pipe passt.\r\n";
        f.Load(Klar, plain);
        f.Load(Code, "alt");
        State expected = f.Snap();

        const QByteArray pipe = QFile::encodeName(f.File(Code));
        const QByteArray moved = pipe + ".pipe";
        QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
        std::atomic<qint64> taken{-1};
        std::thread reader([&] {
            const int fd = ::open(pipe.constData(), O_RDONLY);  // until the routine opens it for writing
            if (fd < 0)
                return;
            ::rename(pipe.constData(), moved.constData());
            ::mkdir(pipe.constData(), 0700);
            qint64 total = 0;
            char block[4096];
            for (ssize_t n; (n = ::read(fd, block, sizeof block)) > 0;)
                total += n;
            ::close(fd);
            taken = total;
        });

        std::vector<BoxSeen> boxes;
        f.Run(false, 'c', QStringLiteral("1"), &boxes, {QStringLiteral("&Yes"), QStringLiteral("OK")});
        if (taken < 0) {  // the routine never opened the pipe: let the reader go
            const int fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
        reader.join();
        QCOMPARE(Failures(), QStringList());
        QCOMPARE(taken.load(), qint64(plain.size()));
        QCOMPARE(boxes.size(), std::size_t(2));
        QCOMPARE(Describe(boxes[1]), ErrorBox(QStringLiteral("Cannot open file Code.tmp.")));
        expected.Tmp[Klar] = plain;
        QCOMPARE(f.Snap(), expected);
    }

    // ---- Entries without a command ------------------------------------------------

    void entriesWithoutCommand_data()
    {
        QTest::addColumn<bool>("decode");
        QTest::addColumn<char>("key");
        for (bool decode : {false, true})
            for (auto [name, key] : {std::pair{"Vertauschung", 'v'}, {"Vigenère", 'i'}, {"One Time Pad", 'o'}})
                QTest::addRow("%s/%s", decode ? "Decodieren" : "Codieren", name) << decode << key;
    }

    void entriesWithoutCommand()
    {
        QFETCH(bool, decode);
        QFETCH(char, key);
        Fixture f;
        f.Load(Source(decode), "Quelle");
        f.Load(Target(decode), "Ziel");
        WriteAll(f.File(Target(decode)), "vorher");
        State expected = f.Snap();

        NoModalWatch watch;
        QMenu* menu = f.Open(decode);
        ChooseByKey(menu, key);
        QVERIFY(QTest::qWaitFor([menu] { return !menu->isVisible(); }, 2000));
        QTest::qWait(50);
        QCOMPARE(Failures(), QStringList());
        QCOMPARE(watch.Seen(), QStringList());
        expected.Tmp[Source(decode)] = "Quelle";
        QCOMPARE(f.Snap(), expected);
    }
};

QTEST_MAIN(CipherCommandsTest)
#include "test_CipherCommands.moc"
