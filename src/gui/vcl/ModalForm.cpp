#include "ModalForm.h"

#include <QDialog>

TModalResult ShowModal(QDialog& form, const std::function<TDialogShown()>& describe)
{
    if (DialogScript::IsArmed())
        if (const auto answer = DialogScript::Take(describe()))
            return answer->Result;
    return form.exec() == QDialog::Accepted ? TModalResult::mrOk : TModalResult::mrCancel;
}
