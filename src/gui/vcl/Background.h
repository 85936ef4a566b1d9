// Long work on a worker thread while a window waits for it.
//
// The window takes no user input meanwhile (no typing, no clicks, no menu)
// but keeps painting, and the cursor shows that it is busy. Work that takes
// longer than a moment gets a progress dialog with one button that cancels
// it. The work is told to stop through a flag and must return soon after.
#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

class QObject;
class QWidget;
class TForm;

// How long work runs before its progress dialog shows, unless a task says otherwise.
inline constexpr std::chrono::milliseconds StandardShowAfter{333};

struct TBackgroundTask {
    QString Title;          // of the progress dialog
    QString Text;           // its label
    QString CancelCaption;  // its one button
    std::chrono::milliseconds ShowAfter = StandardShowAfter;  // the progress dialog shows only when the work takes longer
};

// What the work gets: where to report how far it is, and the flag to stop on.
class TBackgroundControl {
public:
    // The share done so far, 0 to 1; from any thread, as often as it likes.
    void Progress(double share) { permille_.store(int(share * 1000 + 0.5), std::memory_order_relaxed); }
    const std::atomic<bool>& Stop() const { return stop_; }

private:
    friend class TBackgroundRun;
    friend class TBackgroundJob;
    std::atomic<int> permille_{0};
    std::atomic<bool> stop_{false};
};

// Runs work on a worker thread and returns when it has returned. After
// task.ShowAfter a progress dialog shows how far it is (under an armed dialog
// script: a Progress dialog is recorded and its answer taken). It takes no
// focus, and only a deliberate act cancels: a click on its button, Space or
// Enter there once the user has moved to it with Tab, Esc in the dialog or in
// a window that waits, and its close box. Then the stop flag is set, the
// dialog closes at once, and the call still waits for the work. A task
// without a CancelCaption cannot be cancelled so. Closing the window cancels
// as well and waits for the work before the window closes.
//
// Returns true when the work ran to its end, false when it was cancelled (its
// results are then not to be used). An exception of the work comes out here.
bool RunInBackground(QWidget& window, const TBackgroundTask& task, const std::function<void(TBackgroundControl&)>& work);

// For a window that closes: cancels its work in the background, if any, and
// waits for it. Nothing happens without such work.
void StopBackgroundWork(QWidget& window);

// Work on a worker thread that does not hold the window up: the user goes on
// working meanwhile, and no progress dialog shows. It starts at once; once it
// has run to its end, done runs on the GUI thread with the work's exception,
// if it threw one. Destroying the job (with the window that owns it) cancels
// the work through the stop flag and waits for it; done then never runs.
class TBackgroundJob {
public:
    TBackgroundJob(std::function<void(TBackgroundControl&)> work, std::function<void(std::exception_ptr)> done);
    ~TBackgroundJob();
    TBackgroundJob(const TBackgroundJob&) = delete;
    TBackgroundJob& operator=(const TBackgroundJob&) = delete;

private:
    TBackgroundControl control_;
    std::unique_ptr<QObject> receiver_;  // done is delivered to it: it goes, and a late delivery with it
    std::thread worker_;
};

// Long work on the window's own thread that must not stall it (loading a large
// text into a pane). Between() is called between its pieces; when the last
// return to the event loop is longer ago than a moment, it returns there once,
// so that the windows repaint. From the first return on, the user's input to
// the windows shown is eaten until the work ends, and the cursor shows that the
// program is busy.
class TBreaks {
public:
    explicit TBreaks(QWidget* window);
    ~TBreaks();
    TBreaks(const TBreaks&) = delete;
    TBreaks& operator=(const TBreaks&) = delete;

    void Between();

private:
    class TState;
    QWidget* window_;
    TState* state_ = nullptr;  // from the first return on
    std::chrono::steady_clock::time_point last_;
};
