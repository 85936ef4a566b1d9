// Encodes a 64 MiB "Klar.tmp" with Codieren_Caesar and copies the same file
// with a bare loop of 128-byte read()/write() calls, several times each, in a
// temporary folder; prints both medians and their ratio.
// The cipher should stay within 1.15 times the bare loop.
#include "Codealgo.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::size_t FileSize = 64u << 20;
constexpr int Runs = 7;

// Letters, digits, blanks, CR LF line breaks and bytes 128-255; never a Ctrl-Z.
void WriteSource(const char* name)
{
    std::string text;
    text.reserve(FileSize);
    std::uint32_t x = 12345;
    std::size_t column = 0;
    while (text.size() < FileSize) {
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
    text.resize(FileSize);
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

template <typename F>
double Seconds(F f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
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
        WriteSource("Klar.tmp");
        Codealgo::Codieren_Caesar(3); // warm-up: file in the page cache, target allocated
        BareCopy();

        std::vector<double> cipher, bare;
        for (int i = 0; i < Runs; ++i) { // interleaved, so drifts hit both alike
            cipher.push_back(Seconds([] { Codealgo::Codieren_Caesar(3); }));
            bare.push_back(Seconds(BareCopy));
        }
        const double c = Median(cipher), b = Median(bare);
        std::printf("64 MiB, %d runs each (median)\n", Runs);
        std::printf("Codieren_Caesar:         %8.1f ms\n", c * 1e3);
        std::printf("bare 128-byte copy loop: %8.1f ms\n", b * 1e3);
        std::printf("ratio:                   %8.3f (goal: at most 1.15)\n", c / b);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        status = 1;
    }

    fs::current_path(previous);
    fs::remove_all(pattern);
    return status;
}
