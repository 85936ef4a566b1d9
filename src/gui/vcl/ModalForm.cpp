/*
 * Ends a modal form with an answer from the dialog script or, when the script gives none, with the
 * form's own exec().
 */
#include "ModalForm.h"

#include "ErrorDisplay.h"

#include <QDialog>

TModalResult ShowModal(QDialog& form, const std::function<TDialogShown()>& describe)
{
    if (DialogScript::Answers(TDialogKind::Form))
        if (const auto answer = DialogScript::Take(describe()))
            return answer->Result;
    return form.exec() == QDialog::Accepted ? TModalResult::mrOk : TModalResult::mrCancel;
}

TModalResult ShowModal(QDialog& form, const std::function<TDialogShown()>& describe,
                       const std::function<bool()>& accepting)
{
    while (DialogScript::Answers(TDialogKind::Form)) {
        const auto answer = DialogScript::Take(describe());
        if (!answer)
            break;
        // Any result but mrOk returns without running the action; after a failed mrOk the form is
        // described afresh.
        if (answer->Result != TModalResult::mrOk || Accepting(accepting))
            return answer->Result;
    }
    return form.exec() == QDialog::Accepted ? TModalResult::mrOk : TModalResult::mrCancel;
}

bool Accepting(const std::function<bool()>& action)
{
    // Stays false when the action throws, so an error counts as a refusal; an empty action counts
    // as success.
    bool done = false;
    ErrorDisplay::HandleEvent([&] { done = !action || action(); });
    return done;
}
