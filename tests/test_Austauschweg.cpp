// The road of a cipher command through the exchange files: the text goes in, the
// result comes back, and no other window gets at the files in between.
#include "Austauschweg.h"
#include "Codealgo.h"
#include "OsFile.h"
#include "OtherLockHolder.h"
#include "ScratchDir.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <thread>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

using namespace std::chrono_literals;
using AustauschwegTest = ScratchDir;
using Austauschweg::Ausfuehren;
using Austauschweg::Codierung;
using Austauschweg::Decodierung;

// Whether another window could take the folder's lock at this moment. Plain
// system calls: the test looks from outside our file layer. On Windows, where
// the lock is a mutex that a thread holds, another thread tries to take it.
bool LockIsFree()
{
#ifdef _WIN32
    bool free = false;
    std::thread([&free] {
        try {
            TAustauschSperre lock(".", 0ms);
            free = true;
        } catch (const Exception&) {
        }
    }).join();
#else
    const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0)
        ::close(fd);
#endif
    return free;
}

// What a call threw: "<class>: <message>", or "" when it threw nothing.
template <typename F>
std::string Thrown(F call)
{
    try {
        call();
    } catch (const EFCreateError& e) {
        return "EFCreateError: " + e.Message;
    } catch (const EFOpenError& e) {
        return "EFOpenError: " + e.Message;
    } catch (const EWriteError& e) {
        return "EWriteError: " + e.Message;
    } catch (const EReadError& e) {
        return "EReadError: " + e.Message;
    } catch (const EInOutError& e) {
        return "EInOutError: " + e.Message;
    } catch (const Exception& e) {
        return "Exception: " + e.Message;
    }
    return "";
}

TEST_F(AustauschwegTest, TheTextGoesInAndTheResultComesBack)
{
    // Longer than a block, every byte value: written byte for byte.
    const std::string plain = RandomText(1000, 14);
    EXPECT_EQ(Ausfuehren(Codierung, plain, [] { Codealgo::Codieren_Caesar(0); }, 0ms), Upper(plain));
    EXPECT_EQ(ReadFile("Klar.tmp"), plain);
    EXPECT_EQ(Ausfuehren(Decodierung, "IBMMP, Xfmu", [] { Codealgo::Decodieren_Caesar(1); }, 0ms), "HALLO, WELT");
    EXPECT_EQ(ReadFile("Code.tmp"), "IBMMP, Xfmu");
    // The result as the routine left it, also when the text had a Ctrl-Z.
    EXPECT_EQ(Ausfuehren(Codierung, "ab\x1a" "cd", [] { Codealgo::Codieren_Caesar(1); }, 0ms), "BC");

    Austauschweg::Quelle_schreiben(Decodierung, plain, 0ms);
    EXPECT_EQ(ReadFile("Code.tmp"), plain);
    EXPECT_TRUE(LockIsFree());
}

// From before the source is written until the result has been read, another
// window cannot take the lock: it can neither write its own text in between nor
// read a half result. Looked at during each read, the routine's and the result's.
TEST_F(AustauschwegTest, TheLockIsHeldUntilTheResultHasBeenRead)
{
    int reads = 0;
    int readsWithoutLock = 0;
    bool heldDuringRoutine = false;
    std::string result;
    {
        const OsFile::Interception looking([&](OsFile::Call call) {
            if (call == OsFile::Call::Read) {
                ++reads;
                readsWithoutLock += LockIsFree();
            }
            return 0;
        });
        result = Ausfuehren(Codierung, "Hallo", [&] {
            heldDuringRoutine = !LockIsFree();
            Codealgo::Codieren_Caesar(1);
        }, 0ms);
    }
    EXPECT_EQ(result, "IBMMP");
    EXPECT_TRUE(heldDuringRoutine);
    EXPECT_GE(reads, 4); // the routine's two, and the result's two at least
    EXPECT_EQ(readsWithoutLock, 0);
    EXPECT_TRUE(LockIsFree());
}

// The wait for another window is the caller's: after it, the road ends with a
// message and touches nothing.
TEST_F(AustauschwegTest, WaitsForAnotherWindowAsLongAsItIsTold)
{
    WriteFile("Klar.tmp", "alt");
    bool ran = false;
    {
        OtherLockHolder other;
        ASSERT_TRUE(other.Locked());
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Thrown([&] { Ausfuehren(Codierung, "neu", [&] { ran = true; }, 100ms); }),
                  std::string("Exception: ") + TAustauschSperre::BusyMessage);
        EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
        EXPECT_EQ(Thrown([&] { Austauschweg::Quelle_schreiben(Codierung, "neu", 0ms); }),
                  std::string("Exception: ") + TAustauschSperre::BusyMessage);
    }
    EXPECT_FALSE(ran);
    EXPECT_EQ(ReadFile("Klar.tmp"), "alt");
    EXPECT_FALSE(Exists("Code.tmp"));

    OtherLockHolder other;
    ASSERT_TRUE(other.Locked());
    other.LetGo();
    EXPECT_EQ(Ausfuehren(Codierung, "neu", [] { Codealgo::Codieren_Caesar(1); }, TAustauschSperre::StandardWait), "OFV");
}

// Each step fails with the message the window has always shown for it; the
// steps after a failure do not run.
TEST_F(AustauschwegTest, EachFailureKeepsItsMessage)
{
    const int eio = OsFile::FromErrno(EIO);
    struct Case {
        const char* name;
        std::string thrown;
        bool routineRuns;
    };
    const std::vector<Case> cases = {
        {"Klar.tmp is a folder", "EFCreateError: Cannot create file Klar.tmp", false},
        {"writing Klar.tmp fails", "EWriteError: Stream write error", false},
        {"the routine fails", "EInOutError: File not found", true},
        {"the routine leaves no Code.tmp", "EFOpenError: Cannot open file Code.tmp", true},
        {"reading Code.tmp fails", "EReadError: Stream read error", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        for (const char* file : {"Klar.tmp", "Code.tmp"})
            std::filesystem::remove_all(file);
        if (name == "Klar.tmp is a folder")
            std::filesystem::create_directory("Klar.tmp");
        bool ran = false;
        bool routineDone = false;
        const OsFile::Interception failing([&](OsFile::Call call) {
            const bool writeFails = name == "writing Klar.tmp fails" && call == OsFile::Call::Write;
            const bool readFails = name == "reading Code.tmp fails" && routineDone && call == OsFile::Call::Read;
            return writeFails || readFails ? eio : 0;
        });
        const auto routine = [&] {
            ran = true;
            if (name == "the routine fails")
                std::filesystem::remove("Klar.tmp");
            if (name != "the routine leaves no Code.tmp")
                Codealgo::Codieren_Caesar(1);
            routineDone = true;
        };
        EXPECT_EQ(Thrown([&] { Ausfuehren(Codierung, "Hallo", routine, 0ms); }), c.thrown);
        EXPECT_EQ(ran, c.routineRuns);
        EXPECT_TRUE(LockIsFree());
    }
}

} // namespace
