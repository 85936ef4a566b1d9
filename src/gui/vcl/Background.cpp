#include "Background.h"

#include "DialogScript.h"
#include "Forms.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QList>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <thread>

namespace {

// Eats the user's input to some windows while it lives; painting and every
// other event go on. Other windows (a dialog over them) get their input. An Esc
// for one of them is handed on (the caller may cancel with it).
class TInputBlock : public QObject {
public:
    TInputBlock(QList<QWidget*> windows, std::function<void()> onEscape = {})
        : windows_(std::move(windows)), onEscape_(std::move(onEscape))
    {
        qApp->installEventFilter(this);
    }
    ~TInputBlock() override { qApp->removeEventFilter(this); }
    TInputBlock(const TInputBlock&) = delete;
    TInputBlock& operator=(const TInputBlock&) = delete;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (!IsInput(event->type()))
            return false;
        const auto* widget = qobject_cast<QWidget*>(receiver);
        if (!widget || !windows_.contains(widget->window()))
            return false;
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && onEscape_)
            onEscape_();
        return true;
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

    const QList<QWidget*> windows_;
    const std::function<void()> onEscape_;
};

// The windows that wait: the given one and every other window shown now (a
// modal dialog over it); not the ones that open later (the progress dialog, a
// question on closing).
QList<QWidget*> WaitingWindows(QWidget* window)
{
    QList<QWidget*> windows{window};
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !windows.contains(w))
            windows << w;
    return windows;
}

class TBusyCursor {
public:
    TBusyCursor() { QGuiApplication::setOverrideCursor(Qt::BusyCursor); }
    ~TBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

// The cancel button of a progress dialog. Only a deliberate act cancels: a
// click, or Space or Enter once the user has moved the focus here with Tab.
// A key typed for the window under the dialog, which has gone on to the
// button because the dialog came up meanwhile, does nothing.
class TCancelButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    void Arm() { armed_ = hasFocus(); }

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        armed_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
        QPushButton::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        armed_ = false;
        QPushButton::focusOutEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!IsPressKey(event)) {
            QPushButton::keyPressEvent(event);
            return;
        }
        if (armed_ && !event->isAutoRepeat())
            click();
        event->accept();
    }
    void keyReleaseEvent(QKeyEvent* event) override
    {
        if (IsPressKey(event))
            event->accept();
        else
            QPushButton::keyReleaseEvent(event);
    }

private:
    static bool IsPressKey(const QKeyEvent* event)
    {
        return event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
            event->key() == Qt::Key_Select;
    }

    bool armed_ = false;
};

// The label, a bar from 0 to 1000 and the cancel button. It opens without
// taking the focus from the window the user works in, and no button is its
// default: Enter there cancels nothing. Not modal: the window under it stays
// closable, and its input is eaten anyway.
class TProgressDialog : public QDialog {
public:
    TProgressDialog(const TBackgroundTask& task, QWidget* parent)
        : QDialog(parent), bar_(new QProgressBar(this)), cancel_(new TCancelButton(task.CancelCaption, this))
    {
        setObjectName(QStringLiteral("BackgroundProgress"));
        setWindowTitle(task.Title);
        setAttribute(Qt::WA_ShowWithoutActivating);
        auto* label = new QLabel(task.Text, this);
        label->setWordWrap(true);
        bar_->setRange(0, 1000);
        bar_->setValue(0);
        bar_->setAccessibleName(task.Text);
        cancel_->setAutoDefault(false);
        cancel_->setDefault(false);
        connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(label);
        layout->addWidget(bar_);
        layout->addWidget(cancel_, 0, Qt::AlignRight);
        setMinimumWidth(fontMetrics().averageCharWidth() * 45);
    }

    void SetValue(int permille) { bar_->setValue(permille); }

protected:
    // Tab and Shift+Tab: the button is the only stop, so the focus may already
    // be there; either way it is now there on purpose.
    bool focusNextPrevChild(bool next) override
    {
        const bool moved = QDialog::focusNextPrevChild(next);
        cancel_->Arm();
        return moved;
    }

private:
    QProgressBar* bar_;
    TCancelButton* cancel_;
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
        // Esc in a waiting window cancels too, also before the dialog shows:
        // the one key whose purpose is to stop.
        const TInputBlock block(WaitingWindows(&window_), [this] {
            if (!task_.CancelCaption.isEmpty())
                Cancel();
        });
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
        // Over a modal dialog that waits too (else that would block it), else over the window.
        QWidget* modal = QApplication::activeModalWidget();
        dialog_ = new TProgressDialog(task_, modal ? modal : &window_);
        dialog_->SetValue(control_.permille_.load(std::memory_order_relaxed));
        connect(dialog_, &QDialog::rejected, this, [this] { Cancel(); });
        dialog_->show();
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

// ---- Breaks in long work on the window's own thread ----

namespace {
// How long work may hold the event loop before it returns there.
constexpr std::chrono::milliseconds Moment{40};
} // namespace

class TBreaks::TState {
public:
    explicit TState(QWidget* window) : block_(WaitingWindows(window)) {}

private:
    TInputBlock block_;
    TBusyCursor busy_;
};

TBreaks::TBreaks(QWidget* window) : window_(window), last_(std::chrono::steady_clock::now()) {}

TBreaks::~TBreaks()
{
    delete state_;
}

void TBreaks::Between()
{
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < Moment)
        return;
    if (!state_)
        state_ = new TState(window_ ? window_->window() : nullptr);
    QCoreApplication::processEvents();
    last_ = std::chrono::steady_clock::now();
}
