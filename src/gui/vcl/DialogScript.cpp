/*
 * Keeps one process-wide script that stands in for the dialogs. A test arms it and queues answers;
 * each dialog passes its description to Take before it shows itself. Take records the dialog and
 * pops the first queued answer if that fits, else reports the mismatch and backs out. The state
 * has no lock, so arming, queuing and taking belong on one thread.
 */
#include "DialogScript.h"

#include <QStringList>

namespace DialogScript {

namespace {

struct TScript {
    bool Armed = false;
    std::function<void(const QString&)> OnUnexpected;
    QList<TDialogKind> Real;
    QList<TScriptedAnswer> Answers;
    QList<TDialogShown> Shown;
};

TScript& Script()
{
    static TScript script;
    return script;
}

struct TButtonName {
    TMsgDlgBtn Button;
    TModalResult Result;
    const char* Name;
};

// Links each button bit with its result and name; the order here is the order in which Describe
// lists the buttons.
constexpr TButtonName ButtonNames[] = {
    {mbYes, TModalResult::mrYes, "Yes"},
    {mbNo, TModalResult::mrNo, "No"},
    {mbOK, TModalResult::mrOk, "OK"},
    {mbCancel, TModalResult::mrCancel, "Cancel"},
};

// A result without a button, such as mrNone, gives 0, which makes the mask test in Fits fail.
unsigned ButtonOf(TModalResult result)
{
    for (const TButtonName& b : ButtonNames)
        if (b.Result == result)
            return b.Button;
    return 0;
}

QString ResultName(TModalResult result)
{
    for (const TButtonName& b : ButtonNames)
        if (b.Result == result)
            return QString::fromLatin1(b.Name);
    return QStringLiteral("None");
}

// The answer of a user who backs out: what Esc or the close box gives.
TScriptedAnswer BackOut(const TDialogShown& shown)
{
    // A message with Yes and No but no Cancel is answered mrNo; one with OK alone, mrOk.
    TScriptedAnswer answer{shown.Kind, TModalResult::mrCancel, {}};
    if (shown.Kind == TDialogKind::Error)
        answer.Result = TModalResult::mrOk;
    else if (shown.Kind == TDialogKind::Message && !(shown.Buttons & mbCancel))
        answer.Result = (shown.Buttons & mbNo) ? TModalResult::mrNo : TModalResult::mrOk;
    return answer;
}

bool Fits(const TScriptedAnswer& answer, const TDialogShown& shown)
{
    if (answer.Kind != shown.Kind)
        return false;
    // The answer must press a button the dialog has: mrYes against OK and Cancel masks to 0 and
    // does not fit.
    if (shown.Kind == TDialogKind::Message || shown.Kind == TDialogKind::Error || shown.Kind == TDialogKind::Form)
        return (ButtonOf(answer.Result) & shown.Buttons) != 0;
    // Prompts, file dialogs and progress are judged by outcome alone; their Buttons play no part.
    return answer.Result == TModalResult::mrOk || answer.Result == TModalResult::mrCancel;
}

} // namespace

QString KindName(TDialogKind kind)
{
    switch (kind) {
    case TDialogKind::Message:
        return QStringLiteral("message");
    case TDialogKind::Prompt:
        return QStringLiteral("prompt");
    case TDialogKind::OpenFile:
        return QStringLiteral("open dialog");
    case TDialogKind::SaveFile:
        return QStringLiteral("save dialog");
    case TDialogKind::Error:
        return QStringLiteral("error");
    case TDialogKind::Form:
        return QStringLiteral("form");
    case TDialogKind::Progress:
        return QStringLiteral("progress");
    }
    return {};
}

void Arm(std::function<void(const QString&)> onUnexpected)
{
    // Replaces the whole state, so Queue and ShowReal must come after Arm or their effect is lost.
    Script() = TScript{true, std::move(onUnexpected), {}, {}, {}};
}

void Disarm()
{
    Script() = TScript{};
}

bool IsArmed()
{
    return Script().Armed;
}

void ShowReal(std::initializer_list<TDialogKind> kinds)
{
    // Replaces the earlier list rather than adding to it.
    Script().Real = kinds;
}

void Queue(const TScriptedAnswer& answer)
{
    Script().Answers << answer;
}

void Queue(std::initializer_list<TScriptedAnswer> answers)
{
    for (const TScriptedAnswer& answer : answers)
        Queue(answer);
}

const QList<TDialogShown>& Shown()
{
    // A reference to the live list: it grows with each scripted dialog and is emptied by Arm and
    // Disarm, so copy it to keep it.
    return Script().Shown;
}

const QList<TScriptedAnswer>& Unused()
{
    return Script().Answers;
}

QString Describe(const TDialogShown& shown)
{
    QString text = KindName(shown.Kind);
    if (!shown.Name.isEmpty())
        text += QLatin1Char(' ') + shown.Name;
    // Each piece is formatted on its own and then appended, so a "%1" inside a title is not filled
    // in by a later arg. A Yes/No message reads: message "Confirm": "Save?" [Yes,No].
    text += QStringLiteral(" \"%1\"").arg(shown.Title);
    if (!shown.Text.isEmpty())
        text += QStringLiteral(": \"%1\"").arg(shown.Text);
    if (shown.Kind == TDialogKind::Message || shown.Kind == TDialogKind::Form) {
        QStringList buttons;
        for (const TButtonName& b : ButtonNames)
            if (shown.Buttons & b.Button)
                buttons << QString::fromLatin1(b.Name);
        text += QStringLiteral(" [%1]").arg(buttons.join(QLatin1Char(',')));
    }
    if (shown.Kind == TDialogKind::Prompt)
        text += QStringLiteral(", offering \"%1\"").arg(shown.Value);
    // The two-argument arg fills both places in one pass, so a "%2" in the offered name stays as
    // it is.
    if (shown.Kind == TDialogKind::OpenFile || shown.Kind == TDialogKind::SaveFile)
        text += QStringLiteral(" offering \"%1\" in %2").arg(shown.Value, shown.Folder);
    return text;
}

QString Describe(const TScriptedAnswer& answer)
{
    QString text = KindName(answer.Kind) + QStringLiteral(" answered ") + ResultName(answer.Result);
    if (answer.Result == TModalResult::mrOk && (answer.Kind == TDialogKind::Prompt ||
                                                 answer.Kind == TDialogKind::OpenFile ||
                                                 answer.Kind == TDialogKind::SaveFile))
        text += QStringLiteral(" with \"%1\"").arg(answer.Value);
    return text;
}

bool Answers(TDialogKind kind)
{
    const TScript& script = Script();
    // The negation of Take's early return; whether an answer is queued does not matter here.
    return script.Armed && !script.Real.contains(kind);
}

std::optional<TScriptedAnswer> Take(const TDialogShown& shown)
{
    TScript& script = Script();
    // Returns before recording, so dialogs shown for real never appear in Shown.
    if (!script.Armed || script.Real.contains(shown.Kind))
        return std::nullopt;
    script.Shown << shown;
    // Only the head of the queue is compared, which enforces the order of the dialogs. An answer
    // that does not fit stays queued for a later dialog and shows up in Unused.
    if (!script.Answers.isEmpty() && Fits(script.Answers.constFirst(), shown))
        return script.Answers.takeFirst();

    const QString next = script.Answers.isEmpty() ? QStringLiteral("no answer queued")
                                                  : QStringLiteral("next queued: ") + Describe(script.Answers.constFirst());
    // The hook may be empty; the dialog is then still recorded and backed out of, just without a
    // report.
    if (script.OnUnexpected)
        script.OnUnexpected(QStringLiteral("unexpected %1 (%2)").arg(Describe(shown), next));
    return BackOut(shown);
}

} // namespace DialogScript
