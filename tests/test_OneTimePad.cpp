#include "Codealgo.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#endif

namespace {

using namespace Codealgo;
using OneTimePadTest = ScratchDir;

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The letters of a text, upper-cased, every other byte left out.
std::string Letters(const std::string& s)
{
    std::string letters;
    for (char c : s)
        if (IsLetter(c))
            letters += ScratchDir::Upper(std::string(1, c));
    return letters;
}

// The layout of a pad file: each letter shown as "L".
std::string Shape(std::string pad)
{
    for (char& c : pad)
        if (IsLetter(c))
            c = 'L';
    return pad;
}

// Runs body and gives the message of the Exception it throws, "" if none.
template <typename F>
std::string Refusal(F body)
{
    try {
        body();
    } catch (const Exception& e) {
        return e.Message;
    }
    return "";
}

TEST_F(OneTimePadTest, DecodingTakesThePadsLettersOnly)
{
    // The classic example: HELLO with the pad XMCKL is EQNVZ.
    const std::vector<std::string> pads = {
        "XMCKL",
        "xmc kl",
        "XM\r\nCK\r\nL\r\n",
        "1x2m3c4k5l6",
        "X M\tC-K.L",
        "XMCKL QWERT ZUIOP", // longer: its first letters count
        "\x1a" "XMC\x1a" "KL",
        std::string("X\0M\xC4" "CKL", 7),
    };
    for (const auto& pad : pads) {
        WriteFile("pad.otp", pad);
        EXPECT_EQ(Decode([] { Decodieren_OneTimePad("pad.otp"); }, "EQNVZ"), "HELLO") << pad;
        EXPECT_EQ(Decode([] { Decodieren_OneTimePad("pad.otp"); }, "eq nv\r\nz!"), "HE LL\r\nO!") << pad;
    }
    // The text ends at a Ctrl-Z, and only its letters need a pad letter.
    WriteFile("pad.otp", "XMCK");
    EXPECT_EQ(Decode([] { Decodieren_OneTimePad("pad.otp"); }, "EQ-NV\x1a" "Z"), "HE-LL");
}

TEST_F(OneTimePadTest, EncodingSavesTheFreshPadThenMovesEachLetterByIt)
{
    const std::string line = "LLLLL LLLLL LLLLL LLLLL LLLLL LLLLL LLLLL LLLLL LLLLL LLLLL";
    struct Case {
        std::size_t letters;
        std::string shape;
    };
    const std::vector<Case> cases = {
        {0, ""},
        {1, "L"},
        {5, "LLLLL"},
        {7, "LLLLL LL"},
        {50, line},
        {51, line + "\r\nL"},
        {123, line + "\r\n" + line + "\r\nLLLLL LLLLL LLLLL LLLLL LLL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.letters) + " letters");
        std::string text = "\xE4";
        for (std::size_t i = 0; i < c.letters; ++i) {
            text += "HalloWelt"[i % 9];
            if (i % 4 == 3)
                text += " 1\r\n";
        }
        // An existing file at the name is replaced, and the new one is the owner's only.
        WriteFile("pad.otp", "old pad");
#ifndef _WIN32
        ::chmod("pad.otp", 0644);
#endif

        const std::string code = Encode([] { Codieren_OneTimePad("pad.otp"); }, text);
        const std::string pad = ReadFile("pad.otp");
        EXPECT_EQ(Shape(pad), c.shape);
#ifdef _WIN32
        if (WindowsFixtures::KeepsAccessLists()) {
            EXPECT_TRUE(IsOwnerOnly("pad.otp"));
        }
#else
        EXPECT_EQ(Mode("pad.otp"), 0600u);
#endif
        EXPECT_EQ(Entries(), (std::set<std::string>{"Klar.tmp", "Code.tmp", "pad.otp"}));

        const std::string key = Letters(pad);
        ASSERT_EQ(key.size(), c.letters);
        ASSERT_EQ(code.size(), text.size());
        std::size_t k = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (IsLetter(text[i])) {
                const int p = Upper(text.substr(i, 1))[0] - 'A';
                EXPECT_EQ(code[i], 'A' + (p + key[k++] - 'A') % 26) << i;
            } else {
                EXPECT_EQ(code[i], text[i]) << i;
            }
        }
        EXPECT_EQ(Decode([] { Decodieren_OneTimePad("pad.otp"); }, code), Upper(text));
    }
}

TEST_F(OneTimePadTest, APadShorterThanTheTextIsRefusedBeforeKlarTmpIsTouched)
{
    struct Case {
        std::string pad;
        std::string code;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"", "EQNVZ", "Der One-Time-Pad ist zu kurz: er hat 0 Buchstaben, der Text 5."},
        {"XMCK", "EQNVZ", "Der One-Time-Pad ist zu kurz: er hat 4 Buchstaben, der Text 5."},
        {"x m\r\nc 1 k 2345", "EQ NV\r\nZ!", "Der One-Time-Pad ist zu kurz: er hat 4 Buchstaben, der Text 5."},
        {std::string(999, 'q'), std::string(1000, 'Q'),
         "Der One-Time-Pad ist zu kurz: er hat 999 Buchstaben, der Text 1000."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        WriteFile("pad.otp", c.pad);
        WriteFile("Code.tmp", c.code);
        for (const bool klarExists : {true, false}) {
            if (klarExists)
                WriteFile("Klar.tmp", "alt");
            else
                std::filesystem::remove("Klar.tmp");
            EXPECT_EQ(Refusal([] { Decodieren_OneTimePad("pad.otp"); }), c.message);
            EXPECT_EQ(Exists("Klar.tmp"), klarExists);
            if (klarExists) {
                EXPECT_EQ(ReadFile("Klar.tmp"), "alt");
            }
        }
    }
}

TEST_F(OneTimePadTest, APadThatIsNoReadableFileIsRefusedAtOnce)
{
    std::filesystem::create_directory("folder");
    WriteFile("plain", "XMCKL");
    struct Case {
        std::string name;
        int code;
    };
    std::vector<Case> cases = {
        {"missing.otp", 2}, {"folder", 5}, {"plain/pad.otp", 3}, {"", 3},
    };
#ifdef _WIN32
    // Nobody writes into the pipe: opening it must not wait (nor connect).
    const WindowsFixtures::NamedPipe pipe;
    ASSERT_TRUE(pipe.Made());
    cases.push_back({pipe.Name(), 5});
    cases.push_back({"CON", 5});
#else
    ASSERT_EQ(::mkfifo("fifo", 0600), 0); // nobody writes: opening it must not wait
    cases.push_back({"fifo", 5});
#endif
    WriteFile("Code.tmp", "EQNVZ");
    for (const auto& c : cases) {
        WriteFile("Klar.tmp", "alt");
        try {
            Decodieren_OneTimePad(c.name);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.ErrorCode, c.code) << c.name;
        }
        EXPECT_EQ(ReadFile("Klar.tmp"), "alt") << c.name;
    }
}

TEST_F(OneTimePadTest, APadThatCannotBeWrittenLeavesNoHalfPadAndCodeTmpAsItWas)
{
    // 2000 letters make a pad of about 2400 bytes; the file-size limit cuts it at 1000.
    // A FIFO (or a device) at the name is never replaced by a file. On Windows, which
    // has neither file-size limits nor FIFOs, a device name stands for the FIFO.
    enum class Obstacle { Folder, UnderPlainFile, MissingFolder, FileSizeLimit, MissingText, Fifo, LinkToFifo };
    struct Case {
        const char* name;
        Obstacle obstacle;
        std::string pad;
        int code;
    };
    const std::vector<Case> cases = {
        {"folder at the name", Obstacle::Folder, "pad.otp", 5},
        {"name under a plain file", Obstacle::UnderPlainFile, "plain/pad.otp", 3},
        {"missing folder", Obstacle::MissingFolder, "nowhere/pad.otp", 2},
        {"file-size limit", Obstacle::FileSizeLimit, "pad.otp", 101},
        {"no Klar.tmp", Obstacle::MissingText, "pad.otp", 2},
        {"FIFO at the name", Obstacle::Fifo, "pad.otp", 5},
        {"link to a FIFO", Obstacle::LinkToFifo, "link.otp", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all("pad.otp");
        std::filesystem::remove("link.otp");
        WriteFile("Klar.tmp", std::string(2000, 'k'));
        WriteFile("Code.tmp", "alt");
        WriteFile("plain", "plain file");
        switch (c.obstacle) {
        case Obstacle::Folder:
            std::filesystem::create_directory("pad.otp");
            break;
        case Obstacle::UnderPlainFile:
        case Obstacle::MissingFolder:
            break;
        case Obstacle::FileSizeLimit:
            WriteFile("pad.otp", "old pad");
            break;
        case Obstacle::MissingText:
            WriteFile("pad.otp", "old pad");
            std::filesystem::remove("Klar.tmp");
            break;
#ifdef _WIN32
        case Obstacle::LinkToFifo:
            continue; // POSIX only: Windows has no FIFOs at names
        case Obstacle::Fifo:
            break;
        }
        if (c.obstacle == Obstacle::FileSizeLimit)
            continue; // POSIX only: Windows has no file-size limit
        const std::string pad = c.obstacle == Obstacle::Fifo ? "NUL" : c.pad;
        const std::set<std::string> before = Entries();
        const int code = [&pad] {
            const int fdsBefore = OpenFdCount();
            try {
                Codieren_OneTimePad(pad);
                return 201;
            } catch (const EInOutError& e) {
                return OpenFdCount() == fdsBefore ? e.ErrorCode : 202;
            }
        }();
#else
        case Obstacle::LinkToFifo:
            std::filesystem::create_symlink("pad.otp", "link.otp");
            [[fallthrough]];
        case Obstacle::Fifo:
            ASSERT_EQ(::mkfifo("pad.otp", 0600), 0);
            break;
        }
        const std::set<std::string> before = Entries();

        const int code = InChild([&c] {
            if (c.obstacle == Obstacle::FileSizeLimit) {
                const rlimit limit{1000, 1000};
                if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                    return 200;
            }
            const int fdsBefore = OpenFdCount();
            try {
                Codieren_OneTimePad(c.pad);
                return 201;
            } catch (const EInOutError& e) {
                return OpenFdCount() == fdsBefore ? e.ErrorCode : 202;
            }
        });
#endif
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(Entries(), before);
        EXPECT_EQ(ReadFile("Code.tmp"), "alt");
        EXPECT_EQ(ReadFile("plain"), "plain file");
        if (c.obstacle == Obstacle::Folder) {
            EXPECT_TRUE(std::filesystem::is_empty("pad.otp"));
        }
        if (c.obstacle == Obstacle::FileSizeLimit || c.obstacle == Obstacle::MissingText) {
            EXPECT_EQ(ReadFile("pad.otp"), "old pad");
        }
#ifndef _WIN32
        if (c.obstacle == Obstacle::Fifo || c.obstacle == Obstacle::LinkToFifo) {
            struct stat st {};
            EXPECT_TRUE(::lstat("pad.otp", &st) == 0 && S_ISFIFO(st.st_mode));
        }
#endif
    }
}

TEST_F(OneTimePadTest, APadNamedThroughALinkIsTheFileItPointsTo)
{
    std::filesystem::create_directory("pads");
    WriteFile("pads/real.otp", "old pad");
    if (!MakeSymlink("pads/real.otp", "link.otp"))
        GTEST_SKIP() << NoSymlinks;

    const std::string code = Encode([] { Codieren_OneTimePad("link.otp"); }, "Hello");
    EXPECT_TRUE(std::filesystem::is_symlink("link.otp"));
    EXPECT_EQ(Shape(ReadFile("pads/real.otp")), "LLLLL");
    EXPECT_TRUE(IsOwnerOnly("pads/real.otp"));
    EXPECT_EQ(std::filesystem::directory_iterator("pads")->path().filename(), "real.otp");
    EXPECT_EQ(Decode([] { Decodieren_OneTimePad("link.otp"); }, code), "HELLO");

#ifndef _WIN32
    // A link that points nowhere yet: the pad comes where it points.
    std::filesystem::create_symlink("pads/none.otp", "dangling.otp");
    const std::string code2 = Encode([] { Codieren_OneTimePad("dangling.otp"); }, "Hallo");
    EXPECT_TRUE(std::filesystem::is_symlink("dangling.otp"));
    EXPECT_EQ(Shape(ReadFile("pads/none.otp")), "LLLLL");
    EXPECT_EQ(Decode([] { Decodieren_OneTimePad("dangling.otp"); }, code2), "HALLO");
#endif
}

// A pad that is an exchange file under another name would be overwritten by the
// coded text it is the key to, or be read as its own text: refused, and nothing
// is left changed. The files count, not the spelling of their names (on a file
// system that ignores case, "code.tmp" is "Code.tmp").
TEST_F(OneTimePadTest, APadThatIsAnExchangeFileUnderAnotherNameIsRefused)
{
    const std::string refusal =
        "Der One-Time-Pad kann nicht in Klar.tmp oder Code.tmp stehen: das sind die Austauschdateien";
    struct Case {
        const char* name;
        bool decode;
        bool hardLink; // else a symbolic link
        const char* to;
        bool codeExists;
    };
    const std::vector<Case> cases = {
        {"encoding, a link to Code.tmp", false, false, "Code.tmp", true},
        {"encoding, a link to Klar.tmp", false, false, "Klar.tmp", true},
        // The link reaches Code.tmp only once the pad is written there.
        {"encoding, a link to Code.tmp, which is not there yet", false, false, "Code.tmp", false},
        {"encoding, a second name of Code.tmp", false, true, "Code.tmp", true},
        {"decoding, a link to Klar.tmp", true, false, "Klar.tmp", true},
        {"decoding, a link to Code.tmp", true, false, "Code.tmp", true},
        {"decoding, a second name of Klar.tmp", true, true, "Klar.tmp", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : {"pad.otp", "Klar.tmp", "Code.tmp"})
            std::filesystem::remove(name);
        WriteFile("Klar.tmp", "Hallo");
        if (c.codeExists)
            WriteFile("Code.tmp", "EQNVZ");
        if (c.hardLink)
            std::filesystem::create_hard_link(c.to, "pad.otp");
        else if (!MakeSymlink(c.to, "pad.otp"))
            continue; // NoSymlinks
        const std::set<std::string> before = Entries();

        EXPECT_EQ(Refusal([&c] { c.decode ? Decodieren_OneTimePad("pad.otp") : Codieren_OneTimePad("pad.otp"); }),
                  refusal);
        EXPECT_EQ(Entries(), before);
        EXPECT_EQ(ReadFile("Klar.tmp"), "Hallo");
        if (c.codeExists) {
            EXPECT_EQ(ReadFile("Code.tmp"), "EQNVZ");
        }
        EXPECT_EQ(std::filesystem::is_symlink("pad.otp"), !c.hardLink);
    }
}

TEST_F(OneTimePadTest, EachEncodingDrawsAFreshPad)
{
    WriteFile("Klar.tmp", std::string(100, 'e'));
    Codieren_OneTimePad("first.otp");
    const std::string firstCode = ReadFile("Code.tmp");
    Codieren_OneTimePad("second.otp");
    EXPECT_NE(ReadFile("first.otp"), ReadFile("second.otp"));
    EXPECT_NE(ReadFile("Code.tmp"), firstCode);
}

TEST_F(OneTimePadTest, PadLettersAreUniform)
{
    // 260,000 letters, 10,000 expected of each. With 25 degrees of freedom a
    // chi-square above 98 has a chance of about 1e-10 for a uniform source.
    constexpr std::size_t N = 260000;
    WriteFile("Klar.tmp", std::string(N, 'A'));
    Codieren_OneTimePad("pad.otp");
    const std::string key = Letters(ReadFile("pad.otp"));
    ASSERT_EQ(key.size(), N);
    EXPECT_EQ(ReadFile("Code.tmp"), key); // A moves by exactly the pad letter

    std::array<double, 26> count{};
    for (char c : key)
        ++count[static_cast<std::size_t>(c - 'A')];
    const double expected = static_cast<double>(N) / 26;
    double chiSquare = 0;
    for (double n : count)
        chiSquare += (n - expected) * (n - expected) / expected;
    EXPECT_LT(chiSquare, 98.0);
}

} // namespace
