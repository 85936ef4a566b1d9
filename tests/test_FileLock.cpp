#include "FileLock.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using DateiSperreTest = ScratchDir;

const std::vector<std::string> BothFiles = {"Klar.tmp", "Code.tmp"};

// Another window: a forked child that takes the lock and holds it until told to let go.
class OtherHolder {
public:
    explicit OtherHolder(const std::vector<std::string>& names)
    {
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            char answer = 'F';
            try {
                TDateiSperre lock(names, 0ms);
                answer = 'L';
                (void)!::write(ready[1], &answer, 1);
                char go;
                (void)!::read(release[0], &go, 1);
                // Lets a waiting parent try and fail a few times before it gets the lock.
                std::this_thread::sleep_for(100ms);
            } catch (...) {
                (void)!::write(ready[1], &answer, 1);
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        releaseFd_ = release[1];
        char answer = 0;
        locked_ = pid_ > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'L';
        ::close(ready[0]);
    }

    ~OtherHolder() { Release(); }

    bool Locked() const { return locked_; }

    // Tells the child to let go; it does so a moment later and ends.
    void LetGo()
    {
        if (releaseFd_ >= 0)
            ::close(releaseFd_); // the child's read returns at the end of the pipe
        releaseFd_ = -1;
    }

    // Waits until the child has let go and ended.
    void Release()
    {
        LetGo();
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int releaseFd_ = -1;
    bool locked_ = false;
};

// The message of the exception that taking the lock throws, or "" when it is taken.
std::string LockFailure(const std::vector<std::string>& names, std::chrono::milliseconds wait)
{
    try {
        TDateiSperre lock(names, wait);
        return "";
    } catch (const EInOutError& e) {
        return "EInOutError " + std::to_string(e.ErrorCode);
    } catch (const Exception& e) {
        return e.Message;
    }
}

TEST_F(DateiSperreTest, AnotherHolderKeepsUsOutUntilItLetsGo)
{
    {
        OtherHolder other(BothFiles);
        ASSERT_TRUE(other.Locked());
        EXPECT_EQ(LockFailure(BothFiles, 50ms), TDateiSperre::BusyMessage);
        EXPECT_EQ(LockFailure({"Code.tmp"}, 0ms), TDateiSperre::BusyMessage);
        other.Release();
        EXPECT_EQ(LockFailure(BothFiles, 0ms), "");
    }
    {
        // A lock that waits gets the files as soon as the other lets go.
        OtherHolder other(BothFiles);
        ASSERT_TRUE(other.Locked());
        other.LetGo();
        EXPECT_EQ(LockFailure(BothFiles, TDateiSperre::StandardWait), "");
    }
}

TEST_F(DateiSperreTest, AFailedLockLeavesNoFileLocked)
{
    // The second file is held elsewhere.
    OtherHolder other({"Code.tmp"});
    ASSERT_TRUE(other.Locked());
    EXPECT_EQ(LockFailure(BothFiles, 20ms), TDateiSperre::BusyMessage);
    EXPECT_EQ(LockFailure({"Klar.tmp"}, 0ms), "");
}

TEST_F(DateiSperreTest, TheHolderStillWritesAndReadsItsFiles)
{
    TDateiSperre lock(BothFiles, 0ms);
    OsFile::Handle h;
    ASSERT_EQ(OsFile::CreateWrite("Klar.tmp", h), 0);
    EXPECT_EQ(OsFile::Write(h, "Text", 4), 0);
    EXPECT_EQ(OsFile::Close(h), 0);
    ASSERT_EQ(OsFile::OpenRead("Klar.tmp", h), 0);
    char buf[8];
    std::size_t got = 0;
    EXPECT_EQ(OsFile::Read(h, buf, sizeof buf, got), 0);
    EXPECT_EQ(std::string(buf, got), "Text");
    EXPECT_EQ(OsFile::Close(h), 0);
}

TEST_F(DateiSperreTest, FilesAreKeptOrCreatedOwnerOnly)
{
    WriteFile("Klar.tmp", "Inhalt");
    ASSERT_EQ(::chmod("Klar.tmp", 0666), 0);
    {
        TDateiSperre lock(BothFiles, 0ms);
        EXPECT_EQ(ReadFile("Klar.tmp"), "Inhalt");
        EXPECT_EQ(Mode("Klar.tmp"), 0600u);
        EXPECT_EQ(ReadFile("Code.tmp"), "");
        EXPECT_EQ(Mode("Code.tmp"), 0600u);
    }
    EXPECT_EQ(ReadFile("Klar.tmp"), "Inhalt");
}

// What the file rules refuse is left out of the lock, untouched; the one who
// reads or writes it next reports the failure.
TEST_F(DateiSperreTest, OnlyAPlainFileWithOneNameIsTaken)
{
    WriteFile("brief.kla", "Lieber Max");
    std::filesystem::create_symlink("brief.kla", "link");
    std::filesystem::create_hard_link("brief.kla", "hardlink");
    std::filesystem::create_directory("folder");
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    ASSERT_EQ(::chmod("brief.kla", 0644), 0);
    for (const char* name : {"link", "hardlink", "folder", "fifo", "nofolder/Klar.tmp"}) {
        EXPECT_EQ(LockFailure({name, "Code.tmp"}, 0ms), "") << name;
        EXPECT_FALSE(Exists("nofolder")) << name;
    }
    EXPECT_EQ(ReadFile("brief.kla"), "Lieber Max");
    EXPECT_EQ(Mode("brief.kla"), 0644u);
    EXPECT_EQ(Mode("Code.tmp"), 0600u);
}

} // namespace
