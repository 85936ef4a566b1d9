// "One Time Pad" in the menus "Codieren" and "Decodieren", driven through the
// real window and its real menus. The pad dialogs are scripted; what only the
// real dialogs show is tested against them, keyboard only.
#include "GuiDriver.h"
#include "GuiTestBase.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QtTest>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace GuiDriver;

namespace {

using Fixture = CipherWindow;

constexpr char Key = 'o';  // the entry's access key in both menus
const QString PadPattern = QStringLiteral("*.otp");
const QString PadFilter = QStringLiteral("One-Time-Pad|*.otp|(Alle Dateien)|*.*");

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The letters A..Z of a text, upper-cased; everything else left out.
QByteArray Letters(const QByteArray& text)
{
    QByteArray letters;
    for (char c : text)
        if (IsLetter(c))
            letters += char(c & ~0x20);
    return letters;
}

// The text with its i-th letter moved forward (back) by the i-th pad letter
// (A=0 ... Z=25) within A..Z, as a user would work it out on paper.
QByteArray Moved(const QByteArray& text, const QByteArray& padLetters, bool back)
{
    QByteArray out;
    qsizetype i = 0;
    for (char c : text) {
        if (IsLetter(c)) {
            const int by = padLetters.at(i++) - 'A';
            c = char('A' + ((c & ~0x20) - 'A' + (back ? 26 - by : by)) % 26);
        }
        out += c;
    }
    return out;
}

// How a pad file lays out its letters: groups of five, ten groups a line,
// CR LF between the lines.
QByteArray PadLayout(const QByteArray& letters)
{
    QByteArray file;
    for (qsizetype i = 0; i < letters.size(); ++i) {
        if (i > 0)
            file += i % 50 == 0 ? "\r\n" : i % 5 == 0 ? " " : "";
        file += letters[i];
    }
    return file;
}

unsigned Mode(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

// A dialog as the script saw it; a file dialog with its filter and default extension.
QString Described(const TDialogShown& shown)
{
    QString text = DialogScript::Describe(shown);
    if (shown.Kind == TDialogKind::OpenFile || shown.Kind == TDialogKind::SaveFile)
        text += QStringLiteral(", types \"%1\" from %2, extension \"%3\"")
                    .arg(shown.Filter, QString::number(shown.FilterIndex), shown.DefaultExt);
    return text;
}

// The pad dialog of the menu, offering that name in that folder.
QString PadDialog(bool decode, const QString& folder, const QString& offered = PadPattern)
{
    TDialogShown dialog;
    dialog.Kind = decode ? TDialogKind::OpenFile : TDialogKind::SaveFile;
    dialog.Name = decode ? QStringLiteral("OD_OneTimePad") : QStringLiteral("SD_OneTimePad");
    dialog.Title = decode ? QStringLiteral("One-Time-Pad öffnen") : QStringLiteral("One-Time-Pad speichern");
    dialog.Value = offered;
    dialog.Folder = folder;
    dialog.Filter = PadFilter;
    dialog.FilterIndex = 1;
    dialog.DefaultExt = QStringLiteral("otp");
    return Described(dialog);
}

// Chooses "One Time Pad" in the menu with the answers queued; returns the dialogs it showed.
QStringList RunPad(Fixture& f, bool decode, const QList<TScriptedAnswer>& answers)
{
    const qsizetype before = DialogScript::Shown().size();
    for (const TScriptedAnswer& answer : answers)
        DialogScript::Queue(answer);
    f.Run(decode, Key, {});
    QStringList shown;
    for (const TDialogShown& dialog : DialogScript::Shown().mid(before))
        shown << Described(dialog);
    return shown;
}

TScriptedAnswer PadAnswer(bool decode, const QString& name)
{
    return decode ? Answer::Open(name) : Answer::Save(name);
}

const QString ExchangeRefusal =
    QStringLiteral("Der One-Time-Pad kann nicht in Klar.tmp oder Code.tmp stehen: das sind die Austauschdateien.");

} // namespace

class OneTimePadCommandsTest : public GuiTestBase {
    Q_OBJECT
private slots:
    // ---- Encoding and decoding ---------------------------------------------------

    void encodeThenDecode_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<bool>("codeChanged");  // the coded pane holds a changed text: the discard question
        QTest::newRow("one line, coded pane unchanged") << QByteArray("Hallo, Welt!") << false;
        // 51 letters: a second line of the pad with a single letter.
        QTest::newRow("lines and umlauts, coded pane changed")
            << QByteArray("Gr\xFC\xDF" "e aus K\xF6ln,\r\nthe quick brown fox jumps over the lazy dog.\r\nEnde gut")
            << true;
        QTest::newRow("no letters: an empty pad") << QByteArray("12 \xC4\xD6\xDC!\r\n") << true;
    }

    // The pad is saved, the coded text is the text moved by its letters, and
    // the pad brings the text back (in upper case).
    void encodeThenDecode()
    {
        QFETCH(QByteArray, plain);
        QFETCH(bool, codeChanged);
        Fixture f;
        f.Load(Klar, plain);
        if (codeChanged)
            f.Load(Code, "alt");
        State expected = f.Snap();

        QStringList dialogs{PadDialog(false, f.Dir())};
        QList<TScriptedAnswer> answers{Answer::Save(QStringLiteral("brief.otp"))};
        if (codeChanged) {
            dialogs.prepend(DiscardQuestion());
            answers.prepend(Answer::Button(mrYes));
        }
        QCOMPARE(RunPad(f, false, answers), dialogs);
        const QString padFile = f.File(QStringLiteral("brief.otp"));
        const QByteArray pad = ReadAll(padFile);
        const QByteArray padLetters = Letters(pad);
        QCOMPARE(padLetters.size(), Letters(plain).size());
        QCOMPARE(pad, PadLayout(padLetters));
        QCOMPARE(Mode(padFile), 0600u);
        expected.Tmp[Klar] = plain;
        expected.Pane[Code] = expected.Tmp[Code] = Moved(plain, padLetters, false);
        expected.Flag[Code] = false;
        QCOMPARE(f.Snap(), expected);

        // The plain pane still holds the user's changed text: decoding asks first.
        QCOMPARE(RunPad(f, true, {Answer::Button(mrYes), Answer::Open(QStringLiteral("brief.otp"))}),
                 QStringList({DiscardQuestion(), PadDialog(true, f.Dir())}));
        expected.Pane[Klar] = expected.Tmp[Klar] = plain.toUpper();
        expected.Flag[Klar] = false;
        QCOMPARE(f.Snap(), expected);
        QCOMPARE(ReadAll(padFile), pad);
    }

    // Each encoding draws a new pad. The save dialog offers the folder of the
    // last pad, but never its name: "*.otp" every time.
    void eachEncodingDrawsANewPad()
    {
        Fixture f;
        const QString folder = f.File(QStringLiteral("Blöcke"));
        QVERIFY(QDir().mkdir(folder));
        const QByteArray plain("Wir treffen uns um Mitternacht am alten Turm");
        f.Load(Klar, plain);

        QCOMPARE(RunPad(f, false, {Answer::Save(QStringLiteral("Blöcke/erster.otp"))}),
                 QStringList{PadDialog(false, f.Dir())});
        const QByteArray first = ReadAll(folder + QStringLiteral("/erster.otp"));
        const QByteArray firstCoded = QByteArray::fromStdString(f.Form.M_Codetext->Text());

        QCOMPARE(RunPad(f, false, {Answer::Save(QStringLiteral("zweiter.otp"))}),
                 QStringList{PadDialog(false, folder, folder + QLatin1Char('/') + PadPattern)});
        const QByteArray second = ReadAll(folder + QStringLiteral("/zweiter.otp"));
        const QByteArray secondCoded = QByteArray::fromStdString(f.Form.M_Codetext->Text());

        QCOMPARE(Letters(first).size(), Letters(plain).size());
        QCOMPARE(Letters(second).size(), Letters(plain).size());
        QVERIFY(first != second);
        QCOMPARE(firstCoded, Moved(plain, Letters(first), false));
        QCOMPARE(secondCoded, Moved(plain, Letters(second), false));
        QVERIFY(firstCoded != secondCoded);
        QCOMPARE(Canonical(QDir::currentPath()), f.Dir());
    }

    // A pad in another folder: the current directory stays, and the command
    // works with the exchange files there, not with those in the pad's folder.
    void padInAnotherFolder()
    {
        Fixture f;
        const QString folder = f.File(QStringLiteral("Schlüssel"));
        QVERIFY(QDir().mkdir(folder));
        const QString stalePlain = folder + QStringLiteral("/Klar.tmp");
        const QString staleCoded = folder + QStringLiteral("/Code.tmp");
        WriteAll(stalePlain, "alter Klartext");
        WriteAll(staleCoded, "ALTER CODETEXT");
        const QByteArray plain("Treffen um Mitternacht");
        f.Load(Klar, plain);
        const QString pad = folder + QStringLiteral("/treffen.otp");  // as a dialog hands it back: absolute

        QCOMPARE(RunPad(f, false, {Answer::Save(pad)}).size(), 1);
        QCOMPARE(Canonical(QDir::currentPath()), f.Dir());
        const QByteArray padLetters = Letters(ReadAll(pad));
        QCOMPARE(padLetters.size(), Letters(plain).size());
        const QByteArray coded = Moved(plain, padLetters, false);
        QCOMPARE(ReadAll(f.File(Klar)), plain);
        QCOMPARE(ReadAll(f.File(Code)), coded);
        QCOMPARE(QByteArray::fromStdString(f.Form.M_Codetext->Text()), coded);

        QCOMPARE(RunPad(f, true, {Answer::Button(mrYes), Answer::Open(pad)}).size(), 2);
        QCOMPARE(Canonical(QDir::currentPath()), f.Dir());
        QCOMPARE(ReadAll(f.File(Klar)), plain.toUpper());
        QCOMPARE(QByteArray::fromStdString(f.Form.M_Klartext->Text()), plain.toUpper());

        QCOMPARE(Entries(folder), QStringList({"Code.tmp", "Klar.tmp", "treffen.otp"}));
        QCOMPARE(ReadAll(stalePlain), QByteArray("alter Klartext"));
        QCOMPARE(ReadAll(staleCoded), QByteArray("ALTER CODETEXT"));
    }

    // ---- Ending early ----------------------------------------------------------------

    void endsEarly_data()
    {
        QTest::addColumn<bool>("decode");
        QTest::addColumn<bool>("refused");  // No to the discard question; else the pad dialog is cancelled
        for (bool decode : {false, true})
            for (bool refused : {true, false})
                QTest::addRow("%s: %s", decode ? "Decodieren" : "Codieren",
                              refused ? "discard refused" : decode ? "open dialog cancelled" : "save dialog cancelled")
                    << decode << refused;
    }

    // Nothing changes but the source file that the menu's opening wrote; no pad appears.
    void endsEarly()
    {
        QFETCH(bool, decode);
        QFETCH(bool, refused);
        Fixture f;
        f.Load(Source(decode), "Quelle");
        f.Load(Target(decode), "Ziel");
        WriteAll(f.File(Target(decode)), "vorher");
        State expected = f.Snap();

        const QStringList shown =
            refused ? RunPad(f, decode, {Answer::Button(mrNo)})
                    : RunPad(f, decode, {Answer::Button(mrYes),
                                         decode ? Answer::OpenCancel() : Answer::SaveCancel()});
        QCOMPARE(shown, refused ? QStringList{DiscardQuestion()}
                                : QStringList({DiscardQuestion(), PadDialog(decode, f.Dir())}));
        expected.Tmp[Source(decode)] = "Quelle";
        QCOMPARE(f.Snap(), expected);
        QCOMPARE(Entries(f.Dir()), QStringList({"Code.tmp", "Klar.tmp"}));
    }

    // ---- The pad ----------------------------------------------------------------------

    void decodingPads_data()
    {
        QTest::addColumn<QByteArray>("coded");
        QTest::addColumn<QByteArray>("pad");  // "<none>": no file at the pad's name
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QString>("error");
        QTest::newRow("classic example") << QByteArray("EQNVZ") << QByteArray("XMCKL") << QByteArray("HELLO") << "";
        QTest::newRow("pad typed by hand") << QByteArray("eq nv\r\nz!") << QByteArray("xmc kl\r\n")
                                           << QByteArray("HE LL\r\nO!") << "";
        QTest::newRow("longer pad: its first letters") << QByteArray("EQNVZ") << QByteArray("XMCKL QWERT")
                                                       << QByteArray("HELLO") << "";
        QTest::newRow("no letters, empty pad") << QByteArray("12!") << QByteArray() << QByteArray("12!") << "";
        QTest::newRow("too short") << QByteArray("Hallo") << QByteArray("ab c") << QByteArray()
                                   << "Der One-Time-Pad ist zu kurz: er hat 3 Buchstaben, der Text 5.";
        QTest::newRow("empty pad") << QByteArray("a") << QByteArray() << QByteArray()
                                   << "Der One-Time-Pad ist zu kurz: er hat 0 Buchstaben, der Text 1.";
        QTest::newRow("no such pad") << QByteArray("a") << QByteArray("<none>") << QByteArray()
                                     << "File not found.";
    }

    // A pad that cannot decode the text is refused before "Klar.tmp" is
    // written; the real stop box shows why.
    void decodingPads()
    {
        QFETCH(QByteArray, coded);
        QFETCH(QByteArray, pad);
        QFETCH(QByteArray, plain);
        QFETCH(QString, error);
        UseRealDialogs({TDialogKind::Error});
        Fixture f;
        f.Load(Code, coded);
        f.Load(Klar, "alt");
        WriteAll(f.File(Klar), "vorher");
        if (pad != "<none>")
            WriteAll(f.File(QStringLiteral("pad.otp")), pad);
        State expected = f.Snap();

        BoxSeen box;
        if (!error.isEmpty())
            AnswerBox(&box, QStringLiteral("OK"));
        QCOMPARE(RunPad(f, true, {Answer::Button(mrYes), Answer::Open(QStringLiteral("pad.otp"))}).size(), 2);
        expected.Tmp[Code] = coded;
        if (error.isEmpty()) {
            expected.Pane[Klar] = expected.Tmp[Klar] = plain;
            expected.Flag[Klar] = false;
        } else {
            QVERIFY(box.Shown);
            QCOMPARE(box.Text, error);
            QCOMPARE(box.Icon, int(QMessageBox::Critical));
            QCOMPARE(box.Buttons, QStringList{"OK"});
        }
        QCOMPARE(f.Snap(), expected);
    }

    void padCannotBeWritten_data()
    {
        QTest::addColumn<QString>("atName");  // "folder", "FIFO", or an earlier pad and a file-size limit
        QTest::addColumn<QString>("error");
        QTest::newRow("a folder at its name") << "folder" << "File access denied.";
        QTest::newRow("a FIFO at its name") << "FIFO" << "File access denied.";
        QTest::newRow("file-size limit, an earlier pad at its name") << "pad" << "Disk full.";
    }

    // The error shows; the coded pane and "Code.tmp" stay as they were, and
    // no half pad is left, nor a temporary file. A FIFO stays a FIFO (as would a
    // device such as /dev/null).
    void padCannotBeWritten()
    {
        QFETCH(QString, atName);
        QFETCH(QString, error);
        const bool folderAtName = atName == QLatin1String("folder");
        const bool fifoAtName = atName == QLatin1String("FIFO");
        Fixture f;
        const QByteArray plain = QByteArray("abcdefghij").repeated(6);  // its pad file is 72 bytes
        f.Load(Klar, plain);
        f.Load(Code, "alt");
        WriteAll(f.File(Code), "vorher");
        const QString pad = f.File(QStringLiteral("pad.otp"));
        if (folderAtName)
            QVERIFY(QDir().mkdir(pad));
        else if (fifoAtName)
            QCOMPARE(::mkfifo(QFile::encodeName(pad).constData(), 0600), 0);
        else
            WriteAll(pad, "ALTER BLOCK");
        State expected = f.Snap();

        QStringList shown;
        {
            std::optional<FileSizeLimit> limit;
            if (!folderAtName && !fifoAtName)
                limit.emplace(64);  // room for "Klar.tmp", not for the pad
            shown = RunPad(f, false,
                           {Answer::Button(mrYes), Answer::Save(QStringLiteral("pad.otp")), Answer::ErrorOk()});
        }
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[2], ErrorBox(error));
        expected.Tmp[Klar] = plain;
        QCOMPARE(f.Snap(), expected);
        QCOMPARE(Entries(f.Dir()), QStringList({"Code.tmp", "Klar.tmp", "pad.otp"}));
        struct stat st {};
        if (folderAtName)
            QCOMPARE(Entries(pad), QStringList());
        else if (fifoAtName)
            QVERIFY(::lstat(QFile::encodeName(pad).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
        else
            QCOMPARE(ReadAll(pad), QByteArray("ALTER BLOCK"));
    }

    void padNamedLikeExchangeFile_data()
    {
        QTest::addColumn<bool>("decode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("link");  // made a link to this exchange file first
        QTest::addColumn<bool>("hardLink"); // a second name of it; else a symbolic link
        QTest::addColumn<bool>("refused");
        for (bool decode : {false, true})
            for (const char* name : TmpName)
                QTest::addRow("%s: %s", decode ? "Decodieren" : "Codieren", name)
                    << decode << QString::fromLatin1(name) << "" << false << true;
        QTest::newRow("Decodieren: a link to Code.tmp") << true << "link.otp" << "Code.tmp" << false << true;
        QTest::newRow("Codieren: a link to Code.tmp") << false << "link.otp" << "Code.tmp" << false << true;
        QTest::newRow("Codieren: a second name of Code.tmp") << false << "zweit.otp" << "Code.tmp" << true << true;
        QTest::newRow("Decodieren: a second name of Klar.tmp") << true << "zweit.otp" << "Klar.tmp" << true << true;
        QTest::newRow("Codieren: Klar.tmp in another folder") << false << "sub/Klar.tmp" << "" << false << false;
    }

    // The coded text would overwrite the pad it needs, or the pad would be
    // read as its own text: refused before anything is written. The files
    // count, not their names.
    void padNamedLikeExchangeFile()
    {
        QFETCH(bool, decode);
        QFETCH(QString, name);
        QFETCH(QString, link);
        QFETCH(bool, hardLink);
        QFETCH(bool, refused);
        Fixture f;
        QVERIFY(QDir().mkdir(f.File(QStringLiteral("sub"))));
        const QByteArray plain("Hallo");
        f.Load(Source(decode), decode ? "EQNVZ" : plain);
        f.Load(Target(decode), "alt");
        WriteAll(f.File(Target(decode)), "vorher");
        if (hardLink)
            QCOMPARE(::link(QFile::encodeName(f.File(link)).constData(), QFile::encodeName(f.File(name)).constData()), 0);
        else if (!link.isEmpty())
            QVERIFY(QFile::link(link, f.File(name)));
        State expected = f.Snap();
        QStringList entries({"Code.tmp", "Klar.tmp", "sub"});
        if (!link.isEmpty())
            entries << name;
        entries.sort();

        QList<TScriptedAnswer> answers{Answer::Button(mrYes), PadAnswer(decode, name)};
        if (refused)
            answers << Answer::ErrorOk();
        const QStringList shown = RunPad(f, decode, answers);
        expected.Tmp[Source(decode)] = f.Snap().Tmp[Source(decode)];
        if (refused) {
            QCOMPARE(shown.size(), 3);
            QCOMPARE(shown[2], ErrorBox(ExchangeRefusal));
            QCOMPARE(f.Snap(), expected);
            QCOMPARE(Entries(f.Dir()), entries);
        } else {
            QCOMPARE(shown.size(), 2);
            const QByteArray padLetters = Letters(ReadAll(f.File(name)));
            QCOMPARE(padLetters.size(), Letters(plain).size());
            QCOMPARE(QByteArray::fromStdString(f.Form.M_Codetext->Text()), Moved(plain, padLetters, false));
        }
    }

    // ---- The real dialogs, keyboard only ------------------------------------------

    // Type a text, Alt+C, O, a name without extension, Enter; then Alt+E, O,
    // Enter to the discard question, the pad's name, Enter.
    void keyboardOnly()
    {
        UseRealDialogs();
        Fixture f;
        f.Form.M_Klartext->setFocus();
        TypeText(f.Form.M_Klartext, QStringLiteral("Grüße an alle"));
        QMenuBar* bar = f.Form.Menu_Main->Bar();

        // Keys go to whatever has the focus in the dialog, as a user's do.
        const auto typeInto = [](QFileDialog* d, const char* name, QString* focused, QString* selected) {
            QWidget* focus = d->focusWidget();
            *focused = focus ? focus->objectName() : QString();
            *selected = NameField(d)->selectedText();
            if (focus) {
                QTest::keyClicks(focus, QString::fromLatin1(name));
                QTest::keyClick(focus, Qt::Key_Return);
            }
        };
        FileDialogSeen save;
        QString saveFocus, saveSelected;
        OnFileDialog([&](QFileDialog* d) { typeInto(d, "brief", &saveFocus, &saveSelected); }, &save);
        QTest::keyClick(bar, Qt::Key_C, Qt::AltModifier);
        QVERIFY(QTest::qWaitFor([&] { return f.Menu(false)->isVisible(); }, 2000));
        QTest::keyClick(f.Menu(false), Qt::Key_O);
        QCOMPARE(Failures(), QStringList());
        QCOMPARE(save.Title, QStringLiteral("One-Time-Pad speichern"));
        QCOMPARE(save.Types, QStringList({"One-Time-Pad", "(Alle Dateien)"}));
        QCOMPARE(save.Type, 0);
        QCOMPARE(save.NameField, PadPattern);
        QCOMPARE(save.DefaultSuffix, QStringLiteral("otp"));
        QCOMPARE(save.Folder, f.Dir());
        QCOMPARE(saveFocus, QStringLiteral("fileNameEdit"));
        QCOMPARE(saveSelected, PadPattern);  // typing replaces the pattern
        const QByteArray padLetters = Letters(ReadAll(f.File(QStringLiteral("brief.otp"))));
        QCOMPARE(padLetters.size(), 9);
        const QByteArray plain("Gr\xFC\xDF" "e an alle");
        QCOMPARE(QByteArray::fromStdString(f.Form.M_Codetext->Text()), Moved(plain, padLetters, false));

        BoxSeen discard;
        FileDialogSeen open;
        QString openFocus, openSelected;
        AnswerBox(&discard, {}, Qt::Key_Return);
        QTest::keyClick(bar, Qt::Key_E, Qt::AltModifier);
        QVERIFY(QTest::qWaitFor([&] { return f.Menu(true)->isVisible(); }, 2000));
        OnFileDialog([&](QFileDialog* d) { typeInto(d, "brief.otp", &openFocus, &openSelected); }, &open);
        QTest::keyClick(f.Menu(true), Qt::Key_O);
        QCOMPARE(Failures(), QStringList());
        QCOMPARE(discard.Text, QStringLiteral("Änderungen verwerfen?"));
        QCOMPARE(open.Title, QStringLiteral("One-Time-Pad öffnen"));
        QCOMPARE(open.Types, QStringList({"One-Time-Pad", "(Alle Dateien)"}));
        QCOMPARE(open.NameField, PadPattern);
        QCOMPARE(openFocus, QStringLiteral("fileNameEdit"));
        QCOMPARE(openSelected, PadPattern);
        QCOMPARE(QByteArray::fromStdString(f.Form.M_Klartext->Text()), plain.toUpper());
        QVERIFY(!f.Form.IsKlarGeaendert());
        QCOMPARE(Canonical(QDir::currentPath()), f.Dir());
    }
};

QTEST_MAIN(OneTimePadCommandsTest)
#include "test_OneTimePadCommands.moc"
