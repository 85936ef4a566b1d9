// "Analyse" → "Brechen" on a full coded pane, through the real window and menu
// entry: a 16 MiB German text (TMemo::Capacity bytes), coded with Vigenère,
// broken by the analysis core on its worker thread.
//
//  - Repainting: while the break runs on its worker thread, the coded pane asks
//    to be repainted every 10 ms; the longest gap between two of its paints is
//    printed (goal: at most 100 ms). Printed too: the time of copying the pane
//    before the worker starts, of the worker, and of making the result window
//    after it, each on its own, and the longest gap of the whole command.
//  - Cancel: half a second after the worker started, "Abbrechen" of the real
//    progress dialog is clicked, several times; printed are the medians of the
//    time until the progress dialog has closed (goal: at most 0.2 s) and until
//    the window takes input again. The same once more as soon as the dialog
//    shows, in the break's first phase.
//  - Stalls: the longest time the window's event loop does not come round
//    (goal: at most 300 ms outside the worker) during "Häufigkeiten" (its
//    window closed at once), during "Übernehmen" of a break found at once
//    (making "Ergebnis" with its plain text, then taking it over), and how
//    soon "Abbrechen" of "Häufigkeiten" gives the window back.
//
//   build/bench/bench_window            (runs offscreen unless QT_QPA_PLATFORM is set)
//   build/bench/bench_window --langsam  (a slow stand-in for the core: the window's part alone)
//   build/bench/bench_window --eine-zeile  (the text as one line of 16 MiB, as coded texts often come)
//
// "Analyse" → "Von Hand" on a 1 MiB coded text (--von-hand runs only this part):
//  - how long the window takes from the menu command until it shows (goal: at most 300 ms);
//  - on each page, how long a change of the key takes until "Klartext:" shows
//    the new plain text of the first 20,000 letters, painted (goal: at most 50 ms);
//    the median and the slowest of a few changes.
#include "Codealgo.h"
#include "DialogScript.h"
#include "GermanText.h"
#include "U_VonHand.h"
#include "U_VonHand_Seiten.h"
#include "U_io.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <time.h>
#include <vector>

namespace {

constexpr int CancelRuns = 5;

// Records the time of each paint of a widget.
class PaintClock : public QObject {
public:
    explicit PaintClock(const QElapsedTimer& clock) : clock_(clock) {}
    std::vector<qint64> Times;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            Times.push_back(clock_.elapsed());
        return false;
    }

private:
    const QElapsedTimer& clock_;
};

QDialog* ProgressDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("BackgroundProgress") && w->isVisible())
            return qobject_cast<QDialog*>(w);
    return nullptr;
}

// A break that takes ten seconds unless cancelled: the window's part alone.
Analyse::Ergebnis SlowBreak(const std::string& text, const Analyse::Steuerung& s, bool& cancelled)
{
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end && !(s.Abbrechen && s.Abbrechen->load())) {
        if (s.Fortschritt)
            s.Fortschritt(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    cancelled = s.Abbrechen && s.Abbrechen->load();
    Analyse::Ergebnis e;
    e.Belege.Buchstaben = text.size();
    return e;
}

// The longest time the event loop did not come round, from a timer that asks
// to run every 5 ms; also when something happened, on the same clock.
class StallMeter : public QObject {
public:
    explicit StallMeter(const QElapsedTimer& clock) : clock_(clock)
    {
        connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
    }
    void Start()
    {
        longest_ = 0;
        last_ = clock_.elapsed();
        timer_.start(5);
    }
    qint64 Stop()
    {
        timer_.stop();
        Tick();
        return longest_;
    }
    std::function<void(qint64)> OnTick;

private:
    void Tick()
    {
        const qint64 now = clock_.elapsed();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
        if (OnTick)
            OnTick(now);
    }
    const QElapsedTimer& clock_;
    QTimer timer_;
    qint64 last_ = 0, longest_ = 0;
};

// When the worker ran, on the clock of the command (-1: not yet).
struct WorkerTimes {
    std::atomic<qint64> Start{-1};
    std::atomic<qint64> End{-1};
};

void Break(TF_Vexaro& form)
{
    form.MI_Analyse_Brechen->Action()->trigger();
}

// The longest gap between paints within [from, to].
qint64 LongestGap(const std::vector<qint64>& times, qint64 from, qint64 to)
{
    qint64 last = from, longest = 0;
    for (qint64 t : times)
        if (t >= from && t <= to) {
            longest = std::max(longest, t - last);
            last = t;
        }
    return std::max(longest, to - last);
}

// The processor time of the calling thread: on a machine that others share, it
// shows what the GUI thread itself spent, where the time on the clock also
// holds the waits for the processor.
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Times a change of the key on the page shown until its plain text is painted.
template <typename Change>
void TimeChanges(TF_VonHand& w, const char* page, int times, Change change)
{
    std::vector<double> ms, cpu;
    QElapsedTimer clock;
    for (int i = 0; i < times; ++i) {
        clock.start();
        const double cpu0 = ThreadCpuMs();
        change(i);
        w.M_Klartext->viewport()->repaint();
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        cpu.push_back(ThreadCpuMs() - cpu0);
        QApplication::processEvents();
    }
    std::printf("Von Hand, key change on \"%s\": median %.1f ms, slowest %.1f ms of %d (goal: <= 50 ms); "
                "processor time of the GUI thread: median %.1f ms, most %.1f ms\n",
                page, Median(ms), *std::max_element(ms.begin(), ms.end()), times, Median(cpu),
                *std::max_element(cpu.begin(), cpu.end()));
}

// "Von Hand" on a coded pane: opening the window, then key changes on each page.
void VonHand(TF_Vexaro& form)
{
    QElapsedTimer clock;
    qint64 shown = -1;
    double cpu0 = 0, cpuShown = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* w = qobject_cast<TF_VonHand*>(QApplication::activeModalWidget());
        if (!w || !w->isVisible())
            return;
        poll.stop();
        w->repaint();
        shown = clock.elapsed();
        cpuShown = ThreadCpuMs() - cpu0;
        TimeChanges(*w, "Cäsar", 25, [w](int i) { w->Caesar->SE_Verschiebung->setValue(i + 1); });
        w->TC_Seiten->setCurrentWidget(w->Schluesselwort);
        TimeChanges(*w, "Schlüsselwort", 26, [w](int i) { w->Schluesselwort->Zuordnen(i, 25 - i); });
        w->TC_Seiten->setCurrentWidget(w->Vigenere);
        w->Vigenere->E_Schluessel->setFocus();
        w->Vigenere->SE_Laenge->setValue(13);
        TimeChanges(*w, "Vigenère", 20, [w](int) { QTest::keyClick(w->Vigenere->E_Schluessel, Qt::Key_Up); });
        w->TC_Seiten->setCurrentWidget(w->Vertauschung);
        w->Vertauschung->SE_Spalten->setValue(9);
        TimeChanges(*w, "Vertauschung", 16, [w](int i) { w->Vertauschung->Verschieben(i % 8, 1); });
        w->reject();
    });
    poll.start(1);
    clock.start();
    cpu0 = ThreadCpuMs();
    form.MI_Analyse_VonHand->Action()->trigger();
    std::printf("Von Hand, the window shown and painted after %lld ms (goal: <= 300 ms); processor time of the GUI "
                "thread: %.1f ms\n",
                static_cast<long long>(shown), cpuShown);
}

} // namespace

static bool WriteHeldOutProse(const QString& name, qsizetype size, bool oneLine)
{
    QFile source(QStringLiteral(VEXARO_DATA_DIR "/test-deutsch.txt"));
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QByteArray prose = source.readAll();
    if (oneLine)
        prose.replace("\r\n", " ");
    QFile file(name);
    if (prose.isEmpty() || !file.open(QIODevice::WriteOnly))
        return false;
    for (qsizetype written = 0; written < size; written += prose.size())
        if (file.write(prose.first(std::min(prose.size(), size - written))) < 0)
            return false;
    return true;
}

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    bool slow = false, oneLine = false, vonHand = false;
    for (int i = 1; i < argc; ++i) {
        slow = slow || std::strcmp(argv[i], "--langsam") == 0;
        oneLine = oneLine || std::strcmp(argv[i], "--eine-zeile") == 0;
        vonHand = vonHand || std::strcmp(argv[i], "--von-hand") == 0;
    }
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path())) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }

    {
        // A 1 MiB coded text for "Von Hand"; the break behind its hints runs meanwhile, as it does for a user.
        if (!WriteHeldOutProse(QString::fromLatin1(Codealgo::KlarDatei), 1 << 20, oneLine)) {
            std::fprintf(stderr, "cannot write the text\n");
            return 1;
        }
        Codealgo::Codieren_Vigenere("Geheimschrift");
        TF_Vexaro form;
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            return 1;
        form.M_Codetext->LoadFromFile(QString::fromLatin1(Codealgo::CodeDatei));
        VonHand(form);
        if (vonHand)
            return 0;
    }

    // The pane takes the coded text as the file "Code.tmp" holds it: held-out
    // German prose (which the analysis was not built from), repeated to the
    // pane's capacity, so that the break succeeds as it would on real text.
    std::printf("Making a coded text of %zu bytes...\n", TMemo::Capacity);
    if (!WriteHeldOutProse(QString::fromLatin1(Codealgo::KlarDatei), qsizetype(TMemo::Capacity), oneLine)) {
        std::fprintf(stderr, "cannot write the text\n");
        return 1;
    }
    Codealgo::Codieren_Vigenere("Geheimschrift");
    TF_Vexaro form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    form.M_Codetext->LoadFromFile(QString::fromLatin1(Codealgo::CodeDatei));
    QElapsedTimer clock;
    WorkerTimes worker;
    const TF_Vexaro::TBrechen core = slow ? TF_Vexaro::TBrechen(SlowBreak) : form.Brechen_Routine;
    form.Brechen_Routine = [&](const std::string& text, const Analyse::Steuerung& s, bool& cancelled) {
        worker.Start = clock.elapsed();
        Analyse::Ergebnis e = core(text, s, cancelled);
        worker.End = clock.elapsed();
        return e;
    };

    QStringList unexpected;
    DialogScript::Arm([&](const QString& what) { unexpected << what; });
    DialogScript::ShowReal({TDialogKind::Progress});

    // A whole break, the pane repainted on request.
    PaintClock paints(clock);
    QTimer repaint;
    QObject::connect(&repaint, &QTimer::timeout, [&] { form.M_Codetext->viewport()->update(); });
    form.M_Codetext->viewport()->installEventFilter(&paints);
    repaint.start(10);
    DialogScript::Queue(TScriptedAnswer::Form(TModalResult::mrCancel));
    clock.start();
    Break(form);
    const qint64 whole = clock.elapsed();
    repaint.stop();
    form.M_Codetext->viewport()->removeEventFilter(&paints);
    const auto ms = [](qint64 t) { return static_cast<long long>(t); };
    std::printf("Whole command: %lld ms: copying the pane %lld ms, the worker %lld ms, the result window %lld ms\n",
                ms(whole), ms(worker.Start), ms(worker.End - worker.Start), ms(whole - worker.End));
    std::printf("Longest gap between paints while the worker ran: %lld ms (goal: <= 100 ms); "
                "in the whole command: %lld ms; %zu paints\n",
                ms(LongestGap(paints.Times, worker.Start, worker.End)), ms(LongestGap(paints.Times, 0, whole)),
                paints.Times.size());
    const QString shown = DialogScript::Shown().isEmpty() ? QStringLiteral("nothing")
                                                          : DialogScript::Describe(DialogScript::Shown().back());
    std::printf("It showed: %s\n", qPrintable(shown.section(QLatin1Char('\n'), 0, 0)));

    // Cancelling half a second after the worker started (its progress dialog shows after a third).
    std::vector<double> closed, ended;
    for (int run = 0; run < CancelRuns; ++run) {
        DialogScript::Arm([&](const QString& what) { unexpected << what; });
        DialogScript::ShowReal({TDialogKind::Progress});
        DialogScript::Queue(TScriptedAnswer::Form(TModalResult::mrCancel));  // if it ends first
        worker.Start = -1;
        qint64 clicked = -1, hidden = -1;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QDialog* dialog = ProgressDialog();
            if (worker.Start < 0 || clock.elapsed() - worker.Start < 500 || !dialog)
                return;
            poll.stop();
            QPushButton* cancel = dialog->findChild<QPushButton*>();
            clicked = clock.elapsed();
            QTest::mouseClick(cancel, Qt::LeftButton);
            // The dialog closes from the click's own handling or from the event loop soon after.
            while (dialog->isVisible() && clock.elapsed() - clicked < 2000)
                QApplication::processEvents();
            hidden = clock.elapsed();
        });
        poll.start(10);
        clock.restart();
        Break(form);
        const qint64 back = clock.elapsed();
        if (clicked < 0) {
            std::printf("Cancel not measured: the break ended after %lld ms, before its progress dialog could be "
                        "cancelled half a second after the worker started.\n",
                        static_cast<long long>(back));
            break;
        }
        closed.push_back(double(hidden - clicked));
        ended.push_back(double(back - clicked));
    }
    if (!closed.empty())
        std::printf("Cancel (median of %zu): progress dialog closed after %.1f ms (goal: <= 200 ms), "
                    "window takes input again after %.1f ms\n",
                    closed.size(), Median(closed), Median(ended));

    // Cancelling as soon as the progress dialog shows: the break's first phase.
    std::vector<double> firstPhase;
    for (int run = 0; run < CancelRuns; ++run) {
        DialogScript::Arm([&](const QString& what) { unexpected << what; });
        DialogScript::ShowReal({TDialogKind::Progress});
        DialogScript::Queue(TScriptedAnswer::Form(TModalResult::mrCancel));
        qint64 clicked = -1;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QDialog* dialog = ProgressDialog()) {
                poll.stop();
                clicked = clock.elapsed();
                QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
            }
        });
        poll.start(1);
        clock.restart();
        Break(form);
        if (clicked >= 0)
            firstPhase.push_back(double(clock.elapsed() - clicked));
    }
    if (!firstPhase.empty())
        std::printf("Cancel as soon as the progress shows (median of %zu): window takes input again after %.1f ms\n",
                    firstPhase.size(), Median(firstPhase));

    StallMeter stalls(clock);

    // "Häufigkeiten", its window closed at once.
    DialogScript::Arm([&](const QString& what) { unexpected << what; });
    DialogScript::ShowReal({TDialogKind::Progress});
    DialogScript::Queue(TScriptedAnswer::Form(TModalResult::mrCancel));
    clock.restart();
    stalls.Start();
    form.MI_Analyse_Haeufigkeiten->Action()->trigger();
    std::printf("\"Häufigkeiten\": %lld ms, longest stall %lld ms (goal: <= 300 ms)\n", ms(clock.elapsed()),
                ms(stalls.Stop()));

    // Its "Abbrechen" as soon as its progress dialog shows.
    std::vector<double> frequencyCancel;
    for (int run = 0; run < CancelRuns; ++run) {
        DialogScript::Arm([&](const QString& what) { unexpected << what; });
        DialogScript::ShowReal({TDialogKind::Progress});
        qint64 clicked = -1;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QDialog* dialog = ProgressDialog()) {
                poll.stop();
                clicked = clock.elapsed();
                QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
            }
        });
        poll.start(1);
        clock.restart();
        const qsizetype before = DialogScript::Shown().size();
        if (clicked < 0 && run == 0)
            DialogScript::Queue(TScriptedAnswer::Form(TModalResult::mrCancel));  // if it shows no progress
        form.MI_Analyse_Haeufigkeiten->Action()->trigger();
        if (clicked < 0) {
            std::printf("\"Häufigkeiten\" showed no progress dialog to cancel%s\n",
                        DialogScript::Shown().size() > before ? " (its window came at once)" : "");
            break;
        }
        frequencyCancel.push_back(double(clock.elapsed() - clicked));
    }
    if (!frequencyCancel.empty())
        std::printf("\"Häufigkeiten\" cancelled as soon as its progress shows (median of %zu): window takes input "
                    "again after %.1f ms\n",
                    frequencyCancel.size(), Median(frequencyCancel));

    // "Übernehmen" of a break found at once: "Ergebnis" is made with its plain
    // text, then the text is taken over through the exchange files.
    const std::string key = "Geheimschrift";
    Analyse::Ergebnis found;
    found.Verfahren = Analyse::Chiffre::Vigenere;
    found.Schluessel = key;
    found.Klartext = Codealgo::Umsetzen(Codealgo::Verfahren::Vigenere, Codealgo::Codierrichtung::Decodieren,
                                        form.M_Codetext->Text(), Codealgo::TSchluessel{0, key});
    found.Gebrochen = true;
    form.Brechen_Routine = [&found](const std::string&, const Analyse::Steuerung&, bool& cancelled) {
        cancelled = false;
        return found;
    };
    // The real "Ergebnis" (a scripted one would describe its 16 MiB of text),
    // its "Übernehmen" clicked as soon as it shows.
    DialogScript::Arm([&](const QString& what) { unexpected << what; });
    DialogScript::ShowReal({TDialogKind::Progress, TDialogKind::Form});
    DialogScript::Queue(TScriptedAnswer::Button(TModalResult::mrYes));  // if the plain pane counts as changed
    qint64 beforeAnswer = -1;
    QTimer take;
    QObject::connect(&take, &QTimer::timeout, [&] {
        // Once it shows its plain text whole: meanwhile a user's click would not reach it.
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != QLatin1String("F_Ergebnis") || QGuiApplication::overrideCursor())
            return;
        const auto* plain = modal->findChild<QPlainTextEdit*>(QStringLiteral("M_Klartext"));
        if (!plain || plain->document()->isEmpty())
            return;
        take.stop();
        beforeAnswer = stalls.Stop();
        stalls.Start();
        if (auto* button = modal->findChild<QPushButton*>(QStringLiteral("B_Uebernehmen")))
            button->click();
    });
    take.start(1);
    clock.restart();
    stalls.Start();
    Break(form);
    const qint64 afterAnswer = stalls.Stop();
    const bool taken = form.M_Klartext->Text().size() == found.Klartext.size();
    std::printf("\"Übernehmen\": %lld ms; longest stall up to the answer in \"Ergebnis\" %lld ms, in taking it "
                "over %lld ms (goal: <= 300 ms)%s\n",
                ms(clock.elapsed()), ms(beforeAnswer), ms(afterAnswer), taken ? "" : "; NOT taken over");
    DialogScript::Disarm();
    for (const QString& what : unexpected)
        std::printf("Unexpected: %s\n", qPrintable(what));
    return 0;
}
