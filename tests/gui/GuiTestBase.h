// The base of the GUI test classes and the fixtures they share.
//
// GuiTestBase arms the dialog script before each test function (init) and
// checks after it (cleanup) that every queued answer was taken and that the
// driver of the real dialogs recorded no failure. A dialog that comes without
// a queued answer fails the test at once, naming the dialog, and is answered
// as cancelled, so the command ends. A test of a real dialog calls
// UseRealDialogs() first; a real dialog left open for ten seconds (or as long
// as AllowModalFor says) fails the test and is closed.
//
//     class PaneTest : public GuiTestBase {
//         Q_OBJECT
//     private slots:
//         void something()
//         {
//             TestWindow w;
//             DialogScript::Queue({Answer::Button(mrYes), Answer::Open(QStringLiteral("da.kla"))});
//             ...run the command...
//             QCOMPARE(DialogScript::Shown()[0].Text, QStringLiteral("Änderungen verwerfen?"));
//         }
//     };
#pragma once

#include "DialogScript.h"
#include "U_io.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <initializer_list>

#include <sys/resource.h>

class QMenu;

using Answer = TScriptedAnswer;
using enum TModalResult;

class GuiTestBase : public QObject {
    Q_OBJECT
protected slots:
    // A derived class that has its own of these calls the base's first.
    void initTestCase();
    void init();
    void cleanup();

protected:
    // This test function shows the real dialogs of these kinds (all: every kind
    // of the platform's dialogs; the program's own forms and progress dialogs
    // only when named).
    static void UseRealDialogs(std::initializer_list<TDialogKind> kinds = {
                                   TDialogKind::Message, TDialogKind::Prompt, TDialogKind::OpenFile,
                                   TDialogKind::SaveFile, TDialogKind::Error});
    // A real dialog of this test function that works a while (a search inside
    // it) may stay open this long before the watchdog closes it.
    void AllowModalFor(int seconds) { modalLimitTicks_ = seconds * 10; }

private:
    void WatchModal();
    QTemporaryDir config_;
    QTimer watchdog_;
    QWidget* modal_ = nullptr;
    int modalTicks_ = 0;
    int modalLimitTicks_ = 100;  // of 100 ms
};

// Makes the current directory a fresh temporary folder for the fixture's life.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    QString Path() const { return path_; }  // canonical
    QString File(const QString& name) const { return path_ + QLatin1Char('/') + name; }

private:
    QString previous_;
    QTemporaryDir dir_;
    QString path_;
};

// The main window, shown, in a scratch folder of its own.
struct TestWindow {
    ScratchFolder Scratch;
    TF_Vexaro Form;

    TestWindow();
    QString Dir() const { return Scratch.Path(); }
    QString File(const QString& name) const { return Scratch.File(name); }
};

// ---- The window of the cipher commands ----------------------------------------

// Index of a side: the plain text (pane M_Klartext, flag Klar_geaendert,
// file Klar.tmp) or the coded text (M_Codetext, Code_geaendert, Code.tmp).
constexpr int Klar = 0;
constexpr int Code = 1;
inline constexpr const char* TmpName[2] = {"Klar.tmp", "Code.tmp"};
constexpr int Source(bool decode) { return decode ? Code : Klar; }
constexpr int Target(bool decode) { return decode ? Klar : Code; }

// Everything a cipher command may change.
struct State {
    QByteArray Pane[2];
    bool Flag[2] = {false, false};
    QByteArray Tmp[2];  // "<cannot read>" when missing or a folder

    bool operator==(const State&) const = default;
};
char* toString(const State& s);

// The window, shown, with a fresh current folder for the exchange files, and
// its cipher menus.
struct CipherWindow : TestWindow {
    TMemo* Pane(int side) const { return side == Klar ? Form.M_Klartext : Form.M_Codetext; }
    bool Flag(int side) const { return side == Klar ? Form.IsKlarGeaendert() : Form.IsCodeGeaendert(); }
    QString File(int side) const { return Scratch.File(QString::fromLatin1(TmpName[side])); }
    using TestWindow::File;

    // Puts a text into a pane as loading a file does (its flag is set when the text differs).
    void Load(int side, const QByteArray& bytes);
    State Snap() const;

    QMenu* Menu(bool decode) const;
    QMenu* Open(bool decode) const;  // opens the menu through the menu bar

    // Opens the menu and chooses the entry by its access key, with the
    // answers to its dialogs queued in order; returns the dialogs it showed.
    QStringList Run(bool decode, char key, std::initializer_list<TScriptedAnswer> answers);
};

// The scripted dialogs of the test so far, described.
QStringList Dialogs();
// The descriptions of the stop box with this text, and of the discard question.
QString ErrorBox(const QString& text);
QString DiscardQuestion();
// The descriptions of an information box, of one of the program's own forms
// (its title, its fields as lines, its buttons by result) and of a progress dialog.
QString InfoBox(const QString& text);
QString FormShown(const QString& title, const QStringList& lines, unsigned buttons);
QString ProgressShown(const QString& title, const QString& text);

// Lowers the soft file-size limit while it lives; a write beyond it fails
// with EFBIG instead of killing the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

// The kinds of the dialogs scripted so far in this test ("message", "open dialog"...).
QStringList ShownKinds();

QByteArray ReadAll(const QString& path);  // "<cannot read>" when it cannot be read
void WriteAll(const QString& path, const QByteArray& bytes);
QString Canonical(const QString& path);
QStringList Entries(const QString& dir);  // every name in the folder, hidden ones too, sorted

// A byte string from a literal, 0 bytes included.
template <std::size_t N>
QByteArray Bytes(const char (&text)[N])
{
    return QByteArray(text, qsizetype(N - 1));
}
