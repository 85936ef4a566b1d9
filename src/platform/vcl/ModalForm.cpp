/*
 * Takes the answer from DialogScript if it has one, otherwise runs the dialog.
 */
#include "ModalForm.h"

#include <QDialog>

TModalResult ShowModal(QDialog& form, const TDialogShown& shown)
{
    if (const auto answer = DialogScript::Take(shown))
        return answer->Result;
    return form.exec() == QDialog::Accepted ? TModalResult::mrOk : TModalResult::mrCancel;
}
