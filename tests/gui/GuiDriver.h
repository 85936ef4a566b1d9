// Driving the real window and its real modal dialogs from tests (the tests of
// a real dialog; the commands' dialogs are scripted, see GuiTestBase.h).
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
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

class QAbstractButton;
class QComboBox;
class QFileDialog;
class QLineEdit;
class QMessageBox;
class TMenuItem;

namespace GuiDriver {

// Messages about dialogs that did not come or were not closed; the test base
// fails a test that leaves any.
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

// ---- The real file dialog (Qt's own) ----

// What a file dialog showed, captured before it was answered.
struct FileDialogSeen {
    bool Shown = false;
    bool OwnWidgets = false;  // Qt's own dialog shown, with its name field: not the desktop's
    QString Title;
    QString Folder;  // canonical
    QString NameField;
    QStringList Types;
    int Type = -1;
    QString DefaultSuffix;
};

QLineEdit* NameField(QFileDialog* dialog);
QComboBox* TypeList(QFileDialog* dialog);

// Answers the next real file dialog with act, which must close it (an answer
// that leaves it open is a failure, and the dialog is rejected). A dialog
// without Qt's own widgets (the desktop's dialog in its place) is a failure
// too, and is rejected.
void OnFileDialog(std::function<void(QFileDialog*)> act, FileDialogSeen* seen = nullptr);

// Types a name into the name field and presses Return, as a user does. The
// field must have the focus, as it has for a user who types: only then does
// the dialog drop the file selected in its list (the one it offered) in
// favour of the typed name.
void Enter(QFileDialog* dialog, const QString& name);
// Esc.
void Cancel(QFileDialog* dialog);

void AnswerEnter(const QString& name, FileDialogSeen* seen = nullptr);
void AnswerCancel(FileDialogSeen* seen = nullptr);

// Opens a drop-down menu of the menu bar with a mouse click (its opening event
// runs) and returns it; chooses an entry of an open menu by its access key.
QMenu* OpenMenu(QMenuBar* bar, QMenu* menu);
void ChooseByKey(QMenu* menu, char key);

// Types text into a widget, umlauts included.
void TypeText(QWidget* widget, const QString& text);

// Drops the answers armed with WhenModal (and the helpers built on it) that
// no dialog has used yet, so that they cannot act in a later test; returns
// how many there were. For a test's cleanup: an answer still armed when the
// test ends means that a dialog it waited for did not come.
int CancelPendingAnswers();

} // namespace GuiDriver
