// The file commands of the "Datei" menu, driven through the real menu. The
// commands' dialogs are scripted; what only the real file dialog shows (its
// types, name field, memory, default extension, patterns, the replace
// question) is tested against the real dialog.
#include "GuiDriver.h"
#include "GuiTestBase.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QStringDecoder>
#include <QtTest>

#include <optional>

#include <sys/stat.h>

using namespace GuiDriver;

namespace {

// ---- The two panes and their commands ----------------------------------------

enum Command { Neu, Oeffnen, Speichern };

// One row describes everything in which the two panes differ, so a test body is written once and
// runs for either pane. The member pointers name a pane and its flag without a window: they are
// applied to whichever window the running test has built.
struct PaneCommands {
    const char* Name;
    TMemo* TF_Vexaro::*Pane;
    bool (TF_Vexaro::*Changed)() const;
    // Indexed by the Command values, so the three keys must stand in the order of that enum. For
    // the first pane Keys[Oeffnen] is Keys[1], 'a'. Reordering the enum without these rows would
    // start the wrong command.
    char Keys[3];  // access keys of neu, Öffnen..., Speichern... in the "Datei" menu
    QString Ext;
    QString Type;  // the pane's own file type in the dialogs
    const char* Dialogs[2];  // names of its open and save dialogs
};

// The int column "pane" of the test tables is an index into this array, 0 for Klar and 1 for Code.
// Several tests reach the opposite pane as Panes[1 - pane], which works only while there are
// exactly two rows.
const PaneCommands Panes[] = {
    {"Klar", &TF_Vexaro::M_Klartext, &TF_Vexaro::IsKlarGeaendert, {'l', 'a', 'k'}, QStringLiteral("kla"),
     QStringLiteral("Klartext"), {"OD_Klartext", "SD_Klartext"}},
    {"Code", &TF_Vexaro::M_Codetext, &TF_Vexaro::IsCodeGeaendert, {'o', 'd', 'c'}, QStringLiteral("cod"),
     QStringLiteral("Codetext"), {"OD_Codetext", "SD_Codetext"}},
};

// The window in a scratch folder of its own, with the panes' commands.
struct Window : TestWindow {
    // The plain dot binds tighter than the .* operator, so this reads the pointer from p first and
    // then applies it to Form. The const method can still hand out a changeable pane, because the
    // member itself is a pointer.
    TMemo* Pane(const PaneCommands& p) const { return Form.*p.Pane; }
    // Yields the pane's text in the single-byte form that files have, with CR LF breaks, so tests
    // can compare it directly with file contents. Use Shown() for the characters on the screen.
    QByteArray Text(const PaneCommands& p) const { return QByteArray::fromStdString(Pane(p)->Text()); }
    // The parentheses around the member access are required: a call binds tighter than .* and
    // would otherwise be tried on p.Changed alone.
    bool Changed(const PaneCommands& p) const { return (Form.*p.Changed)(); }

    // Chooses the command's entry in the "Datei" menu by its access key.
    // Returns when the command has ended: queue or arm every answer before.
    void Run(const PaneCommands& p, Command command)
    {
        QMenu* menu = OpenMenu(Form.Menu_Main->Bar(), Form.MI_Datei->DropDown());
        ChooseByKey(menu, p.Keys[command]);
    }

    // Opens the file into the pane (answering Yes to the discard question if
    // the pane has changed), through the scripted dialog.
    void OpenInto(const PaneCommands& p, const QString& name)
    {
        // The flag decides whether a question comes at all, so it is read at the moment of
        // queuing. The answer to the question has to be queued ahead of the file name, because the
        // command asks before it shows its dialog.
        if (Changed(p))
            DialogScript::Queue(Answer::Button(mrYes));
        DialogScript::Queue(Answer::Open(name));
        Run(p, Oeffnen);
    }
};

// The pane's text as it shows it, line breaks as "\n".
QString Shown(TMemo* pane)
{
    return pane->document()->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

// Text of CR LF lines of 80 characters, exactly size bytes long.
QByteArray Lines(qsizetype size, char fill = 'x')
{
    // Each full line is 78 fill characters and a CR LF pair. The remainder is fill without a
    // break, so the text never ends in half a pair. For size 165 that gives two lines of 80 bytes
    // and a tail of 5, with two line breaks.
    QByteArray line(80, fill);
    line[78] = '\r';
    line[79] = '\n';
    QByteArray text = line.repeated(size / 80);
    text.append(QByteArray(size % 80, fill));
    return text;
}

const qsizetype Capacity = qsizetype(TMemo::Capacity);

// ---- The real file dialog ---------------------------------------------------------

// Picks a file type with the arrow keys in the type list.
void ChooseType(QFileDialog* dialog, int index)
{
    // Works by key presses, so the dialog reacts as it does to a user's choice. Each loop ends
    // only when a key press moves the selection onto index, so index must be an existing entry: 0
    // is the pane's own type, 1 is "(Alle Dateien)". An index past the end would loop forever.
    QComboBox* types = TypeList(dialog);
    while (types->currentIndex() < index)
        QTest::keyClick(types, Qt::Key_Down);
    while (types->currentIndex() > index)
        QTest::keyClick(types, Qt::Key_Up);
}

// The names the dialog lists, once predicate holds for them (the list fills
// in the background) or after a few seconds.
QStringList Listed(QFileDialog* dialog, const std::function<bool(const QStringList&)>& predicate)
{
    // This is the object name Qt gives the list inside its own file dialog. A native desktop
    // dialog has no such child widget, so the function needs the dialog drawn by Qt.
    auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
    QStringList names;
    // Called again on each poll, so it starts from an empty list and asks the view anew for its
    // root, the folder now shown. Without the clear, names from earlier polls would pile up and a
    // predicate that counts them would be wrong.
    auto collect = [&] {
        names.clear();
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(root); ++row)
            names << view->model()->index(row, 0, root).data().toString();
        return predicate(names);
    };
    // qWaitFor keeps processing events between the polls, which the dialog's model needs to
    // deliver its entries. A plain sleep would wait for a list that cannot fill.
    if (!QTest::qWaitFor(collect, 3000))
        collect();  // the names as they are: the caller's comparison shows what is missing
    return names;
}

// Opens the file into the pane through the real dialog.
void OpenIntoReal(Window& w, const PaneCommands& p, const QString& name)
{
    // Only the file dialog is real here. The discard question still takes its answer from the
    // script, so a caller must have switched the open dialog to the real one with UseRealDialogs
    // beforehand.
    if (w.Changed(p))
        DialogScript::Queue(Answer::Button(mrYes));
    // Has to be armed before Run, which does not return until the command is over. Nothing after
    // Run could still reach the dialog.
    AnswerEnter(name);
    w.Run(p, Oeffnen);
}

} // namespace

// Qt Test finds the tests through the private slots and pairs each with the slot of the same name
// plus "_data", running the test once per row of that table. A renamed test therefore needs its
// table renamed too. Each test builds its own Window, so text, flags and files do not carry over
// from one row to the next.
class FileCommandsTest : public GuiTestBase {
    Q_OBJECT
private slots:
    void openSaveReopen_data();
    void openSaveReopen();
    void save_data();
    void save();
    void openTypedWithoutExtension_data();
    void openTypedWithoutExtension();
    void dialogsOffer_data();
    void dialogsOffer();
    void allFilesListsNamesWithoutDot_data();
    void allFilesListsNamesWithoutDot();
    void folderTypedEntersIt_data();
    void folderTypedEntersIt();
    void patternTypedListsMatches_data();
    void patternTypedListsMatches();
    void errors_data();
    void errors();
    void capacity_data();
    void capacity();
    void flagsAfterCommands_data();
    void flagsAfterCommands();
    void discardQuestion_data();
    void discardQuestion();
    void replaceQuestion_data();
    void replaceQuestion();
    void dialogMemory_data();
    void dialogMemory();
    void currentDirectory_data();
    void currentDirectory();
};

// ---- Round trips -----------------------------------------------------------------

void FileCommandsTest::openSaveReopen_data()
{
    QTest::addColumn<int>("pane");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("text");  // the pane's text, and the bytes saved
    QTest::addColumn<QString>("shown");    // empty: decoded from text

    // Builds the file with the bytes 1 to 255 and the text expected from it. The 0 byte is left
    // out because it ends a text. CR and LF are not neighbours in this sequence, so each counts as
    // a break of its own and becomes CR LF: 255 bytes in the file give 257 in the pane.
    QByteArray all, allText;
    for (int b = 1; b < 256; ++b) {
        all += char(b);
        allText += (b == '\n' || b == '\r') ? QByteArray("\r\n") : QByteArray(1, char(b));
    }

    QTest::newRow("empty file") << 0 << QByteArray() << QByteArray() << QString();
    QTest::newRow("no final line break") << 1 << Bytes("eins\r\nzwei") << Bytes("eins\r\nzwei") << "eins\nzwei";
    QTest::newRow("final line break") << 0 << Bytes("eins\r\n\r\n") << Bytes("eins\r\n\r\n") << "eins\n\n";
    // The literal is split after \xDF because the following "e" is a hex digit and would be read
    // as part of the escape. The byte 0x81 has no character in Windows-1252 and is expected as
    // U+0081, so that it survives the way back into a file.
    QTest::newRow("umlauts and Windows-1252 signs")
        << 0 << Bytes("Gr\xFC\xDF""e \xC4\xD6\xDC\xE4\xF6\xFC \x80 \x84Zitat\x93 \xA0\x81")
        << Bytes("Gr\xFC\xDF""e \xC4\xD6\xDC\xE4\xF6\xFC \x80 \x84Zitat\x93 \xA0\x81")
        << QStringLiteral("Grüße ÄÖÜäöü € „Zitat“ \u00A0\u0081");
    QTest::newRow("all byte values but 0") << 1 << all << allText << QString();
    QTest::newRow("LF only") << 0 << Bytes("a\nb\n\nc\n") << Bytes("a\r\nb\r\n\r\nc\r\n") << "a\nb\n\nc\n";
    QTest::newRow("CR only") << 1 << Bytes("a\rb\r\rc\r") << Bytes("a\r\nb\r\n\r\nc\r\n") << "a\nb\n\nc\n";
    // Only CR followed by LF is one break. In the opposite order the LF stands alone and so does
    // the CR, which makes an empty line between "a" and "b".
    QTest::newRow("LF CR is two breaks") << 0 << Bytes("a\n\rb") << Bytes("a\r\n\r\nb") << "a\n\nb";
    QTest::newRow("mixed") << 0 << Bytes("a\r\nb\nc\rd\n\r") << Bytes("a\r\nb\r\nc\r\nd\r\n\r\n") << "a\nb\nc\nd\n\n";
    QTest::newRow("0 byte ends the text") << 1 << Bytes("ab\0cd\r\nef") << Bytes("ab") << "ab";
    QTest::newRow("0 byte first") << 0 << Bytes("\0abc") << QByteArray() << QString();
    // The CR is the last byte of the text and counts as a complete break, so the pane gets CR LF.
    // The LF behind the 0 byte lies outside the text and must neither be joined to that CR nor
    // make a second break.
    QTest::newRow("CR before 0 byte, LF after") << 0 << Bytes("a\r\0\nb") << Bytes("a\r\n") << "a\n";
}

// Open a file, save it under another name, clear the pane and open the copy.
void FileCommandsTest::openSaveReopen()
{
    QFETCH(int, pane);
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, text);
    QFETCH(QString, shown);
    // An empty column means that the expected characters follow from the expected bytes. This also
    // suits the rows whose text is empty, since decoding nothing gives an empty string again.
    if (shown.isEmpty())
        shown = QString(QStringDecoder("windows-1252").decode(text)).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const PaneCommands& p = Panes[pane];
    Window w;
    const QString source = QStringLiteral("quelle.") + p.Ext;
    const QString copy = QStringLiteral("kopie.") + p.Ext;
    WriteAll(w.File(source), file);

    w.OpenInto(p, source);
    QCOMPARE(w.Text(p), text);
    QCOMPARE(Shown(w.Pane(p)), shown);
    QVERIFY(!w.Changed(p));

    DialogScript::Queue(Answer::Save(copy));  // and no question: the pane is unchanged, the file new
    w.Run(p, Speichern);
    QCOMPARE(ReadAll(w.File(copy)), text);
    // The source must keep its original bytes, even where the pane has normalised the line breaks.
    // For the row "LF only" the copy holds CR LF while the source still holds plain LF.
    QCOMPARE(ReadAll(w.File(source)), file);

    // No answer is queued for this command, because after opening and saving the pane counts as
    // unchanged and nothing may be asked.
    w.Run(p, Neu);
    QCOMPARE(w.Text(p), QByteArray());
    w.OpenInto(p, copy);
    QCOMPARE(w.Text(p), text);
    QCOMPARE(Shown(w.Pane(p)), shown);
    QVERIFY(!w.Changed(p));
    // The list covers the whole test, so it also shows what did not come: a discard or error box
    // would appear as a further entry between these three.
    QCOMPARE(ShownKinds(), (QStringList{"open dialog", "save dialog", "open dialog"}));
}

void FileCommandsTest::save_data()
{
    QTest::addColumn<bool>("real");      // typed into the real dialog; else scripted
    QTest::addColumn<int>("pane");
    QTest::addColumn<QString>("typed");  // into the pane
    QTest::addColumn<QString>("name");   // into the save dialog
    QTest::addColumn<QString>("file");   // the file written
    QTest::addColumn<QByteArray>("bytes");

    const QString umlauts = QStringLiteral("Grüße, äöü ÄÖÜ €\nzweite Zeile");
    // The same text as umlauts in the form it must have on disk: one byte per character, the euro
    // sign as 0x80, and the typed "\n" as CR LF.
    const QByteArray umlautBytes = Bytes("Gr\xFC\xDF""e, \xE4\xF6\xFC \xC4\xD6\xDC \x80\r\nzweite Zeile");
    QTest::newRow("typed umlauts") << false << 0 << umlauts << "brief.kla" << "brief.kla" << umlautBytes;
    QTest::newRow("typed final break") << false << 1 << QStringLiteral("ABC\n") << "code.cod" << "code.cod"
                                       << Bytes("ABC\r\n");
    // An empty pane still produces a file, of zero bytes. The folder listing at the end of save()
    // requires its name as well, so the empty content alone does not decide this row.
    QTest::newRow("empty pane") << false << 1 << QString() << "leer.cod" << "leer.cod" << QByteArray();
    // The default extension is the real dialog's.
    QTest::newRow("no extension: .kla") << true << 0 << QStringLiteral("x") << "brief" << "brief.kla" << Bytes("x");
    QTest::newRow("no extension: .cod") << true << 1 << QStringLiteral("y") << "brief" << "brief.cod" << Bytes("y");
    // The default extension is added only to a name that has none, so "brief.txt" does not become
    // "brief.txt.kla".
    QTest::newRow("other extension kept") << true << 0 << QStringLiteral("z") << "brief.txt" << "brief.txt"
                                          << Bytes("z");
    // The extension goes to the last part of the path, and the folder is taken relative to the one
    // the dialog shows. The folder "sub" has to exist already, which save() sees to.
    QTest::newRow("path typed") << true << 0 << QStringLiteral("z") << "sub/brief" << "sub/brief.kla" << Bytes("z");
}

void FileCommandsTest::save()
{
    QFETCH(bool, real);
    QFETCH(int, pane);
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    const PaneCommands& p = Panes[pane];
    const PaneCommands& other = Panes[1 - pane];
    Window w;
    QDir(w.Dir()).mkdir(QStringLiteral("sub"));
    TypeText(w.Pane(p), typed);
    // Text in the other pane makes a mix-up visible: saving the wrong pane would write "andere",
    // and clearing both flags would fail the check of the other pane's flag below.
    TypeText(w.Pane(other), QStringLiteral("andere"));
    // In the row for the empty pane nothing is typed, so the flag must still be off. Saving is
    // expected to work from that state too.
    QCOMPARE(w.Changed(p), !typed.isEmpty());
    // Taken after the subfolder and before the command, so that a difference later on can come
    // only from saving.
    const QStringList before = Entries(w.Dir());

    // No discard question, and no question for a file that does not exist yet.
    if (real) {
        UseRealDialogs({TDialogKind::SaveFile});
        AnswerEnter(name);
    } else {
        DialogScript::Queue(Answer::Save(name));
    }
    w.Run(p, Speichern);
    QCOMPARE(ReadAll(w.File(file)), bytes);
    QVERIFY(!w.Changed(p));
    QCOMPARE(w.Text(p), bytes);
    QVERIFY(w.Changed(other));
    // A file saved by path lies in the subfolder and would not be a new name in this folder, so
    // the listing is compared only for plain names. The sort is needed because the new name is
    // appended last but may belong earlier.
    if (!file.contains(QLatin1Char('/'))) {
        QStringList expected = QStringList(before) << file;  // nothing else written
        expected.sort();
        QCOMPARE(Entries(w.Dir()), expected);
    }
}

void FileCommandsTest::openTypedWithoutExtension_data()
{
    QTest::addColumn<int>("pane");
    QTest::newRow("Klar") << 0;
    QTest::newRow("Code") << 1;
}

void FileCommandsTest::openTypedWithoutExtension()
{
    QFETCH(int, pane);
    const PaneCommands& p = Panes[pane];
    UseRealDialogs({TDialogKind::OpenFile});
    Window w;
    // Both candidates exist, and each contains the type name of its own pane. The text that
    // arrives therefore tells which extension was added to "brief": the Klar pane must show
    // "Klartext", the Code pane "Codetext".
    WriteAll(w.File(QStringLiteral("brief.kla")), "Klartext");
    WriteAll(w.File(QStringLiteral("brief.cod")), "Codetext");
    OpenIntoReal(w, p, QStringLiteral("brief"));
    QCOMPARE(Shown(w.Pane(p)), p.Type);
}

// ---- The real dialogs --------------------------------------------------------------

void FileCommandsTest::dialogsOffer_data()
{
    QTest::addColumn<int>("pane");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("title");
    QTest::newRow("OD_Klartext") << 0 << int(Oeffnen) << "Open";
    QTest::newRow("OD_Codetext") << 1 << int(Oeffnen) << "Open";
    QTest::newRow("SD_Klartext") << 0 << int(Speichern) << "Save As";
    QTest::newRow("SD_Codetext") << 1 << int(Speichern) << "Save As";
}

// The first use of each dialog, chosen by a click on the menu entry: Qt's own
// dialog with its name field, also where a desktop offers its own dialog
// (this test runs again with the GTK desktop plugin).
void FileCommandsTest::dialogsOffer()
{
    QFETCH(int, pane);
    QFETCH(int, command);
    QFETCH(QString, title);
    const PaneCommands& p = Panes[pane];
    UseRealDialogs({TDialogKind::OpenFile, TDialogKind::SaveFile});
    Window w;
    TMenuItem* entry = command == Oeffnen ? (pane == 0 ? w.Form.MI_Klar_Oeffnen : w.Form.MI_Code_Oeffnen)
                                          : (pane == 0 ? w.Form.MI_Klar_Speichern : w.Form.MI_Code_Speichern);
    FileDialogSeen seen;
    // The record is filled while the dialog is up and is read after it has closed. It must be
    // armed before the click below, because that click starts the command.
    AnswerCancel(&seen);
    QMenu* menu = OpenMenu(w.Form.Menu_Main->Bar(), w.Form.MI_Datei->DropDown());
    // The position comes from the opened menu's own layout, so the menu has to be open before the
    // entry's rectangle is asked for. Unlike Run, this goes through the mouse and not through an
    // access key.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry->Action()).center());

    QVERIFY(seen.Shown);
    QVERIFY(seen.OwnWidgets);
    QCOMPARE(seen.Title, title);
    QCOMPARE(seen.Types, QStringList({p.Type, QStringLiteral("(Alle Dateien)")}));
    QCOMPARE(seen.Type, 0);
    // On first use the name field holds the pattern, such as "*.kla", whereas the default suffix
    // is the bare extension "kla".
    QCOMPARE(seen.NameField, QStringLiteral("*.") + p.Ext);
    QCOMPARE(seen.DefaultSuffix, p.Ext);
    QCOMPARE(seen.Folder, w.Dir());
}

void FileCommandsTest::allFilesListsNamesWithoutDot_data()
{
    QTest::addColumn<int>("pane");
    QTest::newRow("Klar") << 0;
    QTest::newRow("Code") << 1;
}

// The pane's own type lists only its files; "(Alle Dateien)" lists every file,
// also one without a dot, which then opens with a double click.
void FileCommandsTest::allFilesListsNamesWithoutDot()
{
    QFETCH(int, pane);
    const PaneCommands& p = Panes[pane];
    UseRealDialogs({TDialogKind::OpenFile});
    Window w;
    // Kept in alphabetical order, because the sorted listing is compared with it directly. Each
    // file contains its own name, so the pane's text afterwards shows which file was opened.
    const QStringList files = {QStringLiteral("ohnepunkt"), QStringLiteral("text.cod"), QStringLiteral("text.kla"),
                               QStringLiteral("text.txt")};
    for (const QString& f : files)
        WriteAll(w.File(f), f.toLatin1());
    const QString own = QStringLiteral("text.") + p.Ext;

    QStringList ownType, allTypes;
    OnFileDialog([&](QFileDialog* d) {
        // The wait ends as soon as the pane's own file appears. Whether other files were listed
        // beside it is left to the strict comparison after the command.
        ownType = Listed(d, [&](const QStringList& names) { return names.contains(own); });
        ChooseType(d, 1);
        // Waits for the full number of names, since right after the change of type the view may
        // still show the filtered list.
        allTypes = Listed(d, [&](const QStringList& names) { return names.size() == files.size(); });
        auto* view = d->findChild<QListView*>(QStringLiteral("listView"));
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(root); ++row) {
            const QModelIndex index = view->model()->index(row, 0, root);
            if (index.data().toString() == QLatin1String("ohnepunkt")) {
                // visualRect gives coordinates within the viewport, so both mouse events go to the
                // viewport and not to the view around it.
                const QPoint at = view->visualRect(index).center();
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
            }
        }
    });
    w.Run(p, Oeffnen);

    QCOMPARE(ownType, QStringList{own});
    allTypes.sort();
    QCOMPARE(allTypes, files);
    QCOMPARE(w.Text(p), QByteArray("ohnepunkt"));
    QVERIFY(!w.Changed(p));
}

void FileCommandsTest::folderTypedEntersIt_data()
{
    QTest::addColumn<int>("pane");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("entered");
    QTest::newRow("open: folder") << 0 << int(Oeffnen) << "ordner" << "ordner";
    // No folder is called plain "daten". The name gets the pane's default extension first, and
    // "daten.cod" then turns out to be a folder. The Klar row reaches "daten.kla" in the same way.
    QTest::newRow("open: folder with extension") << 1 << int(Oeffnen) << "daten" << "daten.cod";
    QTest::newRow("save: folder") << 1 << int(Speichern) << "ordner" << "ordner";
    QTest::newRow("save: folder with extension") << 0 << int(Speichern) << "daten" << "daten.kla";
}

// A folder typed as the file's name is no file to read or write: the dialog
// shows that folder and stays open, and no message comes.
void FileCommandsTest::folderTypedEntersIt()
{
    QFETCH(int, pane);
    QFETCH(int, command);
    QFETCH(QString, typed);
    QFETCH(QString, entered);
    const PaneCommands& p = Panes[pane];
    Window w;
    for (const char* folder : {"ordner", "daten.kla", "daten.cod"})
        QDir(w.Dir()).mkdir(QString::fromLatin1(folder));
    WriteAll(w.File(QStringLiteral("vorher.") + p.Ext), "vorher");
    // Loaded while the dialogs are still scripted, so it has to come before UseRealDialogs. It
    // leaves the pane with text but unchanged, so the command under test asks no discard question.
    w.OpenInto(p, QStringLiteral("vorher.") + p.Ext);
    QCOMPARE(w.Text(p), QByteArray("vorher"));

    UseRealDialogs({TDialogKind::OpenFile, TDialogKind::SaveFile});
    bool stayedOpen = false;
    QString folderShown;
    // The lambda runs while the dialog is open and only collects values. A failing QVERIFY or
    // QCOMPARE in here would return from the lambda alone, before Cancel, and the command would go
    // on waiting for the dialog. The checks therefore stand after Run.
    OnFileDialog([&](QFileDialog* d) {
        Enter(d, typed);
        stayedOpen = d->isVisible();
        folderShown = Canonical(d->directory().absolutePath());
        Cancel(d);
    });
    w.Run(p, Command(command));
    QVERIFY(stayedOpen);
    QCOMPARE(folderShown, w.File(entered));
    QCOMPARE(w.Text(p), QByteArray("vorher"));
    QVERIFY(!w.Changed(p));
}

void FileCommandsTest::patternTypedListsMatches_data()
{
    QTest::addColumn<int>("pane");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("listed");
    // An empty "typed" stands for whatever the name field already offers, here "*.kla". The
    // expected lists must be sorted, as the names found are sorted before they are compared.
    QTest::newRow("open: the offered pattern") << 0 << int(Oeffnen) << "" << QStringList{"a.kla"};
    QTest::newRow("open: another pattern") << 1 << int(Oeffnen) << "*.txt" << QStringList{"b.txt"};
    QTest::newRow("save: the offered pattern") << 1 << int(Speichern) << "" << QStringList{"c.cod"};
    // A semicolon separates patterns, and "?" stands for exactly one character. "a.*" finds a.kla
    // and "?.txt" finds b.txt, while c.cod matches neither.
    QTest::newRow("save: two patterns") << 0 << int(Speichern) << "a.*;?.txt" << QStringList{"a.kla", "b.txt"};
}

// Return on a pattern in the name field (the offered "*.kla" included) lists
// the matching files and names no file: nothing is read or written.
void FileCommandsTest::patternTypedListsMatches()
{
    QFETCH(int, pane);
    QFETCH(int, command);
    QFETCH(QString, typed);
    QFETCH(QStringList, listed);
    const PaneCommands& p = Panes[pane];
    UseRealDialogs({TDialogKind::OpenFile, TDialogKind::SaveFile});
    Window w;
    for (const char* name : {"a.kla", "b.txt", "c.cod"})
        WriteAll(w.File(QString::fromLatin1(name)), "x");
    TypeText(w.Pane(p), QStringLiteral("Text"));

    bool stayedOpen = false;
    QStringList shown;
    // The typed text makes the pane changed, so opening asks first and needs a Yes to reach the
    // dialog. Saving asks nothing. The flag must still be set at the end, because the Yes is
    // followed by a cancelled dialog.
    if (command == Oeffnen)
        DialogScript::Queue(Answer::Button(mrYes));
    OnFileDialog([&](QFileDialog* d) {
        Enter(d, typed.isEmpty() ? NameField(d)->text() : typed);
        stayedOpen = d->isVisible();
        // The predicate takes its list by value, so sorting it leaves the collected names in the
        // order of the view. That is why shown is sorted once more before the comparison.
        shown = Listed(d, [&](QStringList names) {
            names.sort();
            return names == listed;
        });
        Cancel(d);
    });
    w.Run(p, Command(command));

    QVERIFY(stayedOpen);
    shown.sort();
    QCOMPARE(shown, listed);
    QCOMPARE(Entries(w.Dir()), (QStringList{"a.kla", "b.txt", "c.cod"}));
    QCOMPARE(w.Text(p), QByteArray("Text"));
    QVERIFY(w.Changed(p));
}

// ---- Errors ----------------------------------------------------------------------------

void FileCommandsTest::errors_data()
{
    QTest::addColumn<int>("pane");
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("changed");     // the pane's flag before
    QTest::addColumn<QString>("name");     // chosen in the dialog
    QTest::addColumn<QString>("message");  // %1: the scratch folder
    QTest::addColumn<int>("limit");        // file-size limit while saving, 0: none

    QTest::newRow("open missing") << 0 << int(Oeffnen) << true << "fehlt.kla"
                                  << "Cannot open file %1/fehlt.kla." << 0;
    QTest::newRow("open missing, unchanged pane") << 1 << int(Oeffnen) << false << "fehlt.cod"
                                                  << "Cannot open file %1/fehlt.cod." << 0;
    QTest::newRow("open missing, no period after )") << 1 << int(Oeffnen) << true << "fehlt.(2)"
                                                     << "Cannot open file %1/fehlt.(2)" << 0;
    // The name uses an ordinary file as if it were a folder. The command must report this like any
    // other name that cannot be opened, with the whole path in the message.
    QTest::newRow("open name under a file") << 0 << int(Oeffnen) << true << "datei.txt/x.kla"
                                            << "Cannot open file %1/datei.txt/x.kla." << 0;
    QTest::newRow("open above capacity") << 0 << int(Oeffnen) << true << "gross.kla"
                                         << "Text exceeds memo capacity." << 0;
    QTest::newRow("open above capacity, unchanged pane") << 1 << int(Oeffnen) << false << "gross.kla"
                                                         << "Text exceeds memo capacity." << 0;
    QTest::newRow("open a FIFO") << 0 << int(Oeffnen) << true << "fifo.kla" << "Cannot open file %1/fifo.kla." << 0;
    QTest::newRow("save over a FIFO") << 1 << int(Speichern) << false << "fifo.cod"
                                      << "Cannot create file %1/fifo.cod." << 0;
    QTest::newRow("save name under a file") << 0 << int(Speichern) << true << "datei.txt/x.kla"
                                            << "Cannot create file %1/datei.txt/x.kla." << 0;
    QTest::newRow("save into missing folder") << 1 << int(Speichern) << false << "fehlt/x.cod"
                                              << "Cannot create file %1/fehlt/x.cod." << 0;
    // The limit of 8 bytes lies below the text to be saved, which is 15 bytes as loaded and 19
    // with "neu " typed. Writing therefore fails after the dialog was confirmed, and alt.kla must
    // still hold its old content.
    QTest::newRow("save beyond file-size limit") << 0 << int(Speichern) << true << "alt.kla"
                                                 << "Stream write error.\nDie Datei überschreitet die erlaubte Größe." << 8;
    QTest::newRow("save beyond file-size limit, unchanged pane") << 1 << int(Speichern) << false << "alt.kla"
                                                                 << "Stream write error.\nDie Datei überschreitet die erlaubte Größe." << 8;
}

// The error shows in the stop box; pane, flag and files stay as they were.
void FileCommandsTest::errors()
{
    QFETCH(int, pane);
    QFETCH(int, command);
    QFETCH(bool, changed);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(int, limit);
    const PaneCommands& p = Panes[pane];
    Window w;
    const QByteArray old = Bytes("alte Fassung\r\n");
    WriteAll(w.File(QStringLiteral("alt.kla")), old);
    WriteAll(w.File(QStringLiteral("datei.txt")), "x");
    WriteAll(w.File(QStringLiteral("vorher.") + p.Ext), Bytes("vorher \xE4\xF6\r\nzwei"));
    if (name == QLatin1String("gross.kla"))
        WriteAll(w.File(name), Lines(Capacity + 1));
    if (name.startsWith(QLatin1String("fifo")))  // would block a reader or writer for good
        QCOMPARE(::mkfifo(QFile::encodeName(w.File(name)).constData(), 0600), 0);
    // Brings the pane into a known state with its flag off. Typing afterwards sets the flag for
    // the rows that want it, so both starting states have real text that could be lost.
    w.OpenInto(p, QStringLiteral("vorher.") + p.Ext);
    if (changed)
        TypeText(w.Pane(p), QStringLiteral("neu "));
    const QByteArray text = w.Text(p);
    // Guards the rows with a limit: a text of 8 bytes or fewer would fit, saving would succeed and
    // no error would come.
    QVERIFY(text.size() > limit);
    QCOMPARE(w.Changed(p), changed);
    // Taken when all the prepared files exist, the FIFO and the large file included, so the
    // comparison at the end sees just what the command adds or removes.
    const QStringList entries = Entries(w.Dir());
    const qsizetype before = DialogScript::Shown().size();

    if (command == Oeffnen && changed)
        DialogScript::Queue(Answer::Button(mrYes));
    DialogScript::Queue({command == Oeffnen ? Answer::Open(name) : Answer::Save(name), Answer::ErrorOk()});
    {
        // The limit applies to the whole process, so it is held only for the command. The block
        // ends before the checks, whose own output would otherwise fall under it too.
        std::optional<FileSizeLimit> sizeLimit;
        if (limit)
            sizeLimit.emplace(rlim_t(limit));
        w.Run(p, Command(command));
    }

    const TDialogShown error = DialogScript::Shown().constLast();
    // Opening with a changed pane shows three dialogs: question, file dialog and error. The other
    // cases show two. The count starts at before, because OpenInto has already shown the open
    // dialog once.
    QCOMPARE(DialogScript::Shown().size(), before + (command == Oeffnen && changed ? 3 : 2));
    QCOMPARE(DialogScript::KindName(error.Kind), QStringLiteral("error"));
    QCOMPARE(error.Text, message.arg(w.Dir()));
    QCOMPARE(error.Title, QStringLiteral("test_filecommands"));
    QCOMPARE(w.Text(p), text);
    QCOMPARE(w.Changed(p), changed);
    QCOMPARE(ReadAll(w.File(QStringLiteral("alt.kla"))), old);
    QCOMPARE(Entries(w.Dir()), entries);  // no temporary file left behind
}

void FileCommandsTest::capacity_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<qsizetype>("taken");  // -1: refused

    QTest::newRow("exactly capacity") << Lines(Capacity) << Capacity;
    QTest::newRow("one byte more") << Lines(Capacity + 1) << qsizetype(-1);
    QByteArray lf = Lines(Capacity + 80);
    // The limit applies to the text with CR LF breaks and not to the size on disk. Every full line
    // loses one byte here, and loading puts it back, which brings the text to Capacity + 80.
    lf.replace("\r\n", "\n");  // below capacity on disk, above it with CR LF
    QTest::newRow("LF file above capacity with CR LF") << lf << qsizetype(-1);
    QByteArray cut = Lines(Capacity + 4096);
    // The text ends before this byte and has Capacity - 7 bytes, so the file must be accepted
    // although it is larger than the capacity. The expected size holds only while the byte before
    // the 0 is not a CR: that would be completed to CR LF and make the text one byte longer.
    cut[Capacity - 7] = '\0';
    QTest::newRow("large file cut by a 0 byte") << cut << Capacity - 7;
}

void FileCommandsTest::capacity()
{
    QFETCH(QByteArray, file);
    QFETCH(qsizetype, taken);
    const PaneCommands& p = Panes[0];
    Window w;
    WriteAll(w.File(QStringLiteral("gross.kla")), file);
    // From here on the variable is empty. The comparison at the end reads the file from disk
    // again, so do not use file for it.
    file.clear();
    TypeText(w.Pane(p), QStringLiteral("vorher"));

    DialogScript::Queue({Answer::Button(mrYes), Answer::Open(QStringLiteral("gross.kla"))});
    if (taken < 0)
        DialogScript::Queue(Answer::ErrorOk());
    w.Run(p, Oeffnen);

    // A refusal must leave the earlier text and its flag whole. A pane filled up to the limit
    // would be just as wrong as an emptied one.
    if (taken < 0) {
        QCOMPARE(DialogScript::Shown().constLast().Text, QStringLiteral("Text exceeds memo capacity."));
        QCOMPARE(w.Text(p), QByteArray("vorher"));
        QVERIFY(w.Changed(p));
    } else {
        const QByteArray text = w.Text(p);
        QCOMPARE(text.size(), taken);
        QCOMPARE(text, ReadAll(w.File(QStringLiteral("gross.kla"))).left(taken));
        QVERIFY(!w.Changed(p));
    }
}

// ---- Flags and the discard question -------------------------------------------------

void FileCommandsTest::flagsAfterCommands_data()
{
    QTest::addColumn<int>("pane");
    QTest::addColumn<int>("command");
    // Gives six rows, each pane with each command. The rows carry the enum value as an int, and
    // flagsAfterCommands uses it again as an index.
    for (int pane : {0, 1})
        for (Command c : {Neu, Oeffnen, Speichern})
            QTest::addRow("%s %s", Panes[pane].Name, c == Neu ? "neu" : c == Oeffnen ? "Oeffnen" : "Speichern")
                << pane << int(c);
}

// Each command clears only its own pane's flag; after it neither "neu" nor
// "Öffnen..." asks the discard question.
void FileCommandsTest::flagsAfterCommands()
{
    QFETCH(int, pane);
    QFETCH(int, command);
    const PaneCommands& p = Panes[pane];
    const PaneCommands& other = Panes[1 - pane];
    Window w;
    WriteAll(w.File(QStringLiteral("da.") + p.Ext), "da");
    TypeText(w.Pane(p), QStringLiteral("eins"));
    TypeText(w.Pane(other), QStringLiteral("zwei"));
    QVERIFY(w.Changed(p) && w.Changed(other));

    // Saving overwrites no pane: no question. A new file: no question before replacing.
    if (command != Speichern)
        DialogScript::Queue(Answer::Button(mrYes));
    if (command == Oeffnen)
        DialogScript::Queue(Answer::Open(QStringLiteral("da.") + p.Ext));
    if (command == Speichern)
        DialogScript::Queue(Answer::Save(QStringLiteral("gespeichert.") + p.Ext));
    w.Run(p, Command(command));
    // Indexed by command, so the lists stand in the order Neu, Oeffnen, Speichern. Only the first
    // two replace the pane's text and therefore begin with the question.
    const QStringList asked[] = {{"message"}, {"message", "open dialog"}, {"save dialog"}};
    QCOMPARE(ShownKinds(), asked[command]);
    QVERIFY(!w.Changed(p));
    QCOMPARE(w.Text(p), command == Neu ? QByteArray() : command == Oeffnen ? QByteArray("da") : QByteArray("eins"));
    QVERIFY(w.Changed(other));
    QCOMPARE(w.Text(other), QByteArray("zwei"));

    // A single answer is queued for two commands. If a flag were still set, a question would come
    // first. The cancelled dialog leaves the text in place, so it is the following "neu" that
    // empties the pane.
    DialogScript::Queue(Answer::OpenCancel());
    w.Run(p, Oeffnen);
    w.Run(p, Neu);
    // Skips the dialogs of the first command, one or two according to the list above. What remains
    // must be the cancelled open dialog alone, with nothing from "neu".
    QCOMPARE(ShownKinds().mid(asked[command].size()), QStringList{"open dialog"});
    QCOMPARE(w.Text(p), QByteArray());
    QVERIFY(!w.Changed(p));
    QVERIFY(w.Changed(other));
}

void FileCommandsTest::discardQuestion_data()
{
    QTest::addColumn<int>("pane");
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("cancelDialog");
    QTest::addColumn<bool>("goesOn");     // the pane was overwritten
    for (int pane : {0, 1}) {
        const char* n = Panes[pane].Name;
        QTest::addRow("%s neu: Yes", n) << pane << int(Neu) << true << false << true;
        QTest::addRow("%s neu: No", n) << pane << int(Neu) << false << false << false;
        QTest::addRow("%s Oeffnen: Yes", n) << pane << int(Oeffnen) << true << false << true;
        QTest::addRow("%s Oeffnen: No", n) << pane << int(Oeffnen) << false << false << false;
        // The question comes before the dialog, so Yes is only leave to go on. If the dialog is
        // then cancelled, both the text and the flag must be as before.
        QTest::addRow("%s Oeffnen: Yes, then Cancel", n) << pane << int(Oeffnen) << true << true << false;
    }
}

// A changed pane is overwritten only after Yes; the other pane stays as it is.
// (How Esc and the close box answer the real question: test_Window.)
void FileCommandsTest::discardQuestion()
{
    QFETCH(int, pane);
    QFETCH(int, command);
    QFETCH(bool, yes);
    QFETCH(bool, cancelDialog);
    QFETCH(bool, goesOn);
    const PaneCommands& p = Panes[pane];
    const PaneCommands& other = Panes[1 - pane];
    Window w;
    WriteAll(w.File(QStringLiteral("da.") + p.Ext), "da");
    TypeText(w.Pane(p), QStringLiteral("geändert"));
    TypeText(w.Pane(other), QStringLiteral("anders"));
    const QByteArray before = w.Text(p);

    DialogScript::Queue(Answer::Button(yes ? mrYes : mrNo));
    // Only opening has a dialog after the question, and only a Yes leads to it. The queued answers
    // and the expected list of dialogs both follow from this one condition.
    const bool dialogComes = command == Oeffnen && yes;
    if (dialogComes)
        DialogScript::Queue(cancelDialog ? Answer::OpenCancel() : Answer::Open(QStringLiteral("da.") + p.Ext));
    w.Run(p, Command(command));

    QCOMPARE(ShownKinds(), dialogComes ? QStringList({"message", "open dialog"}) : QStringList{"message"});
    const TDialogShown question = DialogScript::Shown().constFirst();
    QCOMPARE(question.Title, QStringLiteral("Confirm"));
    QCOMPARE(question.Text, QStringLiteral("Änderungen verwerfen?"));
    QVERIFY(question.Type == TMsgDlgType::mtConfirmation);
    QCOMPARE(question.Buttons, unsigned(mbYes | mbNo));
    if (goesOn) {
        QCOMPARE(w.Text(p), command == Neu ? QByteArray() : QByteArray("da"));
        QVERIFY(!w.Changed(p));
    } else {
        QCOMPARE(w.Text(p), before);
        QVERIFY(w.Changed(p));
    }
    QCOMPARE(w.Text(other), QByteArray("anders"));
    QVERIFY(w.Changed(other));
    QCOMPARE(Canonical(QDir::currentPath()), w.Dir());
}

void FileCommandsTest::replaceQuestion_data()
{
    QTest::addColumn<int>("pane");
    QTest::addColumn<QString>("button");  // empty: Escape
    QTest::addColumn<QString>("then");    // after No: a name to enter, or empty to cancel
    QTest::newRow("Yes replaces") << 0 << "&Yes" << "";
    QTest::newRow("No, then Cancel") << 1 << "&No" << "";
    QTest::newRow("Esc, then Cancel") << 0 << "" << "";
    QTest::newRow("No, then another name") << 1 << "&No" << "anders";
}

// The save dialog asks before it replaces a file; No returns to the dialog.
void FileCommandsTest::replaceQuestion()
{
    QFETCH(int, pane);
    QFETCH(QString, button);
    QFETCH(QString, then);
    const PaneCommands& p = Panes[pane];
    UseRealDialogs({TDialogKind::SaveFile});
    Window w;
    const QString name = QStringLiteral("alt.") + p.Ext;
    // The old content is 27 bytes long and the new text 6. If replacing wrote over the start
    // without shortening the file, the old end would remain and the comparison would show it.
    const QByteArray old = Bytes("eine l\xE4ngere alte Fassung\r\n");
    WriteAll(w.File(name), old);
    TypeText(w.Pane(p), QStringLiteral("neu\nä"));
    const QByteArray text = Bytes("neu\r\n\xE4");

    BoxSeen question;
    bool backInDialog = false;
    OnFileDialog([&](QFileDialog* d) {
        // Armed before the name is entered, because entering it brings up the question. The box
        // belongs to the file dialog itself, so its answer is not queued in the script. An empty
        // button text means that the Escape key is sent.
        AnswerBox(&question, button, button.isEmpty() ? Qt::Key_Escape : 0);
        Enter(d, QStringLiteral("alt"));
        // A visible dialog means that the question was declined. After Yes the dialog has closed,
        // and there is nothing left to cancel or to type into.
        backInDialog = d->isVisible();
        if (!backInDialog)
            return;
        if (then.isEmpty())
            Cancel(d);
        else
            Enter(d, then);
    });
    w.Run(p, Speichern);

    QVERIFY(question.Shown);
    // Only "alt" was entered, yet the question names the file with its extension. The extension is
    // thus added before the check for an existing file; otherwise alt.kla could be replaced
    // without a question.
    QVERIFY2(question.Text.startsWith(name + QStringLiteral(" already exists.")), qPrintable(question.Text));
    // With No as the default button, a further Return pressed by habit keeps the old file.
    QCOMPARE(question.DefaultButton, QStringLiteral("&No"));
    const bool replaced = button == QLatin1String("&Yes");
    QCOMPARE(backInDialog, !replaced);
    QCOMPARE(ReadAll(w.File(name)), replaced ? text : old);
    // The flag stays set only if nothing was saved in the end. Yes saves under the old name, and
    // No followed by "anders" saves under the new one, so both clear it.
    QCOMPARE(w.Changed(p), !replaced && then.isEmpty());
    if (!then.isEmpty())
        QCOMPARE(ReadAll(w.File(then + QLatin1Char('.') + p.Ext)), text);
}

// ---- What the dialogs remember, and the current directory ---------------------------

void FileCommandsTest::dialogMemory_data()
{
    QTest::addColumn<int>("pane");
    QTest::newRow("Klar") << 0;
    QTest::newRow("Code") << 1;
}

// Uses the dialogs several times in one window, and each step relies on the folder, name and type
// that the steps before it left behind. The order of the blocks is therefore part of the test.
void FileCommandsTest::dialogMemory()
{
    QFETCH(int, pane);
    const PaneCommands& p = Panes[pane];
    const PaneCommands& other = Panes[1 - pane];
    const QString pattern = QStringLiteral("*.") + p.Ext;
    UseRealDialogs({TDialogKind::OpenFile, TDialogKind::SaveFile});
    Window w;
    QDir(w.Dir()).mkdir(QStringLiteral("d1"));
    QDir(w.Dir()).mkdir(QStringLiteral("d2"));
    WriteAll(w.File(QStringLiteral("d2/text.txt")), "d2");
    const QString d1 = w.File(QStringLiteral("d1"));
    const QString d2 = w.File(QStringLiteral("d2"));
    TypeText(w.Pane(p), QStringLiteral("x"));

    // Save into d1 as "(Alle Dateien)".
    FileDialogSeen first;
    // The record holds what the dialog offered when it opened, before the lambda changes anything.
    // That is why first.Type is expected as 0 although type 1 is chosen here.
    OnFileDialog([&](QFileDialog* d) {
        ChooseType(d, 1);
        Enter(d, QStringLiteral("d1/brief"));
    }, &first);
    w.Run(p, Speichern);
    QCOMPARE(first.Folder, w.Dir());
    QCOMPARE(first.NameField, pattern);
    QCOMPARE(first.Type, 0);
    // The type "(Alle Dateien)" does not take away the default extension: "d1/brief" is still
    // saved as brief.kla or brief.cod. This save also clears the flag, so the open commands
    // further down ask nothing.
    QCOMPARE(ReadAll(d1 + QStringLiteral("/brief.") + p.Ext), QByteArray("x"));

    // A cancelled use, after changing type, folder and name, changes nothing,
    // the current directory included.
    FileDialogSeen second;
    OnFileDialog([&](QFileDialog* d) {
        ChooseType(d, 0);
        d->setDirectory(d2);
        NameField(d)->setText(QStringLiteral("anders"));
        Cancel(d);
    }, &second);
    w.Run(p, Speichern);
    const QString brief = QStringLiteral("brief.") + p.Ext;
    QCOMPARE(second.Folder, d1);
    // The dialog remembers the name with the extension it added, and without the folder that was
    // typed in front of it.
    QCOMPARE(second.NameField, brief);
    QCOMPARE(second.Type, 1);
    QCOMPARE(Canonical(QDir::currentPath()), d1);

    // The open dialog has its own memory: it offers the current directory and
    // the pattern. Opening from d2 does not move the save dialog.
    FileDialogSeen opened;
    OnFileDialog([&](QFileDialog* d) {
        ChooseType(d, 1);
        // The path is relative to d1, the folder this dialog starts in because the confirmed save
        // made it the current directory.
        Enter(d, QStringLiteral("../d2/text.txt"));
    }, &opened);
    w.Run(p, Oeffnen);
    QCOMPARE(opened.Folder, d1);
    QCOMPARE(opened.NameField, pattern);
    QCOMPARE(opened.Type, 0);
    QCOMPARE(w.Text(p), QByteArray("d2"));
    QCOMPARE(Canonical(QDir::currentPath()), d2);

    FileDialogSeen third, reopened;
    AnswerCancel(&third);
    w.Run(p, Speichern);
    // The current directory is d2 by now, but the save dialog returns to d1. Once a dialog has
    // been confirmed, its own remembered folder goes before the current directory.
    QCOMPARE(third.Folder, d1);
    QCOMPARE(third.NameField, brief);
    QCOMPARE(third.Type, 1);
    AnswerCancel(&reopened);
    w.Run(p, Oeffnen);
    QCOMPARE(reopened.Folder, d2);
    QCOMPARE(reopened.NameField, QStringLiteral("text.txt"));
    QCOMPARE(reopened.Type, 1);

    // The other pane's dialogs are untouched.
    const QString otherPattern = QStringLiteral("*.") + other.Ext;
    // These two dialogs have not been used yet, so they show the starting state. Cancelling the
    // first must leave no trace for the second, and the other pane is unchanged, so no question
    // comes.
    for (Command c : {Oeffnen, Speichern}) {
        FileDialogSeen seen;
        AnswerCancel(&seen);
        w.Run(other, c);
        QCOMPARE(seen.Folder, d2);  // the current directory
        QCOMPARE(seen.NameField, otherPattern);
        QCOMPARE(seen.Type, 0);
    }
}

void FileCommandsTest::currentDirectory_data()
{
    QTest::addColumn<int>("pane");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("name");  // empty: cancel
    QTest::addColumn<bool>("moved");
    QTest::newRow("open confirmed") << 0 << int(Oeffnen) << "d1/da.kla" << true;
    // The directory moves although nothing can be read, so it is the confirmed dialog that counts
    // and not the success of the command that follows.
    QTest::newRow("open confirmed, file missing") << 1 << int(Oeffnen) << "d1/fehlt.cod" << true;
    QTest::newRow("save confirmed") << 1 << int(Speichern) << "d1/neu.cod" << true;
    QTest::newRow("open cancelled") << 0 << int(Oeffnen) << "" << false;
    QTest::newRow("save cancelled") << 0 << int(Speichern) << "" << false;
}

// A confirmed dialog leaves the current directory in the chosen file's
// folder, where the exchange files go; a cancelled one leaves it alone.
void FileCommandsTest::currentDirectory()
{
    QFETCH(int, pane);
    QFETCH(int, command);
    QFETCH(QString, name);
    QFETCH(bool, moved);
    const PaneCommands& p = Panes[pane];
    Window w;
    QDir(w.Dir()).mkdir(QStringLiteral("d1"));
    WriteAll(w.File(QStringLiteral("d1/da.") + p.Ext), "da");

    if (command == Oeffnen)
        DialogScript::Queue(name.isEmpty() ? Answer::OpenCancel() : Answer::Open(name));
    else
        DialogScript::Queue(name.isEmpty() ? Answer::SaveCancel() : Answer::Save(name));
    // The missing file brings the error box after the dialog, so its answer is queued last.
    if (name.endsWith(QLatin1String("fehlt.cod")))
        DialogScript::Queue(Answer::ErrorOk());
    w.Run(p, Command(command));

    QCOMPARE(Canonical(QDir::currentPath()), moved ? w.File(QStringLiteral("d1")) : w.Dir());
    // The pane is empty and unchanged, so no question comes and the first entry is the file dialog
    // itself. It must have started in the scratch folder.
    QCOMPARE(DialogScript::Shown().constFirst().Folder, w.Dir());
}

QTEST_MAIN(FileCommandsTest)
#include "test_FileCommands.moc"
