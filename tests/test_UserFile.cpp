// Replacing a user's file: whole or not at all, only a regular file, through the
// user's links, with the caller's permissions.
#include "OsFile.h"
#include "ScratchDir.h"
#include "SysUtils.h"
#include "UserFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace {

using UserFileTest = ScratchDir;
using OsFile::Call;
using OsFile::NewFileMode;

// Replaces name with text; gives the code of the EInOutError it threw, 0 if none.
int Replace(const std::string& name, const std::string& text, NewFileMode mode = NewFileMode::AsUmaskGives)
{
    try {
        UserFileReplacer file(mode, UserFileReplacer::InPlace::WhereTheFolderTakesNoNewFile);
        file.Create(name);
        file.Write(text);
        file.Commit();
        return 0;
    } catch (const EInOutError& e) {
        return e.ErrorCode;
    }
}

bool IsFifo(const std::string& name)
{
    struct stat st {};
    return ::lstat(name.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// Every call on the way can fail (a full disk may show only at fsync or close):
// the old file stays as it was, the new one is gone, no handle is left open.
TEST_F(UserFileTest, AFailingCallLeavesTheOldFileAndNoNewOne)
{
    const int eio = OsFile::FromErrno(EIO);
    const std::string text(100000, 'n'); // more than the buffer: a write of its own
    const std::vector<std::pair<Call, const char*>> calls = {
        {Call::CreateTemporary, "creating the new file"}, {Call::Write, "write"}, {Call::Sync, "fsync"},
        {Call::Close, "close"}, {Call::Rename, "rename"},
    };
    for (const auto& [call, name] : calls) {
        SCOPED_TRACE(name);
        WriteFile("brief.kla", "alte Fassung");
        const int fdsBefore = OpenFdCount();
        {
            const OsFile::Interception failing([call = call, eio](Call c) { return c == call ? eio : 0; });
            EXPECT_EQ(Replace("brief.kla", text), eio);
        }
        EXPECT_EQ(OpenFdCount(), fdsBefore);
        EXPECT_TRUE(ReadFile("brief.kla") == "alte Fassung"); // not 100,000 bytes printed
        EXPECT_EQ(Entries(), std::set<std::string>{"brief.kla"});
    }
    EXPECT_EQ(Replace("brief.kla", text), 0);
    EXPECT_TRUE(ReadFile("brief.kla") == text);
}

// A FIFO would block, a device must never become a file: only a regular file (or
// nothing) at the name is replaced. Looked at again right before the new file
// takes its place.
TEST_F(UserFileTest, OnlyARegularFileIsReplaced)
{
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    std::filesystem::create_symlink("fifo", "link-fifo");
    std::filesystem::create_directory("folder");
    WriteFile("plain", "x");
    struct Case {
        std::string name;
        int code;
    };
    const std::vector<Case> cases = {
        {"fifo", 5}, {"link-fifo", 5}, {"folder", 5}, {"plain/x", 3}, {"nowhere/x", 2}, {"", 3},
    };
    const std::set<std::string> before = Entries();
    for (const auto& c : cases)
        EXPECT_EQ(Replace(c.name, "neu"), c.code) << c.name;
    EXPECT_EQ(Entries(), before);
    EXPECT_TRUE(IsFifo("fifo"));
    EXPECT_TRUE(std::filesystem::is_empty("folder"));

    // A FIFO that appears while the new file is written.
    UserFileReplacer file(NewFileMode::AsUmaskGives, UserFileReplacer::InPlace::Never);
    file.Create("brief.kla");
    file.Write("neu");
    file.Finish();
    ASSERT_EQ(::mkfifo("brief.kla", 0600), 0);
    try {
        file.PutInPlace();
        ADD_FAILURE() << "replaced a FIFO";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode, 5);
    }
    EXPECT_TRUE(IsFifo("brief.kla"));
    EXPECT_EQ(Entries().size(), before.size() + 1);
}

TEST_F(UserFileTest, ALinkAtTheNameLeadsToTheFileToReplace)
{
    std::filesystem::create_directory("texte");
    WriteFile("texte/brief.kla", "alt");
    std::filesystem::create_symlink("texte/brief.kla", "link.kla");
    std::filesystem::create_symlink("link.kla", "link2.kla"); // a link to a link
    std::filesystem::create_symlink("neu.kla", "texte/dangling.kla"); // relative to its own folder

    EXPECT_EQ(Replace("link2.kla", "eins"), 0);
    EXPECT_EQ(ReadFile("texte/brief.kla"), "eins");
    EXPECT_TRUE(std::filesystem::is_symlink("link.kla"));
    EXPECT_TRUE(std::filesystem::is_symlink("link2.kla"));
    // A link that points to no file yet: the file comes where it points.
    EXPECT_EQ(Replace("texte/dangling.kla", "zwei"), 0);
    EXPECT_EQ(ReadFile("texte/neu.kla"), "zwei");
    EXPECT_TRUE(std::filesystem::is_symlink("texte/dangling.kla"));
    EXPECT_EQ(Entries(), (std::set<std::string>{"texte", "link.kla", "link2.kla"}));
}

// A pane's file gets what the umask leaves, or keeps the permissions of the file
// it replaces; a pad is its owner's only.
TEST_F(UserFileTest, PermissionsAreTheCallers)
{
    struct Case {
        const char* name;
        NewFileMode mode;
        mode_t umask;
        int oldMode; // -1: no file before
        unsigned expected;
    };
    const std::vector<Case> cases = {
        {"new text, umask 022", NewFileMode::AsUmaskGives, 022, -1, 0644},
        {"new text, umask 077", NewFileMode::AsUmaskGives, 077, -1, 0600},
        {"text over a 0640 file", NewFileMode::AsUmaskGives, 022, 0640, 0640},
        {"text over a 0666 file", NewFileMode::AsUmaskGives, 077, 0666, 0666},
        {"new pad", NewFileMode::OwnerOnly, 0, -1, 0600},
        {"pad over a 0644 file", NewFileMode::OwnerOnly, 022, 0644, 0600},
    };
    const mode_t previous = ::umask(022);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove("datei");
        if (c.oldMode >= 0) {
            WriteFile("datei", "alt");
            ASSERT_EQ(::chmod("datei", static_cast<mode_t>(c.oldMode)), 0);
        }
        ::umask(c.umask);
        EXPECT_EQ(Replace("datei", "neu", c.mode), 0);
        EXPECT_EQ(Mode("datei"), c.expected);
    }
    ::umask(previous);
}

} // namespace
