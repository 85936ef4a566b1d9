// Start-up of two builds of Vexaro side by side: each is started in turn (A B,
// then B A, ...) on the X display and timed until its window "Vexaro" is
// mapped, then ended; prints the medians and their ratio (goal for a change:
// within 5 % of the build before it).
//
//   xvfb-run -a build/bench/bench_startup OLD/Vexaro build/src/gui/Vexaro [RUNS]
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

bool IsVexaro(Display* display, Window window)
{
    char* name = nullptr;
    const bool named = XFetchName(display, window, &name) && name && std::strcmp(name, "Vexaro") == 0;
    if (name)
        XFree(name);
    return named;
}

// Waits for a window named "Vexaro" to be mapped; its time in ms, or -1 after 10 s.
double WaitForWindow(Display* display, Clock::time_point start)
{
    const int fd = ConnectionNumber(display);
    while (Clock::now() - start < std::chrono::seconds(10)) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && IsVexaro(display, event.xmap.window))
                return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(fd, &fds);
        timeval wait{0, 1000};
        select(fd + 1, &fds, nullptr, nullptr, &wait);
    }
    return -1;
}

double StartOnce(Display* display, const char* program)
{
    XSync(display, True);  // forget the events of the run before
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    const double ms = WaitForWindow(display, start);
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    return ms;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PROGRAM_A PROGRAM_B [RUNS]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 3 ? std::atoi(argv[3]) : 41;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display (run under xvfb-run)\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);

    const char* programs[2] = {argv[1], argv[2]};
    std::vector<double> times[2];
    StartOnce(display, programs[0]);  // warms the file cache for both
    StartOnce(display, programs[1]);
    for (int run = 0; run < runs; ++run)
        for (int k = 0; k < 2; ++k) {
            const int which = (run % 2 == 0) ? k : 1 - k;
            const double ms = StartOnce(display, programs[which]);
            if (ms < 0) {
                std::fprintf(stderr, "%s: no window within 10 s\n", programs[which]);
                return 1;
            }
            times[which].push_back(ms);
        }
    const double a = Median(times[0]), b = Median(times[1]);
    std::printf("A %s: median %.1f ms of %d starts\n", programs[0], a, runs);
    std::printf("B %s: median %.1f ms of %d starts\n", programs[1], b, runs);
    std::printf("B / A = %.3f (goal for a change: <= 1.05)\n", b / a);
    XCloseDisplay(display);
    return 0;
}
