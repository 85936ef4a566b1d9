/*
 * Answers modal dialogs from inside their own event loops. Each armed answer is a timer from
 * WhenModalWidget that polls for a modal widget its predicate accepts, runs its action once and
 * deletes itself; the Answer functions and OnFileDialog only supply predicates and actions.
 * Actions first copy what the dialog shows, then close it. Problems go into the shared Failures
 * list instead of stopping the test, and the timers are kept in PendingAnswers so that
 * CancelPendingAnswers can withdraw the unused ones.
 */
#include "GuiDriver.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace GuiDriver {

QStringList& Failures()
{
    static QStringList failures;
    return failures;
}

namespace {
// The answers armed and not yet used up, for CancelPendingAnswers().
QList<QPointer<QTimer>>& PendingAnswers()
{
    // A QPointer turns null when its timer is deleted, so a used answer needs no removal by hand;
    // the next arming sweeps the nulls out.
    static QList<QPointer<QTimer>> pending;
    return pending;
}
} // namespace

void WhenModalWidget(std::function<bool(QWidget*)> matches, std::function<void(QWidget*)> act, int timeoutMs)
{
    auto* timer = new QTimer;
    PendingAnswers().removeAll(nullptr);
    PendingAnswers() << timer;
    // On the heap because the lambda captures by value and must keep one count from tick to tick.
    auto* waited = new int(0);
    // Waiting is counted in ticks, not by a clock: 5000 ms are 500 ticks without a match, and time
    // in which no event loop runs does not count.
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && matches(modal)) {
            // Stopped before act, which may run an event loop of its own (Enter does): a further
            // tick there would act on the same dialog again. The timer is deleted later because
            // this code runs inside its signal.
            timer->stop();
            act(modal);
            timer->deleteLater();
            delete waited;
            return;
        }
        *waited += 10;
        if (*waited >= timeoutMs) {
            timer->stop();
            Failures() << QStringLiteral("expected dialog did not appear (active modal: %1)")
                              .arg(modal ? QString::fromLatin1(modal->metaObject()->className()) : QStringLiteral("none"));
            // Whatever dialog is open is rejected, even one of another kind, so that the blocked
            // call returns.
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            timer->deleteLater();
            delete waited;
        }
    });
    timer->start();
}

void AnswerBox(BoxSeen* seen, const QString& button, int key)
{
    // The lambda runs after AnswerBox has returned: button is copied, but seen is a bare pointer
    // and must live until the box has been answered.
    WhenModal<QMessageBox>([=](QMessageBox* box) {
        if (seen) {
            seen->Shown = true;
            seen->Title = box->windowTitle();
            seen->Text = box->text();
            seen->Icon = box->icon();
            for (QAbstractButton* b : box->buttons())
                seen->Buttons << b->text();
            if (box->defaultButton())
                seen->DefaultButton = box->defaultButton()->text();
        }
        if (button.isEmpty()) {
            QTest::keyClick(box, Qt::Key(key));
            return;
        }
        // The text must match exactly, with its ampersand: "Yes" does not find "&Yes".
        for (QAbstractButton* b : box->buttons())
            if (b->text() == button) {
                b->click();
                return;
            }
        // Without the rejection the box would stay open and block the test.
        Failures() << QStringLiteral("message box has no button ") + button;
        box->reject();
    });
}

void AnswerPrompt(PromptSeen* seen, const QString& answer, bool cancel, bool keep)
{
    // The prompt: a dialog with a line edit and OK/Cancel (a file dialog has more).
    const auto isPrompt = [](QWidget* w) {
        return qobject_cast<QDialog*>(w) && !qobject_cast<QFileDialog*>(w) && w->findChild<QLineEdit*>() &&
            w->findChild<QDialogButtonBox*>();
    };
    WhenModalWidget(isPrompt, [=](QWidget* dialog) {
        // Not null, because isPrompt has found a line edit already.
        QLineEdit* field = dialog->findChild<QLineEdit*>();
        if (seen) {
            seen->Shown = true;
            seen->Title = dialog->windowTitle();
            if (const auto* label = dialog->findChild<QLabel*>())
                seen->Label = label->text();
            seen->Default = field->text();
            // True only if the whole default is selected: "ab" selected in "abc" gives false. An
            // empty default counts as selected.
            seen->DefaultSelected = field->selectedText() == field->text();
            seen->MaxLength = field->maxLength();
        }
        if (cancel) {
            QTest::keyClick(field, Qt::Key_Escape);
            return;
        }
        // With keep, the default is submitted as it stands and answer is ignored.
        if (!keep)
            field->setText(answer);
        QTest::keyClick(field, Qt::Key_Return);
    });
}

QLineEdit* NameField(QFileDialog* dialog)
{
    // Looks for the object name that Qt gives its own widget. Null means that the dialog has none,
    // which OnFileDialog checks before anything else uses the field.
    return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

QComboBox* TypeList(QFileDialog* dialog)
{
    return dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
}

void OnFileDialog(std::function<void(QFileDialog*)> act, FileDialogSeen* seen)
{
    WhenModal<QFileDialog>([=](QFileDialog* dialog) {
        // Qt sets this attribute when a native dialog stands in for its own, so finding the
        // widgets is not enough.
        if (!NameField(dialog) || !TypeList(dialog) || dialog->testAttribute(Qt::WA_DontShowOnScreen)) {
            Failures() << QStringLiteral("the file dialog is not Qt's own (a desktop's dialog in its place?)");
            dialog->reject();
            return;
        }
        if (seen) {
            seen->Shown = true;
            seen->OwnWidgets = NameField(dialog)->isVisible() && dialog->isVisible();
            seen->Title = dialog->windowTitle();
            // Canonical, so that it can be compared with ScratchFolder::Path even when the
            // temporary folder lies behind a link.
            seen->Folder = QFileInfo(dialog->directory().absolutePath()).canonicalFilePath();
            seen->NameField = NameField(dialog)->text();
            QComboBox* types = TypeList(dialog);
            for (int i = 0; i < types->count(); ++i)
                seen->Types << types->itemText(i);
            seen->Type = types->currentIndex();
            seen->DefaultSuffix = dialog->defaultSuffix();
        }
        act(dialog);
        // act must have closed the dialog by the time it returns; a name that the dialog refuses,
        // for one, ends up here.
        if (dialog->isVisible()) {
            Failures() << QStringLiteral("file dialog stayed open");
            dialog->reject();
        }
    });
}

void Enter(QFileDialog* dialog, const QString& name)
{
    QLineEdit* field = NameField(dialog);
    dialog->activateWindow();  // offscreen, a closed message box leaves no window active
    field->setFocus();
    // Activation and focus arrive through the event loop, hence the wait. After a failure the name
    // is typed all the same, and OnFileDialog deals with a dialog that stays open.
    if (!QTest::qWaitFor([field] { return field->hasFocus(); }, 2000))
        Failures() << QStringLiteral("file name field got no focus");
    field->setText(name);
    QTest::keyClick(field, Qt::Key_Return);
}

void Cancel(QFileDialog* dialog)
{
    QTest::keyClick(dialog, Qt::Key_Escape);
}

void AnswerEnter(const QString& name, FileDialogSeen* seen)
{
    // name is captured by copy, as the dialog comes after this function has returned.
    OnFileDialog([name](QFileDialog* d) { Enter(d, name); }, seen);
}

void AnswerCancel(FileDialogSeen* seen)
{
    OnFileDialog(Cancel, seen);
}

QMenu* OpenMenu(QMenuBar* bar, QMenu* menu)
{
    // actionGeometry is in the bar's own coordinates, which mouseClick expects.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000))
        Failures() << QStringLiteral("menu did not open: ") + menu->objectName();
    return menu;
}

void ChooseByKey(QMenu* menu, char key)
{
    QTest::keyClick(menu, key);
}

void TypeText(QWidget* widget, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\n'))
            QTest::keyClick(widget, Qt::Key_Return);
        else if (c.unicode() < 128)
            QTest::keyClick(widget, c.toLatin1());
        else {
            // A character outside the BMP is one key with both halves of its surrogate pair.
            const qsizetype width = (c.isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
            // In "a", an emoji, "b" (four units) the emoji at i = 1 has width 2; i moves to 2 here
            // and the loop's step takes it to 3, the "b". A high surrogate at the very end is sent
            // alone with width 1.
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, width), Qt::NoModifier);
            i += width - 1;
        }
    }
}

int CancelPendingAnswers()
{
    int cancelled = 0;
    // A timer that is gone or stopped has been used or has timed out, so only active ones count.
    for (const QPointer<QTimer>& timer : std::as_const(PendingAnswers()))
        if (timer && timer->isActive()) {
            // deleteLater waits for the event loop, where a timer still running could fire first.
            timer->stop();
            timer->deleteLater();
            ++cancelled;
        }
    PendingAnswers().clear();
    return cancelled;
}

} // namespace GuiDriver
