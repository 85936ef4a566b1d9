// Driving the real window and its real modal dialogs from tests.
//
// A modal dialog blocks the call that opens it, so the answer is armed
// beforehand: WhenModal<T>(act) polls for the next modal dialog of type T and
// hands it to act, which must close it. A dialog that never comes, or that act
// leaves open, is rejected after a few seconds and counted as a failure, so a
// test fails instead of hanging.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

class QAbstractButton;
class QMessageBox;
class TMenuItem;

namespace GuiDriver {

// Messages about dialogs that did not come or were not closed; a test checks
// that this is empty at its end (see Failures()).
QStringList& Failures();

void WhenModalWidget(std::function<bool(QWidget*)> matches, std::function<void(QWidget*)> act, int timeoutMs = 5000);

template <class T>
void WhenModal(std::function<void(T*)> act, int timeoutMs = 5000)
{
    WhenModalWidget([](QWidget* w) { return qobject_cast<T*>(w) != nullptr; },
                    [act](QWidget* w) { act(qobject_cast<T*>(w)); }, timeoutMs);
}

// What a message box showed, captured before it was answered.
struct BoxSeen {
    bool Shown = false;
    QString Title;
    QString Text;
    int Icon = -1;  // QMessageBox::Icon
    QStringList Buttons;
    QString DefaultButton;
};

// Answers the next message box by clicking the button with this text ("&Yes",
// "&No", "OK"), or with a key (Qt::Key_Escape, Qt::Key_Return) when button is
// empty; records what it showed into seen.
void AnswerBox(BoxSeen* seen, const QString& button, int key = 0);

// Answers the next one-line prompt: sets the field's text (unless keep) and
// presses Return, or presses Escape when cancel is true. Records the title,
// the prompt text and the field's default.
struct PromptSeen {
    bool Shown = false;
    QString Title;
    QString Label;
    QString Default;
    bool DefaultSelected = false;
    int MaxLength = 0;
};
void AnswerPrompt(PromptSeen* seen, const QString& answer, bool cancel = false, bool keep = false);

// Answers the next file dialog by typing the name into its name field and
// pressing Return (empty name: cancel with Escape). onShown, if given, sees
// the dialog before it is answered.
void AnswerFileDialog(const QString& name, std::function<void(QDialog*)> onShown = {});

// Opens a drop-down menu of the menu bar with a mouse click (its opening event
// runs) and returns it; chooses an entry of an open menu by its access key.
QMenu* OpenMenu(QMenuBar* bar, QMenu* menu);
void ChooseByKey(QMenu* menu, char key);

// Types text into a widget, umlauts included.
void TypeText(QWidget* widget, const QString& text);

// Makes the current directory a fresh temporary folder for the test's life.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    QString Path() const { return dir_.path(); }
    QString File(const QString& name) const { return dir_.filePath(name); }

private:
    QString previous_;
    QTemporaryDir dir_;
};

QByteArray ReadAll(const QString& path);
void WriteAll(const QString& path, const QByteArray& bytes);

// Watches for modal dialogs that must not come: every one that opens while
// the watch lives is recorded ("<class>: <title>") and rejected, so that the
// call that opened it returns instead of hanging.
class NoModalWatch {
public:
    NoModalWatch();
    const QStringList& Seen() const { return seen_; }

private:
    QTimer timer_;
    QStringList seen_;
};

// Answers the next message boxes in turn, the i-th by clicking the button
// with the text buttons[i] (as AnswerBox does), arming each only after the
// one before was answered; appends what each showed to seen. For commands
// that show more than one box, such as the discard question and then an
// error.
void AnswerBoxes(std::vector<BoxSeen>* seen, const QStringList& buttons);

// While it lives, every modal dialog that matches is unexpected: it is recorded
// in Failures() and rejected, so that the test fails instead of hanging.
class ForbidModal {
public:
    ForbidModal(std::function<bool(QWidget*)> matches, QString what);
    ~ForbidModal();
    ForbidModal(const ForbidModal&) = delete;
    ForbidModal& operator=(const ForbidModal&) = delete;

    template <class T>
    static std::function<bool(QWidget*)> OfType()
    {
        return [](QWidget* w) { return qobject_cast<T*>(w) != nullptr; };
    }

private:
    QTimer timer_;
};

// Drops the answers armed with WhenModal (and the helpers built on it) that
// no dialog has used yet, so that they cannot act in a later test; returns
// how many there were. For a test's cleanup: an answer still armed when the
// test ends means that a dialog it waited for did not come.
int CancelPendingAnswers();

} // namespace GuiDriver
