// Test fixture: each test runs in a fresh temporary folder as the current
// directory, which is removed afterwards; plus small file helpers.
#pragma once

#include "InChild.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

class ScratchDir : public ::testing::Test {
public:
    static constexpr rlim_t RunawayLimit = 16u << 20;

protected:
    void SetUp() override
    {
        // No test writes more than a few kilobytes: a routine that never finds the
        // end of its source fails with "Disk full" here instead of filling the disk.
        rlimit limit{};
        if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur > RunawayLimit) {
            limit.rlim_cur = RunawayLimit;
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        previous_ = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "vexaro-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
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
        struct stat st {};
        return ::lstat(name.c_str(), &st) == 0;
    }

    static unsigned Mode(const std::string& name)
    {
        struct stat st {};
        return ::lstat(name.c_str(), &st) == 0 ? (st.st_mode & 07777u) : 0u;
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
    static int OpenFdCount()
    {
        int count = 0;
        if (DIR* d = ::opendir("/proc/self/fd")) {
            while (const dirent* e = ::readdir(d))
                if (e->d_name[0] != '.')
                    ++count;
            ::closedir(d);
        }
        return count;
    }

    static int InChild(const std::function<int()>& body) { return ::InChild(body); }

private:
    std::filesystem::path previous_;
    std::filesystem::path dir_;
};
