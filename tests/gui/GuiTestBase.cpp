/*
 * Gives each GUI test a clean start and turns what went wrong outside the test's own checks into a
 * failure. init arms the dialog script and starts a timer, WatchModal runs on that timer and
 * closes a modal window left open too long, and cleanup disarms everything before it judges the
 * answers left over. Fixtures that cannot fail a test themselves, such as TestWindow and WriteAll,
 * add a line to GuiDriver::Failures(), which cleanup reads. The box helpers build a TDialogShown
 * and describe it with the same function as the dialogs shown, so tests compare plain strings.
 */
#include "GuiTestBase.h"

#include "ErrorDisplay.h"
#include "GuiDriver.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <csignal>

void GuiTestBase::initTestCase()
{
    // Qt's file dialog keeps its history in the user's configuration: keep
    // the tests' runs away from it.
    QVERIFY(config_.isValid());
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
    // One tick is 100 ms, the unit of modalLimitTicks_: the default of 100 ticks is ten seconds,
    // and AllowModalFor(30) sets 300.
    watchdog_.setInterval(100);
    connect(&watchdog_, &QTimer::timeout, this, &GuiTestBase::WatchModal);
}

void GuiTestBase::init()
{
    GuiDriver::Failures().clear();
    // The file dialog warns when Qt's name field that it relies on is missing.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("fileNameEdit")));
    DialogScript::Arm([](const QString& what) { QTest::qFail(qPrintable(what), __FILE__, __LINE__); });
    modal_ = nullptr;
    modalTicks_ = 0;
    modalLimitTicks_ = 100;
    watchdog_.start();
}

void GuiTestBase::cleanup()
{
    watchdog_.stop();
    QStringList unused;
    // Collected before Disarm and judged at the end: QVERIFY2 leaves the function on failure, so
    // everything must be reset by then.
    for (const TScriptedAnswer& answer : DialogScript::Unused())
        unused << DialogScript::Describe(answer);
    DialogScript::Disarm();
    // An answer armed for a real dialog that never came must not act in the next test.
    const int pending = GuiDriver::CancelPendingAnswers();
    // A test that failed midway often leaves answers untaken; reporting them too would hide the
    // first cause.
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(unused.isEmpty(), qPrintable(QStringLiteral("answers not taken: ") + unused.join(QStringLiteral("; "))));
    QVERIFY2(pending == 0, "a real dialog that the test waited for did not come");
    QVERIFY2(GuiDriver::Failures().isEmpty(), qPrintable(GuiDriver::Failures().join(QStringLiteral("; "))));
}

void GuiTestBase::UseRealDialogs(std::initializer_list<TDialogKind> kinds)
{
    DialogScript::ShowReal(kinds);
}

// A real dialog that nobody answers would block the test until the
// executable's watchdog ends every test: close it after ten seconds and fail.
void GuiTestBase::WatchModal()
{
    QWidget* modal = QApplication::activeModalWidget();
    // A different modal window, or none, starts the count afresh, so several short dialogs in a
    // row never add up to the limit.
    if (!modal || modal != modal_) {
        modal_ = modal;
        modalTicks_ = 0;
        return;
    }
    if (++modalTicks_ < modalLimitTicks_)
        return;
    QTest::qFail(qPrintable(QStringLiteral("dialog left open: %1 \"%2\"")
                                .arg(QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle())),
                 __FILE__, __LINE__);
    // Rejecting ends the dialog's exec() as a cancel would, so the command blocked in it returns
    // and the test can end.
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
    modal_ = nullptr;
    modalTicks_ = 0;
}

// The members are initialised in the order of their declaration, so dir_ exists when path_ reads
// it.
ScratchFolder::ScratchFolder() : previous_(QDir::currentPath()), path_(Canonical(dir_.path()))
{
    QDir::setCurrent(path_);
}

ScratchFolder::~ScratchFolder()
{
    // Runs before dir_ is destroyed, so the process has left the folder when QTemporaryDir deletes
    // it.
    QDir::setCurrent(previous_);
}

TestWindow::TestWindow()
{
    Form.show();
    // QVERIFY in a constructor would not end the test, so the failure is recorded for cleanup.
    if (!QTest::qWaitForWindowExposed(&Form))
        GuiDriver::Failures() << QStringLiteral("window not exposed");
}

namespace {
// Bytes as a test's failure message shows them: printable ASCII as it is, the rest as "\\xNN".
QByteArray Printable(const QByteArray& bytes)
{
    QByteArray out;
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        // The backslash is escaped as well, so that a real one cannot be taken for an escape: byte
        // 0xC4 gives \xc4, a backslash \x5c.
        out += (u >= 32 && u < 127 && c != '\\') ? QByteArray(1, c) : "\\x" + QByteArray::number(u, 16);
    }
    return out;
}
} // namespace

// QCOMPARE finds this overload through State and frees the returned text with delete[], which is
// why it comes from qstrdup.
char* toString(const State& s)
{
    QByteArray text;
    for (int i : {Klar, Code})
        text += QByteArray(TmpName[i]).chopped(4) + ": pane \"" + Printable(s.Pane[i]) + "\" " +
            (s.Flag[i] ? "changed" : "unchanged") + ", file \"" + Printable(s.Tmp[i]) + "\"; ";
    return qstrdup(text.constData());
}

void CipherWindow::Load(int side, const QByteArray& bytes)
{
    Pane(side)->LoadFromBytes(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

State CipherWindow::Snap() const
{
    State s;
    for (int i : {Klar, Code}) {
        s.Pane[i] = QByteArray::fromStdString(Pane(i)->Text());
        s.Flag[i] = Flag(i);
        s.Tmp[i] = ReadAll(File(i));
    }
    return s;
}

QMenu* CipherWindow::Menu(bool decode) const
{
    return (decode ? Form.MI_Decodieren : Form.MI_Codieren)->DropDown();
}

QMenu* CipherWindow::Open(bool decode) const
{
    return GuiDriver::OpenMenu(Form.Menu_Main->Bar(), Menu(decode));
}

QStringList CipherWindow::Run(bool decode, char key, std::initializer_list<TScriptedAnswer> answers)
{
    // Shown() holds the dialogs of the whole test; those after this count belong to this command.
    const qsizetype before = DialogScript::Shown().size();
    QMenu* menu = Open(decode);
    DialogScript::Queue(answers);
    GuiDriver::ChooseByKey(menu, key);
    return Dialogs().mid(before);
}

QStringList Dialogs()
{
    QStringList dialogs;
    for (const TDialogShown& shown : DialogScript::Shown())
        dialogs << DialogScript::Describe(shown);
    return dialogs;
}

QString ErrorBox(const QString& text)
{
    TDialogShown box;
    box.Kind = TDialogKind::Error;
    box.Title = ErrorDisplay::Title();
    box.Text = text;
    box.Type = TMsgDlgType::mtError;
    box.Buttons = mbOK;
    return DialogScript::Describe(box);
}

QString DiscardQuestion()
{
    TDialogShown box;
    box.Title = QStringLiteral("Confirm");
    box.Text = QStringLiteral("Änderungen verwerfen?");
    box.Type = TMsgDlgType::mtConfirmation;
    box.Buttons = mbYes | mbNo;
    return DialogScript::Describe(box);
}

QString InfoBox(const QString& text)
{
    TDialogShown box;
    box.Title = QStringLiteral("Information");
    box.Text = text;
    box.Type = TMsgDlgType::mtInformation;
    box.Buttons = mbOK;
    return DialogScript::Describe(box);
}

QString FormShown(const QString& title, const QStringList& lines, unsigned buttons)
{
    TDialogShown form;
    form.Kind = TDialogKind::Form;
    form.Title = title;
    form.Text = lines.join(QLatin1Char('\n'));
    form.Buttons = buttons;
    return DialogScript::Describe(form);
}

QString ProgressShown(const QString& title, const QString& text)
{
    TDialogShown progress;
    progress.Kind = TDialogKind::Progress;
    progress.Title = title;
    progress.Text = text;
    return DialogScript::Describe(progress);
}

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    // Ignored before the limit drops, since the signal's default action ends the process. Only the
    // soft limit changes, so the destructor may raise it again without privileges; it undoes both
    // in reverse order.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit lowered = previous_;
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
}

QStringList ShownKinds()
{
    QStringList kinds;
    for (const TDialogShown& shown : DialogScript::Shown())
        kinds << DialogScript::KindName(shown.Kind);
    return kinds;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // A fixed text instead of a failure lets a State with a missing file be compared like any
    // other.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<cannot read>");
    return file.readAll();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        GuiDriver::Failures() << QStringLiteral("cannot write ") + path;
}

QString Canonical(const QString& path)
{
    return QFileInfo(path).canonicalFilePath();
}

QStringList Entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
