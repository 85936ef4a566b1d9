// Test fixture: each test runs in a fresh temporary folder as the current
// directory, which is removed afterwards; plus small file helpers. The few that
// differ between POSIX and Windows are marked so; on Windows (built with
// mingw-w64, run under wine) they are the twins of the POSIX ones.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>

#ifdef _WIN32
#include "WindowsFixtures.h"
#else
#include "InChild.h"

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

class ScratchDir : public ::testing::Test {
public:
    // Why a case does not run on this system.
    static constexpr const char* NoSymlinks =
        "this system makes no symbolic links (wine does not; Windows only with the right to)";
    static constexpr const char* NoAccessLists =
        "this file system keeps no access lists of their own for files (wine does not)";
#ifndef _WIN32
    static constexpr rlim_t RunawayLimit = 16u << 20;
#endif

protected:
    void SetUp() override
    {
        previous_ = std::filesystem::current_path();
#ifdef _WIN32
        // Windows has no file-size limit: a routine that never finds the end of
        // its source runs into the test's time limit instead.
        dir_ = WindowsFixtures::NewScratchFolder();
        ASSERT_FALSE(dir_.empty());
#else
        // No test writes more than a few kilobytes: a routine that never finds the
        // end of its source fails with "Disk full" here instead of filling the disk.
        rlimit limit{};
        if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur > RunawayLimit) {
            limit.rlim_cur = RunawayLimit;
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "vexaro-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
#endif
        std::filesystem::current_path(dir_);
    }

    void TearDown() override
    {
        std::filesystem::current_path(previous_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

public:
    static void WriteFile(const std::string& name, const std::string& content)
    {
        std::ofstream f(name, std::ios::binary | std::ios::trunc);
        f << content;
        ASSERT_TRUE(f.good()) << name;
    }

    // Every byte value but Ctrl-Z, in order.
    static std::string AllBytesButCtrlZ()
    {
        std::string s;
        for (int i = 0; i < 256; ++i)
            if (i != 26)
                s += static_cast<char>(i);
        return s;
    }

    // Every byte value but Ctrl-Z once, then size random bytes other than Ctrl-Z
    // (the same ones for the same seed).
    static std::string RandomText(std::size_t size, unsigned seed)
    {
        std::string s = AllBytesButCtrlZ();
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> byte(0, 254);
        for (std::size_t i = 0; i < size; ++i) {
            const int b = byte(random);
            s += static_cast<char>(b < 26 ? b : b + 1);
        }
        return s;
    }

    // Letters a-z upper-cased, every other byte as it is.
    static std::string Upper(std::string s)
    {
        for (char& c : s)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 32);
        return s;
    }

    // Writes the source exchange file, runs a cipher routine and gives its target.
    static std::string Encode(const std::function<void()>& routine, const std::string& plain)
    {
        WriteFile("Klar.tmp", plain);
        routine();
        return ReadFile("Code.tmp");
    }
    static std::string Decode(const std::function<void()>& routine, const std::string& code)
    {
        WriteFile("Code.tmp", code);
        routine();
        return ReadFile("Klar.tmp");
    }

    static std::string ReadFile(const std::string& name)
    {
        std::ifstream f(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }

    static bool Exists(const std::string& name)
    {
#ifdef _WIN32
        return WindowsFixtures::Exists(name);
#else
        struct stat st {};
        return ::lstat(name.c_str(), &st) == 0;
#endif
    }

#ifndef _WIN32
    static unsigned Mode(const std::string& name)
    {
        struct stat st {};
        return ::lstat(name.c_str(), &st) == 0 ? (st.st_mode & 07777u) : 0u;
    }
#endif

    // Readable and writable by its owner alone: mode 0600, or on Windows an
    // access list of its own that lets in the file's user and nobody else.
    static bool IsOwnerOnly(const std::string& name)
    {
#ifdef _WIN32
        return WindowsFixtures::IsOwnerOnly(name);
#else
        return Mode(name) == 0600u;
#endif
    }

    // A symbolic link at at that leads to to; false where the system makes none
    // (wine, or Windows without the right to make links).
    static bool MakeSymlink(const std::string& to, const std::string& at)
    {
#ifdef _WIN32
        return WindowsFixtures::MakeSymlink(to, at);
#else
        std::filesystem::create_symlink(to, at);
        return true;
#endif
    }

    // The names in the current folder, hidden ones included.
    static std::set<std::string> Entries()
    {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator("."))
            names.insert(e.path().filename().string());
        return names;
    }

    // Entries of /proc/self/fd: the open file descriptors (plus the one listing them).
    // On Windows: the files under the current folder that something holds open.
    static int OpenFdCount()
    {
#ifdef _WIN32
        return WindowsFixtures::HeldFiles(".");
#else
        int count = 0;
        if (DIR* d = ::opendir("/proc/self/fd")) {
            while (const dirent* e = ::readdir(d))
                if (e->d_name[0] != '.')
                    ++count;
            ::closedir(d);
        }
        return count;
#endif
    }

#ifndef _WIN32
    static int InChild(const std::function<int()>& body) { return ::InChild(body); }
#endif

private:
    std::filesystem::path previous_;
    std::filesystem::path dir_;
};
