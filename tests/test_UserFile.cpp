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

#ifndef _WIN32
#include <sys/stat.h>
#endif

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

#ifndef _WIN32
bool IsFifo(const std::string& name)
{
    struct stat st {};
    return ::lstat(name.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}
#endif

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
// takes its place. (On Windows, which has no FIFOs at names: its device names and
// a named pipe.)
TEST_F(UserFileTest, OnlyARegularFileIsReplaced)
{
    std::filesystem::create_directory("folder");
    WriteFile("plain", "x");
    struct Case {
        std::string name;
        int code;
    };
    std::vector<Case> cases = {
        {"folder", 5}, {"plain/x", 3}, {"nowhere/x", 2}, {"", 3},
    };
#ifdef _WIN32
    const WindowsFixtures::NamedPipe pipe;
    ASSERT_TRUE(pipe.Made());
    for (const std::string& name : std::vector<std::string>{"NUL", "folder/nul.kla", "COM1", pipe.Name()})
        cases.push_back({name, 5});
#else
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    std::filesystem::create_symlink("fifo", "link-fifo");
    cases.push_back({"fifo", 5});
    cases.push_back({"link-fifo", 5});
#endif
    const std::set<std::string> before = Entries();
    for (const auto& c : cases)
        EXPECT_EQ(Replace(c.name, "neu"), c.code) << c.name;
    EXPECT_EQ(Entries(), before);
    EXPECT_TRUE(std::filesystem::is_empty("folder"));
#ifdef _WIN32
    EXPECT_FALSE(pipe.Connected());
#else
    EXPECT_TRUE(IsFifo("fifo"));
#endif

    // Something that is no file appears at the name while the new file is written.
    UserFileReplacer file(NewFileMode::AsUmaskGives, UserFileReplacer::InPlace::Never);
    file.Create("brief.kla");
    file.Write("neu");
    file.Finish();
#ifdef _WIN32
    std::filesystem::create_directory("brief.kla");
#else
    ASSERT_EQ(::mkfifo("brief.kla", 0600), 0);
#endif
    try {
        file.PutInPlace();
        ADD_FAILURE() << "replaced what is no file";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode, 5);
    }
#ifdef _WIN32
    EXPECT_TRUE(std::filesystem::is_directory("brief.kla"));
#else
    EXPECT_TRUE(IsFifo("brief.kla"));
#endif
    EXPECT_EQ(Entries().size(), before.size() + 1);
}

TEST_F(UserFileTest, ALinkAtTheNameLeadsToTheFileToReplace)
{
    std::filesystem::create_directory("texte");
    WriteFile("texte/brief.kla", "alt");
    if (!MakeSymlink("texte/brief.kla", "link.kla"))
        GTEST_SKIP() << NoSymlinks;
    MakeSymlink("link.kla", "link2.kla"); // a link to a link
    MakeSymlink("neu.kla", "texte/dangling.kla"); // relative to its own folder

    EXPECT_EQ(Replace("link2.kla", "eins"), 0);
    EXPECT_EQ(ReadFile("texte/brief.kla"), "eins");
    EXPECT_TRUE(std::filesystem::is_symlink("link.kla"));
    EXPECT_TRUE(std::filesystem::is_symlink("link2.kla"));
#ifdef _WIN32
    // A link that points to no file is refused on Windows: it is not followed.
    EXPECT_EQ(Replace("texte/dangling.kla", "zwei"), 5);
    EXPECT_FALSE(Exists("texte/neu.kla"));
#else
    // A link that points to no file yet: the file comes where it points.
    EXPECT_EQ(Replace("texte/dangling.kla", "zwei"), 0);
    EXPECT_EQ(ReadFile("texte/neu.kla"), "zwei");
#endif
    EXPECT_TRUE(std::filesystem::is_symlink("texte/dangling.kla"));
    EXPECT_EQ(Entries(), (std::set<std::string>{"texte", "link.kla", "link2.kla"}));
}

// Names come as UTF-8: a name with umlauts is the same file for every other
// program (on Windows, the UTF-16 name Windows keeps); a name that is no UTF-8
// is refused on Windows, whose names are UTF-16.
TEST_F(UserFileTest, NamesAreUtf8)
{
    const std::string name = "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln.kla"; // "Grüße aus Köln.kla"
    EXPECT_EQ(Replace(name, "neu"), 0);
    const std::filesystem::path asOthersSeeIt(u8"Grüße aus Köln.kla");
    EXPECT_TRUE(std::filesystem::is_regular_file(asOthersSeeIt));
    EXPECT_EQ(Entries().size(), 1u);
    UserFileSource source;
    source.Open(name);
    char buf[8];
    EXPECT_EQ(source.Read(buf, sizeof buf), 3u);
    source.Close();
#ifdef _WIN32
    EXPECT_EQ(Replace("Gr\xFC\xDF" "e.kla", "neu"), 3); // Windows-1252, no UTF-8
    EXPECT_EQ(Entries().size(), 1u);
#endif
}

// A pane's file gets what the umask leaves, or keeps the permissions of the file
// it replaces; a pad is its owner's only. On Windows the access list the folder
// hands down stands for the umask.
TEST_F(UserFileTest, PermissionsAreTheCallers)
{
#ifdef _WIN32
    if (!WindowsFixtures::KeepsAccessLists())
        GTEST_SKIP() << NoAccessLists;
    EXPECT_EQ(Replace("text", "neu"), 0);
    EXPECT_FALSE(IsOwnerOnly("text"));
    EXPECT_EQ(Replace("pad", "neu", NewFileMode::OwnerOnly), 0);
    EXPECT_TRUE(IsOwnerOnly("pad"));
    EXPECT_EQ(Replace("pad", "text over a pad", NewFileMode::AsUmaskGives), 0);
    EXPECT_TRUE(IsOwnerOnly("pad")); // the replaced file's list stays
    EXPECT_EQ(Replace("text", "pad over a text", NewFileMode::OwnerOnly), 0);
    EXPECT_TRUE(IsOwnerOnly("text"));
#else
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
#endif
}

} // namespace
