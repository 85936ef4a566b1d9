// Replacing a user's file: whole or not at all, only a regular file, through the
// user's links, with the caller's permissions; in place where a new file cannot
// stand in for the old one, and then the old contents back when writing fails.
#include "OsFile.h"
#include "ScratchDir.h"
#include "SysUtils.h"
#include "UserFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <acl/libacl.h>
#include <grp.h>
#include <sys/acl.h>
#include <sys/resource.h>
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
        // As the program replaces them: a pane's text where needed in place, a pad never.
        UserFileReplacer file(mode, mode == NewFileMode::OwnerOnly ? UserFileReplacer::InPlace::Never
                                                                   : UserFileReplacer::InPlace::WhereNeeded);
        file.Create(name);
        file.Reserve(text.size());
        file.Write(text);
        file.Commit();
        return 0;
    } catch (const EInOutError& e) {
        return e.ErrorCode;
    }
}

#ifndef _WIN32
// What Replace threw: the code, its cause, and where the old contents of a
// damaged file were saved.
struct Outcome {
    int code = 0;
    EInOutError::TCause cause = EInOutError::TCause::Other;
    bool damaged = false;
    std::string savedIn;
};
Outcome ReplaceFor(const std::string& name, const std::string& text)
{
    try {
        UserFileReplacer file(NewFileMode::AsUmaskGives, UserFileReplacer::InPlace::WhereNeeded);
        file.Create(name);
        file.Reserve(text.size());
        file.Write(text);
        file.Commit();
        return {};
    } catch (const EUserFileDamaged& e) {
        return {e.ErrorCode, e.Cause, true, e.SavedIn};
    } catch (const EInOutError& e) {
        return {e.ErrorCode, e.Cause, false, {}};
    }
}

// Fails the calls of a kind whose numbers (counted from 1) are listed, each
// with its code; counts every call.
struct FailingCalls {
    std::map<Call, std::map<int, int>> failing;
    std::map<Call, int> count;
    OsFile::Interception interception{[this](Call c) {
        const int n = ++count[c];
        const auto calls = failing.find(c);
        if (calls == failing.end())
            return 0;
        const auto code = calls->second.find(n);
        return code == calls->second.end() ? 0 : code->second;
    }};
};

ino_t Inode(const std::string& name)
{
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0 ? st.st_ino : 0;
}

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

// Hard links, write-back, owners and access control lists are POSIX matters.
#ifndef _WIN32
// A file with a second name is written in place: both names keep one file,
// with the new text. (A new file would leave the old text under the other.)
TEST_F(UserFileTest, AFileWithASecondNameIsWrittenInPlace)
{
    WriteFile("brief.kla", "alte Fassung");
    ASSERT_EQ(::link("brief.kla", "zweiter-name.kla"), 0);
    const ino_t before = Inode("brief.kla");
    EXPECT_EQ(Replace("brief.kla", "neue Fassung, länger als die alte"), 0);
    EXPECT_EQ(ReadFile("zweiter-name.kla"), "neue Fassung, länger als die alte");
    EXPECT_EQ(Inode("brief.kla"), before);
    EXPECT_EQ(Replace("zweiter-name.kla", "kurz"), 0);
    EXPECT_EQ(ReadFile("brief.kla"), "kurz");
    EXPECT_EQ(Entries(), (std::set<std::string>{"brief.kla", "zweiter-name.kla"}));
}

// Written in place, a file that a failure stops half way (here the third of
// the 64 KiB writes, or a later step) gets its old contents back, byte for
// byte, and the failure keeps its cause.
TEST_F(UserFileTest, AFailedWriteInPlaceWritesTheOldContentsBack)
{
    const std::string old = RandomText(200000, 1);
    const std::string text(300000, 'n');
    struct Case {
        const char* name;
        Call call;
        int number;
        int code;
        EInOutError::TCause cause;
    };
    const std::vector<Case> cases = {
        {"a write, disk full", Call::Write, 3, 101, EInOutError::TCause::DiskFull},
        {"a write, file-size limit", Call::Write, 3, OsFile::FileTooLarge, EInOutError::TCause::FileTooLarge},
        {"a write, I/O error", Call::Write, 2, OsFile::FromErrno(EIO), EInOutError::TCause::Other},
        {"cutting it to its new length", Call::Truncate, 1, OsFile::FromErrno(EIO), EInOutError::TCause::Other},
        {"fsync", Call::Sync, 1, 101, EInOutError::TCause::DiskFull},
        {"close", Call::Close, 1, OsFile::FromErrno(EIO), EInOutError::TCause::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("brief.kla", old);
        std::filesystem::remove("zweiter-name.kla");
        ASSERT_EQ(::link("brief.kla", "zweiter-name.kla"), 0);
        const int fdsBefore = OpenFdCount();
        Outcome outcome;
        {
            FailingCalls calls;
            calls.failing[c.call] = {{c.number, c.code}};
            outcome = ReplaceFor("brief.kla", text);
            EXPECT_GE(calls.count[Call::Write], 3) << "the new text was not written";
        }
        EXPECT_EQ(outcome.code, OsFile::TableCode(c.code));
        EXPECT_EQ(outcome.cause, c.cause);
        EXPECT_FALSE(outcome.damaged);
        EXPECT_TRUE(ReadFile("brief.kla") == old);
        EXPECT_EQ(OpenFdCount(), fdsBefore);
        EXPECT_EQ(Entries(), (std::set<std::string>{"brief.kla", "zweiter-name.kla"}));
    }
}

// Where the old contents cannot be written back either, they are saved in the
// user's temporary folder, for their owner only, and the failure says where;
// where even that fails, it says that the file is damaged.
TEST_F(UserFileTest, OldContentsThatCannotGoBackAreSavedInTheTemporaryFolder)
{
    std::filesystem::create_directory("tmp");
    const std::string tmp = std::filesystem::absolute("tmp").string();
    const char* previous = std::getenv("TMPDIR");
    const std::string previousTmpdir = previous ? previous : "";
    ::setenv("TMPDIR", tmp.c_str(), 1);
    const std::string old = RandomText(200000, 2);
    const int eio = OsFile::FromErrno(EIO);
    for (const bool savingFails : {false, true}) {
        SCOPED_TRACE(savingFails ? "saving fails too" : "saved");
        WriteFile("brief.kla", old);
        std::filesystem::remove("zweiter-name.kla");
        ASSERT_EQ(::link("brief.kla", "zweiter-name.kla"), 0);
        Outcome outcome;
        {
            // The third write of the new text fails, then the first of the old
            // contents (the fifth write); the saved copy's writes come after.
            FailingCalls calls;
            calls.failing[Call::Write] = {{3, 101}, {5, eio}};
            if (savingFails)
                calls.failing[Call::Sync] = {{1, eio}};
            outcome = ReplaceFor("brief.kla", std::string(300000, 'n'));
        }
        EXPECT_EQ(outcome.code, 101);
        EXPECT_EQ(outcome.cause, EInOutError::TCause::DiskFull);
        EXPECT_TRUE(outcome.damaged);
        std::set<std::string> saved;
        for (const auto& e : std::filesystem::directory_iterator(tmp))
            saved.insert(e.path().string());
        if (savingFails) {
            EXPECT_EQ(outcome.savedIn, "");
            EXPECT_TRUE(saved.empty());
            continue;
        }
        ASSERT_EQ(saved, std::set<std::string>{outcome.savedIn});
        EXPECT_EQ(outcome.savedIn.rfind(tmp + "/brief-alt-", 0), 0u) << outcome.savedIn;
        EXPECT_EQ(outcome.savedIn.substr(outcome.savedIn.size() - 4), ".kla");
        EXPECT_TRUE(ReadFile(outcome.savedIn) == old);
        EXPECT_EQ(Mode(outcome.savedIn), 0600u);
        std::filesystem::remove(outcome.savedIn);
    }
    if (previous)
        ::setenv("TMPDIR", previousTmpdir.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

// A text that cannot fit is refused before a byte is written, whether a new
// file would replace the old one or the old one would be written in place:
// beyond the free space (here said by the seam) and beyond the file-size limit.
TEST_F(UserFileTest, ATextThatCannotFitIsRefusedBeforeAByteIsWritten)
{
    for (const bool secondName : {false, true}) {
        SCOPED_TRACE(secondName ? "in place" : "a new file");
        WriteFile("brief.kla", "alte Fassung");
        std::filesystem::remove("zweiter-name.kla");
        if (secondName) {
            ASSERT_EQ(::link("brief.kla", "zweiter-name.kla"), 0);
        }
        const std::set<std::string> before = Entries();
        {
            FailingCalls calls;
            calls.failing[Call::Room] = {{1, 101}};
            const Outcome outcome = ReplaceFor("brief.kla", std::string(5000, 'n'));
            EXPECT_EQ(outcome.code, 101);
            EXPECT_EQ(outcome.cause, EInOutError::TCause::DiskFull);
            EXPECT_EQ(calls.count[Call::Write], 0);
            EXPECT_EQ(calls.count[Call::Truncate], 0);
        }
        EXPECT_EQ(ReadFile("brief.kla"), "alte Fassung");
        EXPECT_EQ(Entries(), before);

        const int status = InChild([] {
            const rlimit limit{1000, 1000};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return 200;
            FailingCalls calls;
            const Outcome outcome = ReplaceFor("brief.kla", std::string(2000, 'n'));
            if (calls.count[Call::Write] != 0 || calls.count[Call::Truncate] != 0)
                return 201;
            return outcome.cause == EInOutError::TCause::FileTooLarge && outcome.code == 101 ? 0 : 202;
        });
        EXPECT_EQ(status, 0);
        EXPECT_EQ(ReadFile("brief.kla"), "alte Fassung");
        EXPECT_EQ(Entries(), before);
    }
}

// Saved by another user (uid 65534, a member of one more group): a file that
// a new one could stand in for completely is replaced, and the new file has
// the old one's group and permissions; a file whose owner or group the user
// cannot give a new file is written in place and keeps them.
TEST_F(UserFileTest, OwnerGroupAndPermissionsStay)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to make files of other owners";
    constexpr uid_t User = 65534;
    constexpr gid_t UserGroup = 65534;
    constexpr gid_t MemberOf = 4242;  // a group of the user's
    constexpr gid_t Other = 4343;     // one the user is not in
    ASSERT_EQ(::chmod(".", 0777), 0);
    struct Case {
        const char* name;
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool inPlace;
    };
    const std::vector<Case> cases = {
        {"root:group 0660, the user in the group", 0, MemberOf, 0660, true},
        {"the user's, a group of the user's, 0640", User, MemberOf, 0640, false},
        {"the user's, the user's own group, 0604", User, UserGroup, 0604, false},
        {"the user's, another group, 0666", User, Other, 0666, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("datei.kla", "alt");
        ASSERT_EQ(::chown("datei.kla", c.owner, c.group), 0);
        ASSERT_EQ(::chmod("datei.kla", c.mode), 0);
        const ino_t before = Inode("datei.kla");
        const int status = InChild([] {
            const gid_t groups[] = {MemberOf};
            if (::setgroups(1, groups) != 0 || ::setgid(UserGroup) != 0 || ::setuid(User) != 0)
                return 200;
            ::umask(077);
            return Replace("datei.kla", "neue Fassung");
        });
        EXPECT_EQ(status, 0);
        EXPECT_EQ(ReadFile("datei.kla"), "neue Fassung");
        struct stat st {};
        ASSERT_EQ(::stat("datei.kla", &st), 0);
        EXPECT_EQ(st.st_uid, c.owner);
        EXPECT_EQ(st.st_gid, c.group);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(st.st_ino == before, c.inPlace);
        EXPECT_EQ(Entries(), std::set<std::string>{"datei.kla"});
    }
}

// A replaced file keeps its access control list: the entry that lets another
// user read it is on the new file too.
TEST_F(UserFileTest, TheAccessControlListStays)
{
    WriteFile("datei.kla", "alt");
    acl_t acl = ::acl_from_text("u::rw-,u:12345:rw-,g::r--,m::rw-,o::---");
    ASSERT_NE(acl, nullptr);
    const int set = ::acl_set_file("datei.kla", ACL_TYPE_ACCESS, acl);
    ::acl_free(acl);
    if (set != 0 && (errno == ENOTSUP || errno == EOPNOTSUPP))
        GTEST_SKIP() << "the file system has no access control lists";
    ASSERT_EQ(set, 0);
    const ino_t before = Inode("datei.kla");
    EXPECT_EQ(Replace("datei.kla", "neu"), 0);
    EXPECT_EQ(ReadFile("datei.kla"), "neu");
    EXPECT_NE(Inode("datei.kla"), before);  // a new file
    acl_t now = ::acl_get_file("datei.kla", ACL_TYPE_ACCESS);
    ASSERT_NE(now, nullptr);
    char* text = ::acl_to_any_text(now, nullptr, ',', 0);
    EXPECT_STREQ(text, "user::rw-,user:12345:rw-,group::r--,mask::rw-,other::---");
    ::acl_free(text);
    ::acl_free(now);
}
#endif

} // namespace
