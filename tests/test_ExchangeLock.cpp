#include "ExchangeLock.h"
#include "OtherLockHolder.h"
#include "ScratchDir.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

using namespace std::chrono_literals;
using AustauschSperreTest = ScratchDir;

// The message of the exception that taking the lock throws, or "" when it is taken.
std::string LockFailure(const std::string& folder, std::chrono::milliseconds wait)
{
    try {
        TAustauschSperre lock(folder, wait);
        return "";
    } catch (const Exception& e) {
        return e.Message;
    }
}

TEST_F(AustauschSperreTest, AnotherHolderKeepsUsOutUntilItLetsGo)
{
    {
        OtherLockHolder other;
        ASSERT_TRUE(other.Locked());
        EXPECT_EQ(LockFailure(".", 50ms), TAustauschSperre::BusyMessage);
        other.Release();
        EXPECT_EQ(LockFailure(".", 0ms), "");
    }
    {
        // A lock that waits gets the folder as soon as the other lets go.
        OtherLockHolder other;
        ASSERT_TRUE(other.Locked());
        other.LetGo();
        EXPECT_EQ(LockFailure(".", TAustauschSperre::StandardWait), "");
    }
}

TEST_F(AustauschSperreTest, EachFolderHasALockOfItsOwn)
{
    std::filesystem::create_directory("a");
    std::filesystem::create_directory("b");
    OtherLockHolder other("a");
    ASSERT_TRUE(other.Locked());
    EXPECT_EQ(LockFailure("b", 0ms), "");
    EXPECT_EQ(LockFailure("a", 0ms), TAustauschSperre::BusyMessage);
}

// The lock creates no file and leaves what lies at the exchange files' names
// alone; a folder it cannot open is no error of its own.
TEST_F(AustauschSperreTest, TouchesNoFile)
{
#ifdef _WIN32
    WriteFile("Klar.tmp", "alt");
#else
    ASSERT_EQ(::mkfifo("Klar.tmp", 0600), 0);
#endif
    const std::set<std::string> before = Entries();
    {
        TAustauschSperre lock(".", 0ms);
        EXPECT_EQ(Entries(), before);
    }
    EXPECT_EQ(Entries(), before);
#ifdef _WIN32
    EXPECT_EQ(ReadFile("Klar.tmp"), "alt");
#else
    struct stat st {};
    ASSERT_EQ(::lstat("Klar.tmp", &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
#endif
    EXPECT_EQ(LockFailure("fehlt", 0ms), "");
    EXPECT_EQ(LockFailure("Klar.tmp", 0ms), "");
}

// The lock is the folder's, whatever name reaches it.
TEST_F(AustauschSperreTest, AnyNameOfTheFolderFindsTheSameLock)
{
    std::filesystem::create_directory("a");
    OtherLockHolder other("a");
    ASSERT_TRUE(other.Locked());
    const std::string absolute = std::filesystem::absolute("a").string();
    for (const std::string& name : {std::string("a/"), std::string("a/../a"), absolute}) {
        EXPECT_EQ(LockFailure(name, 0ms), TAustauschSperre::BusyMessage) << name;
    }
}

} // namespace
