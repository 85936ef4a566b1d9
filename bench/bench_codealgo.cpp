// The cipher routines against a bare loop of 128-byte read()/write() calls, in a
// temporary folder; prints medians and ratios:
//  - 64 MiB "Klar.tmp": Caesar, keyword, Vigenère and Vertauschung encoding, each
//    against the bare loop (goals: at most 1.05 times, Vertauschung 1.5 times);
//  - the peak memory of Vertauschung encoding and decoding of those 64 MiB, each in
//    a child process of its own (goal: at most 2.5 times the file size);
//  - 16 MiB "Klar.tmp": One Time Pad encoding (pad file written and synced) against
//    Caesar on the same text (goal: at most 1.5 times).
// Times are wall-clock medians; the processor time (user and system) of the same
// runs is printed beside them, as it suffers less when other work shares the machine.
#include "Codealgo.h"
#include "ProcStatus.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::size_t FileSize = 64u << 20;
constexpr std::size_t PadFileSize = 16u << 20;
constexpr int Runs = 7;
const char* const Keyword = "Geheimschrift";

// Letters, digits, blanks, CR LF line breaks and bytes 128-255; never a Ctrl-Z.
void WriteSource(const char* name, std::size_t size)
{
    std::string text;
    text.reserve(size);
    std::uint32_t x = 12345;
    std::size_t column = 0;
    while (text.size() < size) {
        x = x * 1664525u + 1013904223u;
        const std::uint32_t r = x >> 8;
        if (++column >= 60 + r % 20) {
            text += "\r\n";
            column = 0;
            continue;
        }
        switch (r % 8) {
        case 0: case 1: case 2: text += static_cast<char>('a' + (r >> 3) % 26); break;
        case 3: case 4: text += static_cast<char>('A' + (r >> 3) % 26); break;
        case 5: text += static_cast<char>('0' + (r >> 3) % 10); break;
        case 6: text += ' '; break;
        default: text += static_cast<char>(128 + (r >> 3) % 128); break;
        }
    }
    text.resize(size);
    std::ofstream(name, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
}

void BareCopy()
{
    const int in = ::open("Klar.tmp", O_RDONLY | O_CLOEXEC);
    const int out = ::open("Code.tmp", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (in < 0 || out < 0) {
        std::perror("open");
        std::exit(1);
    }
    char buf[128];
    ssize_t n;
    while ((n = ::read(in, buf, sizeof buf)) > 0)
        if (::write(out, buf, static_cast<std::size_t>(n)) != n) {
            std::perror("write");
            std::exit(1);
        }
    ::close(in);
    ::close(out);
}

// User and system time of this process so far, in seconds.
double ProcessorSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Contender {
    Contender(const char* n, double g, std::function<void()> r) : name(n), goal(g), run(std::move(r)) {}

    const char* name;
    double goal; // the greatest ratio wanted
    std::function<void()> run;
    std::vector<double> seconds;     // wall clock
    std::vector<double> processor;   // user and system time

    double Wall() const { return Median(seconds); }
    double Processor() const { return Median(processor); }
};

// Runs all contenders Runs times, interleaved so that drifts of the machine hit all alike.
void Race(std::vector<Contender>& contenders)
{
    for (auto& c : contenders)
        c.run(); // warm-up: file in the page cache, target allocated
    for (int i = 0; i < Runs; ++i)
        for (auto& c : contenders) {
            const double processor = ProcessorSeconds();
            const auto start = std::chrono::steady_clock::now();
            c.run();
            c.seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            c.processor.push_back(ProcessorSeconds() - processor);
        }
}

// The peak resident memory of a child process that runs f alone, and its resident
// memory before f, in KiB.
bool PeakInChild(const std::function<void()>& f, long& peak, long& start)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        long values[2] = {StatusKiB("VmRSS"), -1};
        try {
            f();
            values[1] = StatusKiB("VmHWM");
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
        const bool ok = ::write(fds[1], values, sizeof values) == static_cast<ssize_t>(sizeof values);
        ::_exit(ok ? 0 : 1);
    }
    ::close(fds[1]);
    long values[2] = {-1, -1};
    const bool got = pid > 0 && ::read(fds[0], values, sizeof values) == static_cast<ssize_t>(sizeof values);
    ::close(fds[0]);
    int status = 0;
    if (pid > 0)
        ::waitpid(pid, &status, 0);
    start = values[0];
    peak = values[1];
    return got && peak > 0;
}

void Timing()
{
    WriteSource("Klar.tmp", FileSize);
    std::vector<Contender> c = {
        {"bare 128-byte copy loop", 1.0, BareCopy},
        {"Codieren_Caesar", 1.05, [] { Codealgo::Codieren_Caesar(3); }},
        {"Codieren_Schluessel", 1.05, [] { Codealgo::Codieren_Schluessel(Keyword); }},
        {"Codieren_Vigenere", 1.05, [] { Codealgo::Codieren_Vigenere(Keyword); }},
        {"Codieren_Vertauschung", 1.5, [] { Codealgo::Codieren_Vertauschung(Keyword); }},
    };
    Race(c);
    std::printf("64 MiB, keyword \"%s\", %d runs each (median), ratio to the bare loop\n", Keyword, Runs);
    for (const auto& k : c)
        std::printf("  %-24s %8.1f ms %6.3f  (goal: at most %.2f); processor %8.1f ms %6.3f\n", k.name,
                    k.Wall() * 1e3, k.Wall() / c[0].Wall(), k.goal, k.Processor() * 1e3,
                    k.Processor() / c[0].Processor());
}

void Memory()
{
    // The text exists only as the file here: this process holds next to nothing.
    std::printf("Peak memory, one child process each, %zu MiB text\n", FileSize >> 20);
    const std::vector<std::pair<const char*, std::function<void()>>> runs = {
        {"Codieren_Vertauschung", [] { Codealgo::Codieren_Vertauschung(Keyword); }},
        {"Decodieren_Vertauschung", [] { Codealgo::Decodieren_Vertauschung(Keyword); }},
    };
    for (const auto& [name, run] : runs) {
        long peak = 0, start = 0;
        if (!PeakInChild(run, peak, start)) {
            std::printf("  %-24s failed\n", name);
            continue;
        }
        const double file = static_cast<double>(FileSize) / 1024;
        std::printf("  %-24s peak %7.1f MiB = %.3f x the file (%.1f MiB before it ran; goal: at most 2.5)\n", name,
                    peak / 1024.0, peak / file, start / 1024.0);
    }
}

void PadTiming()
{
    WriteSource("Klar.tmp", PadFileSize);
    std::vector<Contender> c = {
        {"Codieren_Caesar", 1.0, [] { Codealgo::Codieren_Caesar(3); }},
        {"Codieren_OneTimePad", 1.5, [] { Codealgo::Codieren_OneTimePad("bench.otp"); }},
    };
    Race(c);
    std::printf("16 MiB, %d runs each (median), ratio to Caesar\n", Runs);
    for (const auto& k : c)
        std::printf("  %-24s %8.1f ms %6.3f  (goal: at most %.2f); processor %8.1f ms %6.3f\n", k.name,
                    k.Wall() * 1e3, k.Wall() / c[0].Wall(), k.goal, k.Processor() * 1e3,
                    k.Processor() / c[0].Processor());
}

} // namespace

int main()
{
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "vexaro-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path previous = fs::current_path();
    fs::current_path(pattern);

    int status = 0;
    try {
        Timing();
        Memory();
        PadTiming();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        status = 1;
    }

    fs::current_path(previous);
    fs::remove_all(pattern);
    return status;
}
