#include "Background.h"

#include "DialogScript.h"
#include "Forms.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <thread>

namespace {

// Eats the user's input to one window while it lives; painting and every
// other event go on. Other windows (a dialog over it) get their input.
class TInputBlock : public QObject {
public:
    explicit TInputBlock(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~TInputBlock() override { qApp->removeEventFilter(this); }
    TInputBlock(const TInputBlock&) = delete;
    TInputBlock& operator=(const TInputBlock&) = delete;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (!IsInput(event->type()))
            return false;
        const auto* widget = qobject_cast<QWidget*>(receiver);
        return widget && widget->window() == window_;
    }

private:
    static bool IsInput(QEvent::Type type)
    {
        switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
            return true;
        default:
            return false;
        }
    }

    const QWidget* window_;
};

class TBusyCursor {
public:
    TBusyCursor() { QGuiApplication::setOverrideCursor(Qt::BusyCursor); }
    ~TBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

// The label, a bar from 0 to 1000 and the cancel button (the default, so
// Enter cancels as well as Esc). Not modal: the window under it stays
// closable, and its input is eaten anyway.
class TProgressDialog : public QDialog {
public:
    TProgressDialog(const TBackgroundTask& task, QWidget* parent) : QDialog(parent), bar_(new QProgressBar(this))
    {
        setObjectName(QStringLiteral("BackgroundProgress"));
        setWindowTitle(task.Title);
        auto* label = new QLabel(task.Text, this);
        label->setWordWrap(true);
        bar_->setRange(0, 1000);
        bar_->setValue(0);
        bar_->setAccessibleName(task.Text);
        auto* cancel = new QPushButton(task.CancelCaption, this);
        cancel->setDefault(true);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(label);
        layout->addWidget(bar_);
        layout->addWidget(cancel, 0, Qt::AlignRight);
        setMinimumWidth(fontMetrics().averageCharWidth() * 45);
        cancel->setFocus();
    }

    void SetValue(int permille) { bar_->setValue(permille); }

private:
    QProgressBar* bar_;
};

} // namespace

// One run: the worker, the loop that waits for it, and the progress dialog.
class TBackgroundRun : public QObject {
public:
    TBackgroundRun(QWidget& window, const TBackgroundTask& task) : window_(window), task_(task) {}
    ~TBackgroundRun() override
    {
        control_.stop_.store(true);
        Wait();
    }
    TBackgroundRun(const TBackgroundRun&) = delete;
    TBackgroundRun& operator=(const TBackgroundRun&) = delete;

    bool Run(const std::function<void(TBackgroundControl&)>& work)
    {
        const TInputBlock block(&window_);
        const TBusyCursor busy;
        worker_ = std::thread([this, &work] {
            try {
                work(control_);
            } catch (...) {
                error_ = std::current_exception();
            }
            QMetaObject::invokeMethod(this, [this] { loop_.quit(); }, Qt::QueuedConnection);
        });

        QTimer showTimer;
        showTimer.setSingleShot(true);
        connect(&showTimer, &QTimer::timeout, this, [this] { ShowProgress(); });
        showTimer.start(task_.ShowAfter);
        QTimer progressTimer;
        connect(&progressTimer, &QTimer::timeout, this, [this] {
            if (dialog_)
                dialog_->SetValue(control_.permille_.load(std::memory_order_relaxed));
        });
        progressTimer.start(50);

        loop_.exec();
        Wait();
        delete dialog_;
        if (error_)
            std::rethrow_exception(error_);
        return !control_.stop_.load();
    }

    // Cancels and waits for the worker; the loop ends.
    void Stop()
    {
        Cancel();
        Wait();
        loop_.quit();
    }

private:
    void Cancel()
    {
        control_.stop_.store(true);
        if (dialog_)
            dialog_->hide();
    }

    void Wait()
    {
        if (worker_.joinable())
            worker_.join();
    }

    void ShowProgress()
    {
        if (control_.stop_.load())
            return;
        TDialogShown shown;
        shown.Kind = TDialogKind::Progress;
        shown.Title = task_.Title;
        shown.Text = task_.Text;
        if (const auto answer = DialogScript::Take(shown)) {
            if (answer->Result != TModalResult::mrOk)
                Cancel();
            return;
        }
        dialog_ = new TProgressDialog(task_, &window_);
        dialog_->SetValue(control_.permille_.load(std::memory_order_relaxed));
        connect(dialog_, &QDialog::rejected, this, [this] { Cancel(); });
        dialog_->show();
        dialog_->activateWindow();
    }

    QWidget& window_;
    const TBackgroundTask& task_;
    TBackgroundControl control_;
    std::thread worker_;
    std::exception_ptr error_;
    QEventLoop loop_;
    QPointer<TProgressDialog> dialog_;
};

namespace {
// The run of each window that has one (a window runs one at a time: it takes
// no input meanwhile).
QHash<const QWidget*, TBackgroundRun*>& Runs()
{
    static QHash<const QWidget*, TBackgroundRun*> runs;
    return runs;
}
} // namespace

bool RunInBackground(QWidget& window, const TBackgroundTask& task, const std::function<void(TBackgroundControl&)>& work)
{
    TBackgroundRun run(window, task);
    Runs().insert(&window, &run);
    struct Unregister {
        const QWidget* Window;
        ~Unregister() { Runs().remove(Window); }
    } unregister{&window};
    return run.Run(work);
}

void StopBackgroundWork(QWidget& window)
{
    if (TBackgroundRun* run = Runs().value(&window))
        run->Stop();
}

TBackgroundJob::TBackgroundJob(std::function<void(TBackgroundControl&)> work,
                               std::function<void(std::exception_ptr)> done)
    : receiver_(std::make_unique<QObject>())
{
    QObject* receiver = receiver_.get();
    worker_ = std::thread([this, receiver, work = std::move(work), done = std::move(done)] {
        std::exception_ptr error;
        try {
            work(control_);
        } catch (...) {
            error = std::current_exception();
        }
        if (!control_.stop_.load())
            QMetaObject::invokeMethod(receiver, [done, error] { done(error); }, Qt::QueuedConnection);
    });
}

TBackgroundJob::~TBackgroundJob()
{
    control_.stop_.store(true);
    if (worker_.joinable())
        worker_.join();
}
