/*
 * Runs the block-wise text layer and the OsFile calls beneath it against real files, and checks
 * when bytes reach the disk, where reading ends and which code a failure gives. ExchangeFileWriter
 * and TextSource go through whole cycles of opening, moving text and closing, while the OsFile
 * tests pass raw handles from call to call. OsFile returns failures as plain codes; the layer
 * above throws them as EInOutError. Lowered process limits are set inside InChild, whose result is
 * the lambda's return value, with 200 and up marking the step that went wrong.
 */
#include "OsFile.h"
#include "ScratchDir.h"
#include "TextFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include "OsFile_win32.h"

#include <windows.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

using TextFileTest = ScratchDir;

#ifndef _WIN32
// A Unix socket bound at name; its descriptor, or -1.
int BoundSocket(const char* name)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // One byte less than the array, so the zeroed address keeps its terminator; a longer name is
    // cut.
    std::strncpy(address.sun_path, name, sizeof address.sun_path - 1);
    // If socket failed, fd is already -1: bind is skipped and that -1 is returned below.
    if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}
#endif

// Stops at 64 KiB (far beyond any test file) if the end is never found.
std::string ReadToEnd(TextSource& source)
{
    std::string s;
    // Eof has to be asked before each Read: at the end Read still returns a character, CtrlZ,
    // which would land in the result.
    while (!source.Eof() && s.size() < 65536)
        s += source.Read();
    return s;
}

TEST_F(TextFileTest, TargetReachesTheFileOnlyInWholeBlocks)
{
    struct Case {
        std::size_t written;
        std::uintmax_t onDiskBeforeClose;
    };
    // A full block stays in the buffer until one more character arrives: 128 written leaves 0 on
    // disk, 129 puts 128 there. 1000 is seven blocks and 104 characters, so 896 are on disk before
    // Close.
    const std::vector<Case> cases = {{0, 0}, {1, 0}, {128, 0}, {129, 128}, {256, 128}, {257, 256}, {1000, 896}};
    const std::string text = ScratchDir::AllBytesButCtrlZ() + ScratchDir::AllBytesButCtrlZ() + ScratchDir::AllBytesButCtrlZ() + ScratchDir::AllBytesButCtrlZ();
    // By characters, in runs of up to 7 through Room and Commit, or in pieces of
    // up to 300 at once: the same blocks.
    const std::vector<std::function<void(ExchangeFileWriter&, std::string_view)>> ways = {
        [](ExchangeFileWriter& t, std::string_view s) {
            for (char c : s)
                t.Write(c);
        },
        [](ExchangeFileWriter& t, std::string_view s) {
            while (!s.empty()) {
                const std::span<char> room = t.Room();
                // Room may have less than 7 left near the end of a block, so the run is cut to it.
                // An empty span would leave s unchanged and the loop running forever.
                const std::size_t n = std::min({room.size(), s.size(), std::size_t{7}});
                std::copy_n(s.begin(), n, room.begin());
                t.Commit(n);
                s.remove_prefix(n);
            }
        },
        [](ExchangeFileWriter& t, std::string_view s) {
            // The sizes go 1, 2, 4 up to 256, then 512 % 301 = 211, 121, 242, so pieces are both
            // smaller and larger than a block. 301 is odd, so doubling never brings n to 0, which
            // would stop the progress.
            for (std::size_t n = 1; !s.empty(); n = n * 2 % 301) {
                t.Write(s.substr(0, n));
                // substr shortens the last piece by itself, but remove_prefix beyond the end is
                // undefined, hence the min.
                s.remove_prefix(std::min(n, s.size()));
            }
        },
    };
    for (std::size_t way = 0; way < ways.size(); ++way)
        for (const auto& c : cases) {
            ExchangeFileWriter target;
            target.Create("out");
            ways[way](target, std::string_view(text).substr(0, c.written));
            // Measured while the target is still open: Close writes the remainder and would hide
            // when the blocks went out.
            EXPECT_EQ(std::filesystem::file_size("out"), c.onDiskBeforeClose) << way << ", " << c.written;
            target.Close();
            EXPECT_EQ(ReadFile("out"), text.substr(0, c.written)) << way << ", " << c.written;
        }
}

TEST_F(TextFileTest, TargetEmptiesAnExistingFile)
{
    // Without truncation, 499 of these characters would still follow the new 'a'.
    WriteFile("out", std::string(500, 'x'));
    ExchangeFileWriter target;
    target.Create("out");
    target.Write('a');
    target.Close();
    EXPECT_EQ(ReadFile("out"), "a");
}

TEST_F(TextFileTest, SourceReadsANewBlockOnlyWhenThePreviousIsUsedUp)
{
    WriteFile("in", std::string(300, 'a'));
    TextSource source;
    source.Open("in");
    ASSERT_FALSE(source.Eof());
    EXPECT_EQ(source.Read(), 'a');
    // The first block is in the buffer now; later blocks come from the changed file.
    WriteFile("in", std::string(300, 'b'));
    // Of the first block of 128, one 'a' is already read, which leaves 127. The source then goes
    // on at offset 128 of the changed file, where 300 - 128 = 172 'b's remain.
    EXPECT_EQ(ReadToEnd(source), std::string(127, 'a') + std::string(172, 'b'));
    source.Close();
}

TEST_F(TextFileTest, SourceEndsAtCtrlZOrThePhysicalEnd)
{
    const std::string bytes = ScratchDir::AllBytesButCtrlZ();
    struct Case {
        std::string content;
        std::string expected;
    };
    // The literals are split after \x1a because a hex escape swallows all hex digits that follow,
    // so "\x1acd" would be a single escape. With 128 'q's the mark is the first byte of the second
    // block, with 127 the last of the first; 256 puts the physical end on a block boundary. A null
    // byte is ordinary text.
    const std::vector<Case> cases = {
        {"", ""},
        {bytes, bytes},
        {std::string(1, '\0'), std::string(1, '\0')},
        {"\x1a", ""},
        {"ab\x1a" "cd\x1a" "e", "ab"},
        {std::string(128, 'q') + "\x1a" "rest", std::string(128, 'q')},
        {std::string(127, 'q') + "\x1a" "rest", std::string(127, 'q')},
        {std::string(256, 'q'), std::string(256, 'q')},
    };
    for (const auto& c : cases) {
        WriteFile("in", c.content);
        TextSource source;
        source.Open("in");
        EXPECT_EQ(ReadToEnd(source), c.expected) << c.content.size();
        // The end stays the end.
        EXPECT_TRUE(source.Eof());
        // Reading at the end is no error: it yields CtrlZ and leaves the state as it is, so Eof
        // holds afterwards too.
        EXPECT_EQ(source.Read(), TextSource::CtrlZ);
        EXPECT_TRUE(source.Eof());
        EXPECT_TRUE(source.ReadRun().empty());
        source.Close();

        // Run by run: the same text, no run beyond a block.
        source.Open("in");
        std::string runs;
        // An empty run is the only sign of the end here; the size limit stops a source that never
        // gives one.
        for (std::string_view run = source.ReadRun(); !run.empty() && runs.size() < 65536; run = source.ReadRun()) {
            EXPECT_LE(run.size(), TextSource::BufferSize);
            runs += run;
        }
        EXPECT_EQ(runs, c.expected) << c.content.size();
        EXPECT_TRUE(source.Eof());
        EXPECT_TRUE(source.ReadRun().empty());
        source.Close();
    }
}

TEST_F(TextFileTest, OpeningFailsWithTheCodeOfTheTable)
{
    std::filesystem::create_directory("folder");
    WriteFile("plain", "x");
    WriteFile("victim", "keep");
    // Nothing but a plain file with a single name: these would block, never end, fill
    // the disk, or carry the text into a user's file.
    WriteFile("brief.kla", "Lieber Max");
    // From here on brief.kla has two names, so writing through "hardlink" would change its text;
    // the contents are compared after the loop.
    std::filesystem::create_hard_link("brief.kla", "hardlink");
    constexpr int NotTried = -1;
    struct Case {
        std::string name;
        int openCode;
        int createCode;
    };
    // Code 2 means that the file or its folder is missing, 3 that the name cannot be one: empty,
    // leading through a plain file, or with 300 characters too long. What exists but is not a
    // plain file with a single name gives 5.
    std::vector<Case> cases = {
        {"missing", 2, 0},
        {"nofolder/x", 2, 2},
        {"", 3, 3},
        {"plain/x", 3, 3},
        {std::string(300, 'n'), 3, 3},
        {"folder", 5, 5},
        {"hardlink", 5, 5},
    };
    // Both links have to exist for the two cases to count. Creating through "dangling" would make
    // the file "nowhere", which is checked for below.
    const bool links = MakeSymlink("victim", "link") && MakeSymlink("nowhere", "dangling");
    if (links) {
        cases.push_back({"link", 5, 5});
        cases.push_back({"dangling", 5, 5});
    }
#ifdef _WIN32
    // Windows' twins of FIFOs and devices: its device names, which it finds in
    // any folder and with any extension, and a named pipe that waits for a client.
    const WindowsFixtures::NamedPipe pipe;
    ASSERT_TRUE(pipe.Made());
    for (const std::string& name : std::vector<std::string>{"NUL", "nul.txt", "folder/CON", "COM1", "\\\\.\\C:", pipe.Name()})
        cases.push_back({name, 5, 5});
#else
    // A known mode to compare with after the loop: CreateWrite makes an existing file owner-only,
    // so a change would show that it touched the file before refusing it.
    ASSERT_EQ(::chmod("brief.kla", 0644), 0);
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    ASSERT_EQ(::mkfifo("heard-fifo", 0600), 0);
    // O_NONBLOCK lets this open return although nobody writes. With a reader present, opening the
    // FIFO for writing would succeed, so the refusal has to come from the kind of file and not
    // from a failing open.
    const int reader = ::open("heard-fifo", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const int socket = BoundSocket("socket");
    ASSERT_GE(socket, 0);
    // The system's devices are only read here: a fault in the order of the checks
    // must not change /dev/null for the whole machine. A device node of our own
    // (root only) stands in for them when writing.
    const bool ownDevice = ::mknod("device", S_IFCHR | 0644, makedev(1, 3)) == 0 && ::chmod("device", 0644) == 0;
    for (const char* name : {"fifo", "heard-fifo", "socket"})
        cases.push_back({name, 5, 5});
    cases.push_back({"/dev/null", 5, NotTried});
    cases.push_back({"/dev/zero", 5, NotTried});
    if (ownDevice)
        cases.push_back({"device", 5, 5});
#endif
    for (const auto& c : cases) {
        OsFile::Handle h = -1;
        // Reading has to come first: CreateWrite makes "missing", and OpenRead would then find it
        // and return 0.
        EXPECT_EQ(OsFile::OpenRead(c.name, h), c.openCode) << c.name;
        if (c.createCode != NotTried) {
            EXPECT_EQ(OsFile::CreateWrite(c.name, h), c.createCode) << c.name;
        }
        // Only a successful create leaves a handle to close; each OpenRead in the table is
        // expected to fail.
        if (c.createCode == 0) {
            EXPECT_EQ(OsFile::Close(h), 0);
        }
    }
    // A code of 5 alone does not prove that nothing happened, so the targets behind the links are
    // looked at too.
    EXPECT_EQ(ReadFile("victim"), "keep");
    EXPECT_FALSE(Exists("nowhere"));
    EXPECT_EQ(ReadFile("brief.kla"), "Lieber Max");
#ifdef _WIN32
    EXPECT_FALSE(pipe.Connected());
    if (!links)
        std::cout << "[ NOTE     ] links not tried: " << NoSymlinks << "\n";
#else
    EXPECT_EQ(Mode("brief.kla"), 0644u);
    if (ownDevice) {
        EXPECT_EQ(Mode("device"), 0644u);
    }
    ::close(reader);
    ::close(socket);
#endif

    // The layer above throws the same codes with their messages.
    TextSource source;
    // Without an exception ADD_FAILURE reports it; with one, the handler compares both code and
    // message.
    try {
        source.Open("folder");
        ADD_FAILURE() << "opened a folder";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode, 5);
        EXPECT_EQ(e.Message, "File access denied");
    }
}

TEST_F(TextFileTest, WrittenFilesAreOwnerOnly)
{
#ifdef _WIN32
    if (!WindowsFixtures::KeepsAccessLists())
        GTEST_SKIP() << NoAccessLists;
#endif
    OsFile::Handle h = -1;
    ASSERT_EQ(OsFile::CreateWrite("new", h), 0);
    EXPECT_EQ(OsFile::Close(h), 0);
    EXPECT_TRUE(IsOwnerOnly("new"));

    // An existing file is made owner-only as well; reading one leaves it alone.
#ifdef _WIN32
    WriteFile("old", "x"); // with the access list the folder hands down
    // The file must start out open to others, or the check after CreateWrite would prove nothing.
    ASSERT_FALSE(IsOwnerOnly("old"));
    ASSERT_EQ(OsFile::OpenRead("old", h), 0);
    EXPECT_EQ(OsFile::Close(h), 0);
    EXPECT_FALSE(IsOwnerOnly("old"));
    ASSERT_EQ(OsFile::CreateWrite("old", h), 0);
    EXPECT_EQ(OsFile::Close(h), 0);
    EXPECT_TRUE(IsOwnerOnly("old"));
#else
    // Each mode lets the owner read, so OpenRead works without root. 0700 also shows that the
    // execute bit goes, not just the rights of group and others.
    for (const mode_t mode : {0666, 0644, 0700}) {
        WriteFile("old", "x");
        // Set explicitly because the umask, or the 0600 of the previous round, would otherwise
        // decide the starting mode.
        ASSERT_EQ(::chmod("old", mode), 0);
        ASSERT_EQ(OsFile::OpenRead("old", h), 0);
        EXPECT_EQ(OsFile::Close(h), 0);
        EXPECT_EQ(Mode("old"), mode);
        ASSERT_EQ(OsFile::CreateWrite("old", h), 0) << mode;
        EXPECT_EQ(OsFile::Close(h), 0);
        EXPECT_EQ(Mode("old"), 0600u) << mode;
    }
#endif
}

TEST_F(TextFileTest, TooManyOpenFilesGivesCode4)
{
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: Windows has no limit on open files that a process can lower "
                    "(ERROR_TOO_MANY_OPEN_FILES maps to 4 in WindowsErrorsMapOntoTheTableOrOutsideIt)";
#else
    WriteFile("in", "x");
    const int code = InChild([] {
        // Soft and hard limit both go down, and an unprivileged process cannot raise the hard one
        // again; the later tests need the old limit.
        const rlimit few{32, 32};
        if (::setrlimit(RLIMIT_NOFILE, &few) != 0)
            return 200;
        // The handles stay open, since closing them would free their numbers. Descriptors already
        // open count too, so fewer than 32 opens succeed and the loop meets the limit well before
        // its 64 rounds; 201 would mean that it never did.
        for (int i = 0; i < 64; ++i) {
            OsFile::Handle h;
            if (int code = OsFile::OpenRead("in", h))
                return code;
        }
        return 201;
    });
    EXPECT_EQ(code, 4);
#endif
}

TEST_F(TextFileTest, AShortWriteIsFollowedByTheWriteThatSaysWhy)
{
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: Windows has no file-size limit to cut a write short "
                    "(ERROR_DISK_FULL and its kin map to 101 in WindowsErrorsMapOntoTheTableOrOutsideIt)";
#else
    // A file-size limit of 200 lets the second 128-byte write take only 72 bytes;
    // the rest fails with the limit's own error, "Disk full" in the table.
    const int code = InChild([] {
        const rlimit small{200, 200};
        // Beyond this limit the kernel also sends SIGXFSZ, whose default action ends the process;
        // EFBIG is returned only where the signal is ignored or handled.
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0)
            return 200;
        OsFile::Handle h;
        if (OsFile::CreateWrite("out", h) != 0)
            return 201;
        const std::string block(128, 'w');
        if (OsFile::Write(h, block.data(), block.size()) != 0)
            return 202;
        // The 72 bytes that fit must not count as success: the error for the missing 56 is the
        // result.
        const int second = OsFile::Write(h, block.data(), block.size());
        const int third = OsFile::Write(h, block.data(), block.size()); // EFBIG at once
        OsFile::Close(h);
        if (second != OsFile::FileTooLarge || third != OsFile::FileTooLarge)
            return 203;
        try {
            // FileTooLarge is a code of OsFile's own. Thrown, it becomes ErrorCode 101 with the
            // cause kept apart, and the child returns 101 only if message and cause are right as
            // well.
            RaiseInOutError(second);
        } catch (const EInOutError& e) {
            return e.Message == "Disk full" && e.Cause == EInOutError::TCause::FileTooLarge ? e.ErrorCode : 204;
        }
        return 205;
    });
    EXPECT_EQ(code, 101);
    // 128 + 72: what was written before the failure stays in the file.
    EXPECT_EQ(std::filesystem::file_size("out"), 200u);
#endif
}

TEST(OsFileTest, OtherFailuresKeepTheSystemsNumber)
{
    char buf[4];
    // A value Read cannot have left by chance: the 0 below shows that it sets the count even when
    // it fails.
    std::size_t got = 99;
#ifdef _WIN32
    const int badHandle = ERROR_INVALID_HANDLE; // 6
#else
    const int badHandle = EBADF;
#endif
    EXPECT_EQ(OsFile::Read(-1, buf, sizeof buf, got), badHandle);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(OsFile::Write(-1, buf, sizeof buf), badHandle);
}

#ifdef _WIN32
// Windows' error codes with the same messages as their POSIX twins.
TEST(OsFileTest, WindowsErrorsMapOntoTheTableOrOutsideIt)
{
    // A number that would read as success or as a code of the table is moved up by 1000: 0 becomes
    // 1000, and 106 becomes 1106. ERROR_IO_DEVICE is not such a case; 1117 is its own number.
    const std::vector<std::pair<unsigned long, int>> cases = {
        {ERROR_FILE_NOT_FOUND, 2},      {ERROR_PATH_NOT_FOUND, 2},       {ERROR_INVALID_DRIVE, 2},
        {ERROR_BAD_NETPATH, 2},         {ERROR_INVALID_NAME, 3},         {ERROR_BAD_PATHNAME, 3},
        {ERROR_FILENAME_EXCED_RANGE, 3}, {ERROR_DIRECTORY, 3},           {ERROR_TOO_MANY_OPEN_FILES, 4},
        {ERROR_ACCESS_DENIED, 5},       {ERROR_SHARING_VIOLATION, 5},    {ERROR_LOCK_VIOLATION, 5},
        {ERROR_WRITE_PROTECT, 5},       {ERROR_CANT_RESOLVE_FILENAME, 5}, {ERROR_DISK_FULL, 101},
        {ERROR_HANDLE_DISK_FULL, 101},  {1295 /* ERROR_DISK_QUOTA_EXCEEDED */, 101},
        {ERROR_FILE_TOO_LARGE, OsFile::FileTooLarge},
        // Unlisted codes stay Windows' own...
        {ERROR_INVALID_HANDLE, 6},      {ERROR_NOT_READY, 21},           {ERROR_CRC, 23},
        {ERROR_IO_DEVICE, 1117},
        // ...unless a code of the table, or success, has them.
        {0, 1000},                      {ERROR_TOO_MANY_SEMAPHORES, 1100}, {ERROR_EXCL_SEM_ALREADY_OWNED, 1101},
        {ERROR_SEM_USER_LIMIT, 1106},
    };
    for (const auto& [e, code] : cases)
        EXPECT_EQ(OsFile::FromWindowsError(e), code) << e;
    EXPECT_EQ(OsFile::ErrorMessage(OsFile::FromWindowsError(ERROR_SHARING_VIOLATION)), "File access denied");
    EXPECT_EQ(OsFile::ErrorMessage(OsFile::FromWindowsError(ERROR_DISK_FULL)), "Disk full");
}

// A file we write nobody else may write meanwhile; others may read it.
TEST_F(TextFileTest, ASecondWriterIsKeptOut)
{
    OsFile::Handle h = -1;
    ASSERT_EQ(OsFile::CreateWrite("out", h), 0);
    OsFile::Handle second = -1;
    EXPECT_EQ(OsFile::CreateWrite("out", second), 5);
    // This open shares both reading and writing, so only the sharing that h was opened with can
    // refuse it.
    const HANDLE other = ::CreateFileW(L"out", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(other, INVALID_HANDLE_VALUE);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    ASSERT_EQ(OsFile::Write(h, "abc", 3), 0);
    // Read while h is still open: others get in for reading, and the bytes are there without
    // waiting for Close.
    EXPECT_EQ(ReadFile("out"), "abc");
    EXPECT_EQ(OsFile::Close(h), 0);
}
#endif

#ifndef _WIN32
TEST(OsFileTest, ErrorNumbersMapOntoTheTableOrOutsideIt)
{
    // The expected numbers are those of Linux. ESRCH, EINTR and EIO are 3, 4 and 5 there, which
    // the table uses for other failures, so they become 1003 to 1005. Error number 0 becomes 1000,
    // so that a failure without a number is not taken for success.
    const std::vector<std::pair<int, int>> cases = {
        {ENOENT, 2},        {ENAMETOOLONG, 3}, {EINVAL, 3},    {ENOTDIR, 3},      {EMFILE, 4},
        {ENFILE, 4},        {EACCES, 5},       {EPERM, 5},     {EROFS, 5},        {EISDIR, 5},
        {ELOOP, 5},         {ENXIO, 5},        {ENOSPC, 101},  {EDQUOT, 101},     {EFBIG, OsFile::FileTooLarge},
        // Unlisted numbers stay the system's own...
        {EBADF, 9},         {EAGAIN, 11},      {EBUSY, 16},    {ETXTBSY, 26},     {EPIPE, 32},
        // ...unless a code of the table, or success, has them.
        {0, 1000},          {ESRCH, 1003},     {EINTR, 1004},  {EIO, 1005},       {ENETDOWN, 1100},
        {ENETUNREACH, 1101}, {EISCONN, 1106},
    };
    for (const auto& [e, code] : cases)
        EXPECT_EQ(OsFile::FromErrno(e), code) << e;
    // Left at 5, this would read "File access denied".
    EXPECT_EQ(OsFile::ErrorMessage(OsFile::FromErrno(EIO)), "I/O error 1005");
}
#endif

TEST(OsFileTest, ErrorMessages)
{
    // 9 and 32 have no text of their own and fall back to their number. FileTooLarge shares its
    // message with 101, so the text alone does not tell the two apart.
    const std::vector<std::pair<int, std::string>> cases = {
        {2, "File not found"},   {3, "Invalid filename"},        {4, "Too many open files"},
        {5, "File access denied"}, {100, "Read beyond end of file"}, {101, "Disk full"},
        {106, "Invalid numeric input"}, {9, "I/O error 9"},        {32, "I/O error 32"},
        {OsFile::FileTooLarge, "Disk full"},
    };
    for (const auto& [code, message] : cases)
        EXPECT_EQ(OsFile::ErrorMessage(code), message) << code;
}

} // namespace
