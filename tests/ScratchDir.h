// Test fixture: each test runs in a fresh temporary folder as the current
// directory, which is removed afterwards; plus small file helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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

    // Runs body in a forked child (so process limits set there stay there) and
    // returns its exit status, or -1 if it did not exit normally.
    static int InChild(const std::function<int()>& body)
    {
        const pid_t pid = ::fork();
        if (pid == 0) {
            int status = 255;
            try {
                status = body();
            } catch (...) {
                status = 254;
            }
            ::_exit(status);
        }
        int status = 0;
        if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }

private:
    std::filesystem::path previous_;
    std::filesystem::path dir_;
};
