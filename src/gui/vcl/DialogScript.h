// Scripted answers for the modal dialogs, for tests.
//
// While the script is armed, each dialog of the layer (MessageDlg, InputQuery,
// the file dialogs' Execute, the error display, a form shown with ShowModal
// and the progress dialog of work in the background) records what it would
// show and takes the next queued answer instead of showing itself. A dialog
// that finds no answer queued, or one for another kind of dialog, reports
// itself through the failure hook and answers as a user who backs out would:
// Cancel, else No, else OK for a message; Cancel for a prompt, a file dialog, a
// form or a progress dialog; OK for the error display. So the command ends, and
// nothing waits for a user.
//
// Not armed (the program, and tests of the real dialogs) nothing changes.
#pragma once

#include "Dialogs.h"

#include <QList>
#include <QString>
#include <functional>
#include <initializer_list>
#include <optional>

enum class TDialogKind { Message, Prompt, OpenFile, SaveFile, Error, Form, Progress };

// What a dialog showed (or, while the script is armed, would have shown).
struct TDialogShown {
    TDialogKind Kind = TDialogKind::Message;
    QString Title;            // the window's title ("Confirm", the prompt's caption, "Open", "Save As")
    QString Text;             // message, error: the text as shown; prompt: the prompt text;
                              // form: what it shows, a line per field; progress: its label
    TMsgDlgType Type = TMsgDlgType::mtInformation;  // message; mtError for the error display
    unsigned Buttons = 0;     // message, error, form: the TMsgDlgBtn set (a form's buttons by their results)
    QString Value;            // prompt: the default offered; file dialog: the name offered
    // File dialogs only:
    QString Name;             // the dialog's name ("OD_Klartext")
    QString Folder;           // the folder offered
    QString Filter;
    int FilterIndex = 0;
    QString DefaultExt;
};

// One queued answer. Build it with the named constructors.
struct TScriptedAnswer {
    TDialogKind Kind = TDialogKind::Message;
    TModalResult Result = TModalResult::mrOk;  // message, form: the button; prompt, file: mrOk or mrCancel;
                                               // progress: mrOk lets the work run to its end, mrCancel cancels it
    QString Value;                             // prompt: the text entered; file: the name entered

    static TScriptedAnswer Button(TModalResult button) { return {TDialogKind::Message, button, {}}; }
    static TScriptedAnswer Prompt(const QString& text) { return {TDialogKind::Prompt, TModalResult::mrOk, text}; }
    static TScriptedAnswer PromptCancel() { return {TDialogKind::Prompt, TModalResult::mrCancel, {}}; }
    // A name as typed into the dialog: relative to the folder offered, or absolute.
    static TScriptedAnswer Open(const QString& name) { return {TDialogKind::OpenFile, TModalResult::mrOk, name}; }
    static TScriptedAnswer OpenCancel() { return {TDialogKind::OpenFile, TModalResult::mrCancel, {}}; }
    static TScriptedAnswer Save(const QString& name) { return {TDialogKind::SaveFile, TModalResult::mrOk, name}; }
    static TScriptedAnswer SaveCancel() { return {TDialogKind::SaveFile, TModalResult::mrCancel, {}}; }
    static TScriptedAnswer ErrorOk() { return {TDialogKind::Error, TModalResult::mrOk, {}}; }
    // The button of a form that gives this result.
    static TScriptedAnswer Form(TModalResult button) { return {TDialogKind::Form, button, {}}; }
    // A progress dialog: wait for the work to end, or cancel it as soon as the dialog shows.
    static TScriptedAnswer ProgressWait() { return {TDialogKind::Progress, TModalResult::mrOk, {}}; }
    static TScriptedAnswer ProgressCancel() { return {TDialogKind::Progress, TModalResult::mrCancel, {}}; }
};

namespace DialogScript {

// Arms the script with an empty queue and record; onUnexpected hears of each
// dialog that found no fitting answer (a description with kind, title, text).
void Arm(std::function<void(const QString&)> onUnexpected);
// Back to the real dialogs; drops the queue and the record.
void Disarm();
bool IsArmed();
// Whether dialogs of this kind take their answers from the script now (armed,
// and not shown for real).
bool Answers(TDialogKind kind);
// While armed, dialogs of these kinds show themselves (for tests of a real dialog
// within a command whose other dialogs are scripted). Arm clears the list.
void ShowReal(std::initializer_list<TDialogKind> kinds);

void Queue(const TScriptedAnswer& answer);
void Queue(std::initializer_list<TScriptedAnswer> answers);

// Every scripted dialog since Arm, in order, and the answers not yet taken.
const QList<TDialogShown>& Shown();
const QList<TScriptedAnswer>& Unused();

// "message", "prompt", "open dialog", "save dialog", "error", "form", "progress";
// and a line for a failure message.
QString KindName(TDialogKind kind);
QString Describe(const TDialogShown& shown);
QString Describe(const TScriptedAnswer& answer);

// For the dialogs: records shown and hands out its answer, or nothing when the
// real dialog is to be shown.
std::optional<TScriptedAnswer> Take(const TDialogShown& shown);

} // namespace DialogScript
