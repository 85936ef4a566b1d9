/*
 * Checks the ciphers both as routines that read one exchange file and write the other, and as
 * rules that turn a string in memory. Tables of keys, texts and expected results drive the tests;
 * Encode and Decode put a text through a routine and hand back what it wrote. The lists
 * identityRoutines and frameRoutines put the file handling of different ciphers through the same
 * cases. Cases within a test share one folder, so a case that needs a file absent or filled with
 * old text prepares it first. Limits on memory and file size are set in a child process, because
 * they would otherwise stay in force for the tests that follow.
 */
#include "Codealgo.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <new>
#include <functional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace {

using namespace Codealgo;

// Every test runs in a scratch folder that also holds "A.otp", a pad of letters A
// only: decoding with it changes nothing but the case of letters.
class CodealgoTest : public ScratchDir {
protected:
    // The pad is written anew for each test, so a test may count on A.otp without preparing it.
    void SetUp() override
    {
        // The base goes first: the pad has to land in the folder that it prepares.
        ScratchDir::SetUp();
        // A pad with fewer letters than the text is refused, so 4000 letters must stay above the
        // longest text decoded with A.otp. At present that is the one of 1000 letters and a line
        // break.
        WriteFile("A.otp", std::string(4000, 'A'));
    }
};

// Turns only the bytes A to Z into small letters, so umlauts and control bytes keep their value.
// The tests feed lower-cased code to the decoding routines to show that they accept either case.
std::string Lower(std::string s)
{
    // The character is taken by reference, so the copy s is changed in place: 'A' is 65 and
    // becomes 97, 'a'.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return s;
}

// The routines of the frame. Each decoding routine creates its target before it
// opens its source, except the One Time Pad's, which first checks the pad against
// the text.
struct Routine {
    const char* name;
    // Decides which exchange file is read and which is written; source(), target() and the default
    // of targetFirst follow from it.
    bool encodes;
    // The key is already bound in here, so a test can run routines with different parameters
    // through one call without arguments.
    std::function<void()> run;
    std::string fromAbc; // what "abc" becomes
    // Says whether a failing source finds the target already emptied. The default reads encodes,
    // which has to be declared above it; the entry of the One Time Pad overrides it with false.
    bool targetFirst = !encodes;
    const char* source() const { return encodes ? "Klar.tmp" : "Code.tmp"; }
    const char* target() const { return encodes ? "Code.tmp" : "Klar.tmp"; }
};

// With these arguments each routine only upper-cases letters.
const std::vector<Routine> identityRoutines = {
    {"Codieren_Caesar", true, [] { Codieren_Caesar(0); }, "ABC"},
    {"Decodieren_Caesar", false, [] { Decodieren_Caesar(0); }, "ABC"},
    {"Codieren_Schluessel", true, [] { Codieren_Schluessel(""); }, "ABC"},
    {"Decodieren_Schluessel", false, [] { Decodieren_Schluessel(""); }, "ABC"},
    {"Codieren_Vigenere", true, [] { Codieren_Vigenere("a"); }, "ABC"},
    {"Decodieren_Vigenere", false, [] { Decodieren_Vigenere(" A "); }, "ABC"},
    {"Decodieren_OneTimePad", false, [] { Decodieren_OneTimePad("A.otp"); }, "ABC", false},
};

// Those, and the transposition, which holds the whole text before it writes.
const std::vector<Routine> frameRoutines = [] {
    // Starts from a copy. This runs while the file's constants are set up, and it relies on
    // identityRoutines standing above it, since constants in one file are initialized in the order
    // of their definition.
    std::vector<Routine> r = identityRoutines;
    // Two columns: A.C over B, read column by column, and the inverse.
    r.push_back({"Codieren_Vertauschung", true, [] { Codieren_Vertauschung("ab"); }, "ACB"});
    // The inverse cuts the three letters into columns of two and one, AB and C, and reads them row
    // by row: A, C, B. So "abc" gives "ACB" in both directions.
    r.push_back({"Decodieren_Vertauschung", false, [] { Decodieren_Vertauschung("AB"); }, "ACB"});
    return r;
}();

// ---- Caesar ----

TEST_F(CodealgoTest, CaesarShiftsLettersOnly)
{
    // The end of the alphabet is there for the wrap: with shift 3, xyz becomes ABC. The literal is
    // split before the 0 because a hex escape would otherwise take it in as a further digit.
    const std::string plain = "Hallo, Welt! xyz\r\n\xE4\xDF" "0";
    struct Case {
        std::int32_t shift;
        std::string code;
    };
    // Shifts count modulo 26, also below zero: -27 acts as -1, so H becomes G and x becomes W.
    // INT32_MIN is in the list because its negative does not fit in 32 bits, so a decoder could
    // not simply flip the sign.
    const std::vector<Case> cases = {
        {0, "HALLO, WELT! XYZ\r\n\xE4\xDF" "0"},
        {3, "KDOOR, ZHOW! ABC\r\n\xE4\xDF" "0"},
        {-3, "EXIIL, TBIQ! UVW\r\n\xE4\xDF" "0"},
        {26, "HALLO, WELT! XYZ\r\n\xE4\xDF" "0"},
        {-27, "GZKKN, VDKS! WXY\r\n\xE4\xDF" "0"},
        {INT32_MIN, "JCNNQ, YGNV! ZAB\r\n\xE4\xDF" "0"}, // = 2 modulo 26
        {INT32_MAX, "EXIIL, TBIQ! UVW\r\n\xE4\xDF" "0"}, // = 23 modulo 26
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Encode([&] { Codieren_Caesar(c.shift); }, plain), c.code) << c.shift;
        EXPECT_EQ(Decode([&] { Decodieren_Caesar(c.shift); }, c.code), Upper(plain)) << c.shift;
        // Small letters in the code must decode like capitals, and the result is in capitals all
        // the same.
        EXPECT_EQ(Decode([&] { Decodieren_Caesar(c.shift); }, Lower(c.code)), Upper(plain)) << c.shift;
    }
}

// ---- Keyword alphabet ----

TEST(Alphabet, IsBuiltFromTheKeywordThenTheRemainingLetters)
{
    struct Case {
        std::string keyword;
        std::string alphabet;
    };
    // A repeated character counts once, whatever its case, and spaces are dropped: HALLO gives H,
    // A, L, O and then B, C, D and so on. Any other character takes one of the 26 places and
    // pushes a letter off the end, as the 1 in "AB1" does with Z. The last keyword fills all 26
    // places by itself, so no letter remains and its own tail is cut.
    const std::vector<Case> cases = {
        {"", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {"    ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {"HALLO", "HALOBCDEFGIJKMNPQRSTUVWXYZ"},
        {"Vexaro", "VEXAROBCDFGHIJKLMNPQSTUWYZ"},
        {"aAbB", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {" Ge heim ", "GEHIMABCDFJKLNOPQRSTUVWXYZ"},
        {"the quick brown fox jumps over the lazy dog", "THEQUICKBROWNFXJMPSVLAZYDG"},
        {"AB1", "AB1CDEFGHIJKLMNOPQRSTUVWXY"},   // Z has no entry
        {"9X2", "9X2ABCDEFGHIJKLMNOPQRSTUVW"},   // Y and Z have none
        {"\xFC" "b\xFC", "\xFC" "BACDEFGHIJKLMNOPQRSTUVWXY"},
        {"0123456789!\"#$%&'()*+,-./:;<=>?", "0123456789!\"#$%&'()*+,-./:"},
    };
    for (const auto& c : cases) {
        TAlphabet alphabet;
        // A place that Alphabet_Erzeugen left unwritten would show up as a question mark, which
        // none of the expected alphabets contains.
        alphabet.fill('?');
        Alphabet_Erzeugen(c.keyword, alphabet);
        EXPECT_EQ(std::string(alphabet.begin(), alphabet.end()), c.alphabet) << "'" << c.keyword << "'";
    }
}

// ---- Keyword substitution ----

TEST_F(CodealgoTest, KeywordSubstitutionTakesEachLetterFromTheKeywordsAlphabet)
{
    struct Case {
        std::string keyword;
        std::string plain;
        std::string code;
    };
    // A letter is replaced by the one at its own position in the keyword's alphabet. For HALLO
    // that is HALOBCDEFGIJKMNPQRSTUVWXYZ: H is number 7 counted from 0 and becomes E, A becomes H,
    // L is number 11 and becomes J.
    const std::vector<Case> cases = {
        {"", "Abc xyz 1\xE4", "ABC XYZ 1\xE4"},
        {"   ", "Abc xyz", "ABC XYZ"},
        {"HALLO", "Hallo Welt!", "EHJJN WBJT!"},
        {"Vexaro", "Geheim\r\n", "BRCRDI\r\n"},
        {"Ve xa ro", "geheim", "BRCRDI"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Encode([&] { Codieren_Schluessel(c.keyword); }, c.plain), c.code) << c.keyword;
        EXPECT_EQ(Decode([&] { Decodieren_Schluessel(c.keyword); }, c.code), Upper(c.plain)) << c.keyword;
        EXPECT_EQ(Decode([&] { Decodieren_Schluessel(c.keyword); }, Lower(c.code)), Upper(c.plain)) << c.keyword;
    }
}

// Decoding looks for the position of a code letter in the keyword's alphabet. A letter that has no
// position there comes back as itself, in upper case, and the keyword is not refused.
TEST_F(CodealgoTest, DecodingAcceptsAnyKeywordAndKeepsLettersWithoutEntry)
{
    struct Case {
        std::string keyword;
        std::string code;
        std::string plain;
    };
    // With "AB1" the C stands at position 3 and decodes to D, the D at 4 to E. With "9X2" the X
    // stands at 1 and gives B, the A at 3 and gives D, while the digits 9 and 2 stay although they
    // have places.
    const std::vector<Case> cases = {
        // Alphabet AB1CDEFGHIJKLMNOPQRSTUVWXY: "1" is no letter, Z is no entry.
        {"AB1", "AB1CDz", "AB1DEZ"},
        // Alphabet 9X2ABCDEFGHIJKLMNOPQRSTUVW: Y and Z are no entries.
        {"9X2", "9X2AYz", "9B2DYZ"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decode([&] { Decodieren_Schluessel(c.keyword); }, c.code), c.plain) << c.keyword;
}

// With such a keyword, encoding could not be undone: under "AB1" the letter C would become 1, and
// decoding leaves a 1 as it is. Hence encoding is stricter than decoding.
TEST_F(CodealgoTest, EncodingRefusesKeywordsWithOtherCharactersBeforeTouchingAFile)
{
    // A tab is not taken for a space, and the bytes of an umlaut are no letters. The keyword with
    // a zero byte needs its length given, or the string would end after the A.
    const std::vector<std::string> keywords = {
        "AB1", "K\xC3\xA4se", "A-B", "\xDF", "Ge\theim", std::string("A\0B", 3), "0",
    };
    for (const auto& keyword : keywords) {
        WriteFile("Klar.tmp", "Klartext");
        // Code.tmp must be gone before the call, so that its presence afterwards can only come
        // from this keyword.
        std::filesystem::remove("Code.tmp");
        try {
            Codieren_Schluessel(keyword);
            ADD_FAILURE() << "accepted '" << keyword << "'";
        } catch (const EInOutError& e) {
            // This handler has to stand before the one for Exception, which would catch a file
            // error too. A file error would mean that the keyword got past the check.
            ADD_FAILURE() << "file error " << e.ErrorCode;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message, "Das Schlüsselwort darf nur Buchstaben von A bis Z und Leerzeichen enthalten");
        }
        EXPECT_FALSE(Exists("Code.tmp")) << keyword;
        EXPECT_EQ(ReadFile("Klar.tmp"), "Klartext");
    }
}

// ---- Round trips ----

TEST_F(CodealgoTest, DecodingRestoresEncodedTextInUpperCase)
{
    // Ctrl-Z is left out because the routines end the text there, and the part after it could not
    // come back.
    const std::string text = ScratchDir::AllBytesButCtrlZ() + "\r\nDer schnelle braune Fuchs\r\n" + ScratchDir::AllBytesButCtrlZ();
    struct Case {
        std::string name;
        std::function<void()> encode;
        std::function<void()> back;
        bool backEncodes; // the way back encodes again (with the negative shift)
    };
    // This keyword contains the whole alphabet, so the order of the substitution comes from the
    // keyword alone. The lambdas below hold it by reference, so it has to outlive the list of
    // cases.
    const std::string fox = "the quick brown fox jumps over the lazy dog";
    const std::vector<Case> cases = {
        {"Caesar 1", [] { Codieren_Caesar(1); }, [] { Decodieren_Caesar(1); }, false},
        {"Caesar 13", [] { Codieren_Caesar(13); }, [] { Decodieren_Caesar(13); }, false},
        {"Caesar -5", [] { Codieren_Caesar(-5); }, [] { Decodieren_Caesar(-5); }, false},
        {"Caesar min", [] { Codieren_Caesar(INT32_MIN); }, [] { Decodieren_Caesar(INT32_MIN); }, false},
        {"Caesar 7, -7", [] { Codieren_Caesar(7); }, [] { Codieren_Caesar(-7); }, true},
        {"Vexaro", [] { Codieren_Schluessel("Vexaro"); }, [] { Decodieren_Schluessel("Vexaro"); }, false},
        {"fox", [&] { Codieren_Schluessel(fox); }, [&] { Decodieren_Schluessel(fox); }, false},
    };
    for (const auto& c : cases) {
        const std::string code = Encode(c.encode, text);
        // Without this check, a routine that only changed letters to upper case would pass the
        // round trip.
        EXPECT_NE(code, Upper(text)) << c.name;
        // A way back that encodes reads Klar.tmp and writes Code.tmp, so it has to go through
        // Encode; the others go through Decode.
        EXPECT_EQ(c.backEncodes ? Encode(c.back, code) : Decode(c.back, code), Upper(text)) << c.name;
    }
}

// ---- Vigenère and Vertauschung ----

TEST_F(CodealgoTest, VigenereAndVertauschungGiveTheWorkedExamples)
{
    struct Case {
        const char* cipher;
        std::string keyword;
        std::string plain;
        std::string code;
    };
    // Vigenère adds the key letter's place in the alphabet: with lemon, A plus 11 is L, T plus 4
    // is X, T plus 12 is F. The transposition writes the letters in rows under the key and reads
    // the columns in the order of the key's letters. Under ZEBRAS the column of A comes first and
    // yields E, V, L, N. Characters that are not letters keep their positions in the text.
    const std::vector<Case> cases = {
        {"Vigenere", "lemon", "ATTACK AT DAWN", "LXFOPV EF RNHR"},
        {"Vigenere", "Geheimsprachen", "Angriff im Morgengrauen!", "GRNVQRX XD MQYKRTKYECQF!"},
        // Neither a line break nor any other non-letter advances or restarts the key.
        {"Vigenere", " Le Mon ", "attack\r\n\xE4" "at, 9 dawn", "LXFOPV\r\n\xE4" "EF, 9 RNHR"},
        {"Vigenere", "lemonade", "at", "LX"},
        {"Vertauschung", "ZEBRAS", "WEAREDISCOVEREDFLEEATONCE", "EVLNACDTESEAROFODEECWIREE"},
        {"Vertauschung", "ZEBRAS", "We are discovered. Flee at once!", "EV LNA CDTESEAROF. ODEE CW IREE!"},
        // Columns A, B, A: read as the first, the third, the second; the first
        // column holds one letter more.
        {"Vertauschung", "aba", "abc-de\r\nfg", "ADG-CF\r\nBE"},
        // Five columns for three letters: two stay empty.
        {"Vertauschung", "ZYXWV", "a b c", "C B A"},
        // 34 columns, most of their letters more than once: equal letters are read
        // from left to right however long the key. The coded text was worked out
        // apart from this program, from the rule alone.
        {"Vertauschung", "Donaudampfschifffahrtsgesellschaft",
         "Die Spalten werden in der Reihenfolge ihrer Buchstaben gelesen, gleiche von links nach rechts.",
         "SBC LHENSEI EELNDR SA CRI IEHNATEENLI EINEE RNDEGLDGNE FVTSCER, AIENETH ENW BSRLH COOR GHKPUH."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cipher) + " " + c.keyword);
        // Any other name in the table runs the transposition, so a third cipher would need more
        // than a new row here.
        const bool vigenere = std::string(c.cipher) == "Vigenere";
        const auto encode = [&] { vigenere ? Codieren_Vigenere(c.keyword) : Codieren_Vertauschung(c.keyword); };
        const auto decode = [&] { vigenere ? Decodieren_Vigenere(c.keyword) : Decodieren_Vertauschung(c.keyword); };
        EXPECT_EQ(Encode(encode, c.plain), c.code);
        EXPECT_EQ(Decode(decode, c.code), Upper(c.plain));
        EXPECT_EQ(Decode(decode, Lower(c.code)), Upper(c.plain));
    }
}

TEST_F(CodealgoTest, UnfitKeywordsAreRefusedBeforeAnyFileIsTouched)
{
    const std::string otherCharacter = "Das Schlüsselwort darf nur Buchstaben von A bis Z und Leerzeichen enthalten";
    const std::string noLetter = "Das Schlüsselwort muss mindestens einen Buchstaben enthalten";
    // One letter would give a single column, and reading that returns the text unchanged. Vigenère
    // can do with one letter, which is why " q " is refused by the transposition alone.
    const std::string oneLetter = "Das Schlüsselwort muss mindestens zwei Buchstaben enthalten";
    struct Case {
        std::string keyword;
        std::string vigenere;     // the refusal, empty if accepted
        std::string vertauschung; // the same
    };
    // The check for other characters comes before the count of letters: "7" has no letter at all,
    // yet the message is about the character.
    const std::vector<Case> cases = {
        {"AB1", otherCharacter, otherCharacter},
        {"K\xC3\xA4se", otherCharacter, otherCharacter},
        {"K\xE4se", otherCharacter, otherCharacter},
        {"Ge-heim", otherCharacter, otherCharacter},
        {"Ge\theim", otherCharacter, otherCharacter},
        {std::string("A\0B", 3), otherCharacter, otherCharacter},
        {"7", otherCharacter, otherCharacter},
        {"", noLetter, oneLetter},
        {"   ", noLetter, oneLetter},
        {" q ", "", oneLetter},
    };
    struct Cipher {
        const char* name;
        bool encodes;
        bool vigenere;
        // A plain function pointer is enough, since these four routines take just the keyword; the
        // One Time Pad takes a file name and is not part of this test.
        void (*run)(const std::string&);
    };
    const std::vector<Cipher> ciphers = {
        {"Codieren_Vigenere", true, true, Codieren_Vigenere},
        {"Decodieren_Vigenere", false, true, Decodieren_Vigenere},
        {"Codieren_Vertauschung", true, false, Codieren_Vertauschung},
        {"Decodieren_Vertauschung", false, false, Decodieren_Vertauschung},
    };
    for (const auto& cipher : ciphers)
        for (const auto& c : cases) {
            const std::string& refusal = cipher.vigenere ? c.vigenere : c.vertauschung;
            // An accepted keyword has nothing to check here, and running it would overwrite the
            // target.
            if (refusal.empty())
                continue;
            SCOPED_TRACE(std::string(cipher.name) + " '" + c.keyword + "'");
            const char* source = cipher.encodes ? "Klar.tmp" : "Code.tmp";
            const char* target = cipher.encodes ? "Code.tmp" : "Klar.tmp";
            WriteFile(source, "Text");
            // Old contents show whether the key is checked first. The decoding routines empty
            // their target early, so a check that came later would leave an empty file instead of
            // "alt".
            WriteFile(target, "alt");
            try {
                cipher.run(c.keyword);
                ADD_FAILURE() << "accepted";
            } catch (const EInOutError& e) {
                // A file error counts as a failure even though it is an exception too: the refusal
                // has to come before a file is opened.
                ADD_FAILURE() << "file error " << e.ErrorCode;
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message, refusal);
            }
            EXPECT_EQ(ReadFile(target), "alt");
            EXPECT_EQ(ReadFile(source), "Text");
        }
}

// Encoding and decoding give the text back in upper case; the coded text keeps
// every other byte in its place, and a transposition keeps the letters themselves.
TEST_F(CodealgoTest, VigenereVertauschungAndPadDecodeWhatTheyEncode)
{
    // Both strings are worked out rather than drawn. Since 7 and 11 share no factor with 26, the
    // steps pass through the whole alphabet before they repeat; the remainders by 3 and by 5 mix
    // the case. The key begins A, h, o, V.
    std::string longKey, letters;
    for (int i = 0; i < 400; ++i)
        longKey += static_cast<char>((i % 3 ? 'a' : 'A') + (i * 7) % 26);
    for (int i = 0; i < 1000; ++i)
        letters += static_cast<char>((i % 5 ? 'a' : 'A') + (i * 11) % 26);
    struct Cipher {
        std::string name;
        std::function<void()> encode;
        std::function<void()> decode;
        // False by default, so the entries for Vigenère and the pad can leave it out.
        bool transposes = false;
    };
    std::vector<Cipher> ciphers;
    // The list mixes literals with a computed key, and c_str() gives its members one type. Each
    // lambda keeps its own copy of key, because the loop variable is gone by the time the lambda
    // runs.
    for (const std::string key : {"lemon", "Geheimsprachen", "a a b b zz", "Z", longKey.c_str()})
        ciphers.push_back({"Vigenere " + key.substr(0, 20), [key] { Codieren_Vigenere(key); },
                           [key] { Decodieren_Vigenere(key); }});
    // The keys cover equal letters, spaces between letters and more columns than the short texts
    // have letters.
    for (const std::string key : {"ZEBRAS", "ba", "aa", "zyx wvu tsr qpo nml kji hgf edc ba", "Hello World Hello",
                                  longKey.c_str()})
        ciphers.push_back({"Vertauschung " + key.substr(0, 20), [key] { Codieren_Vertauschung(key); },
                           [key] { Decodieren_Vertauschung(key); }, true});
    // The test itself does not write rt.otp. Decoding relies on the pad that the encoding just
    // before it left there, so the two calls must stay in this order and use the same name.
    ciphers.push_back({"One Time Pad", [] { Codieren_OneTimePad("rt.otp"); },
                       [] { Decodieren_OneTimePad("rt.otp"); }});

    // The third text contains a zero byte and therefore states its length, 15. Three of the texts
    // test the end of a text: two with a Ctrl-Z, one without a final line break.
    const std::vector<std::string> texts = {
        "",
        "Ab",
        std::string("1234 !?\r\n\xE4\xF6\xFC\xDF\0\xFF", 15),
        "Letzte Zeile ohne Umbruch",
        letters + "\r\n",
        RandomText(3000, 1),
        RandomText(3000, 2) + "\x1a" + RandomText(100, 3),
        "\x1a" "abc",
        RandomText(300000, 4), // more than one piece of a text held whole
    };
    for (const auto& cipher : ciphers)
        for (std::size_t t = 0; t < texts.size(); ++t) {
            SCOPED_TRACE(cipher.name + ", text " + std::to_string(t));
            // Without a Ctrl-Z, find returns npos and substr takes the whole text; otherwise the
            // expected text ends just before the mark.
            const std::string plain = Upper(texts[t].substr(0, texts[t].find('\x1a')));
            const std::string code = Encode(cipher.encode, texts[t]);
            // The loop below reads code at the positions of plain, so a shorter code has to stop
            // the test here.
            ASSERT_EQ(code.size(), plain.size());
            std::string plainLetters, codeLetters;
            for (std::size_t i = 0; i < plain.size(); ++i) {
                const bool letter = (plain[i] >= 'A' && plain[i] <= 'Z');
                if (letter) {
                    plainLetters += plain[i];
                    codeLetters += code[i];
                    ASSERT_TRUE(code[i] >= 'A' && code[i] <= 'Z') << i;
                } else {
                    ASSERT_EQ(code[i], plain[i]) << i;
                }
            }
            // A short text may rightly encode to itself: "Ab" under the key "aa" has one letter in
            // each of two columns and is read as AB again.
            if (plainLetters.size() >= 100) {
                EXPECT_NE(code, plain);
            }
            if (cipher.transposes) {
                // Sorted, both strings must be equal: the transposition may move letters, but not
                // lose, double or replace one.
                std::sort(plainLetters.begin(), plainLetters.end());
                std::sort(codeLetters.begin(), codeLetters.end());
                EXPECT_EQ(codeLetters, plainLetters);
            }
            EXPECT_EQ(Decode(cipher.decode, code), plain);
        }
}

// ---- The frame ----

TEST_F(CodealgoTest, FrameCopiesEveryByteUpToCtrlZ)
{
    const std::string bytes = ScratchDir::AllBytesButCtrlZ();
    struct Case {
        std::string source;
        std::string target;
    };
    // Blocks have 128 bytes, so in the case of 128 x the Ctrl-Z is the first byte of the second
    // block, and nothing of that block may be written. The texts of other lengths end inside a
    // block.
    const std::vector<Case> cases = {
        {"", ""},
        {"123 !?\r\n-+", "123 !?\r\n-+"},
        {"ab\r\ncd\r\n\r\nef\n", "AB\r\nCD\r\n\r\nEF\n"},
        {std::string("\0\x80\xC4\xE4\xFF" "a\0", 7), std::string("\0\x80\xC4\xE4\xFF" "A\0", 7)},
        {bytes, Upper(bytes)},
        {"ab\x1a" "cd\x1a", "AB"},
        {"\x1a" "abc", ""},
        {"letzte Zeile", "LETZTE ZEILE"},
        {std::string(128, 'x') + "\x1a" "y", std::string(128, 'X')},
        {std::string(1000, 'k') + "\r\n", std::string(1000, 'K') + "\r\n"},
    };
    for (const auto& r : identityRoutines)
        for (const auto& c : cases) {
            WriteFile(r.source(), c.source);
            // The old contents are longer than any result in the table, so a target that was not
            // emptied would show a rest of # signs.
            WriteFile(r.target(), std::string(2000, '#')); // emptied first
            r.run();
            EXPECT_EQ(ReadFile(r.target()), c.target) << r.name << ", " << c.source.size() << " bytes";
            // A routine only reads its source, so the text must still be there in its old case and
            // with what follows the Ctrl-Z.
            EXPECT_EQ(ReadFile(r.source()), c.source) << r.name;
        }
}

// The rules in memory give what the routines write, byte for byte, and refuse
// what they refuse.
TEST_F(CodealgoTest, RulesInMemoryGiveWhatTheRoutinesWrite)
{
    // The pad needs at least as many letters as the longest text below, or both sides would merely
    // agree on a refusal.
    const std::string pad = RandomText(3000, 7);
    WriteFile("P.otp", pad);
    const std::vector<std::string> texts = {
        "",
        "Hallo, Welt! xyz\r\n\xE4\xDF" "0",
        RandomText(1500, 3),
        "ab\x1a" "cd",
        std::string(300, 'q') + "\x1a" + std::string(10, 'z'),
    };
    struct Cipher {
        std::string name;
        std::function<void()> encode, decode;
        std::function<std::string(const std::string&, Codierrichtung)> inMemory;
    };
    // The pad's encode does nothing, and the loop below leaves it out by name; encoding with a
    // given pad is checked on its own at the end of the test. The lambda holds pad by reference,
    // which is fine as long as both live in this test.
    std::vector<Cipher> ciphers = {
        {"Caesar -27", [] { Codieren_Caesar(-27); }, [] { Decodieren_Caesar(-27); },
         [](const std::string& t, Codierrichtung r) { return Caesar_Umsetzen(t, r, -27); }},
        {"OneTimePad", [] {}, [] { Decodieren_OneTimePad("P.otp"); },
         [&pad](const std::string& t, Codierrichtung r) { return OneTimePad_Umsetzen(t, r, pad); }},
    };
    // "AB1" is refused for encoding and accepted for decoding, so the comparison covers both
    // outcomes with one key.
    for (const std::string key : {"", "Geheim schrift", "zzz", "AB1"})
        ciphers.push_back({"Schluessel " + key, [key] { Codieren_Schluessel(key); },
                           [key] { Decodieren_Schluessel(key); },
                           [key](const std::string& t, Codierrichtung r) { return Schluessel_Umsetzen(t, r, key); }});
    // The empty key and "x1" are refused by both ciphers, while "a" suits Vigenère and is too
    // short for the transposition.
    for (const std::string key : {"lemon", "a", "ba", "Zebras Zebras", "", "x1"}) {
        ciphers.push_back({"Vigenere " + key, [key] { Codieren_Vigenere(key); }, [key] { Decodieren_Vigenere(key); },
                           [key](const std::string& t, Codierrichtung r) { return Vigenere_Umsetzen(t, r, key); }});
        ciphers.push_back({"Vertauschung " + key, [key] { Codieren_Vertauschung(key); },
                           [key] { Decodieren_Vertauschung(key); },
                           [key](const std::string& t, Codierrichtung r) { return Vertauschung_Umsetzen(t, r, key); }});
    }
    // What a routine writes, or the message it refuses with.
    const auto outcome = [](const std::function<std::string()>& f) {
        // A refusal becomes a string like a result, so one comparison covers both: the two ways
        // must give the same text or the same message. Other kinds of exception are not caught and
        // fail the test.
        try {
            return f();
        } catch (const Exception& e) {
            return "refused: " + e.Message;
        }
    };
    for (const auto& c : ciphers)
        for (const auto& text : texts) {
            SCOPED_TRACE(c.name + ", " + std::to_string(text.size()) + " bytes");
            if (c.name != "OneTimePad") {
                EXPECT_EQ(outcome([&] { return c.inMemory(text, Codierrichtung::Codieren); }),
                          outcome([&] { return Encode(c.encode, text); }));
            }
            EXPECT_EQ(outcome([&] { return c.inMemory(text, Codierrichtung::Decodieren); }),
                      outcome([&] { return Decode(c.decode, text); }));
        }
    // A pad too short is refused alike; encoding in memory adds the pad's letters.
    EXPECT_EQ(outcome([] { return OneTimePad_Umsetzen("abc", Codierrichtung::Decodieren, "x y"); }),
              "refused: Der One-Time-Pad ist zu kurz: er hat 2 Buchstaben, der Text 3.");
    // The letters of the pad are b, c, D and e; its other characters are skipped. So a plus 1 is
    // B, b plus 2 is D, and c plus 3 is F. The d after the Ctrl-Z is not encoded, and the e is
    // left over.
    EXPECT_EQ(OneTimePad_Umsetzen("ab, c\x1a" "d", Codierrichtung::Codieren, "b-c.D!e"), "BD, F");
}

// The table runs each cipher as its own routines do, with the key read as the
// cipher's prompt reads it: a shift by StrToInt (so "$1B" is 27), every other
// key as typed; the One Time Pad's key is its letters in memory and its file's
// name on the exchange files.
TEST_F(CodealgoTest, TheTableRunsEachCipherAsItsRoutinesDo)
{
    const std::string pad = RandomText(3000, 11);
    WriteFile("P.otp", pad);
    const std::string text = "Hallo, Welt! xyz\r\n\xE4\xDF" "0 " + RandomText(500, 5);
    struct Row {
        Verfahren verfahren;
        std::string name, answer, padFile;
        std::function<void()> encode, decode;
    };
    // In the shift's answer, $1B is hexadecimal: 16 plus 11 makes 27, the number its routines are
    // called with. The pad's row has no encoding routine to compare with, so only its decoding is
    // checked.
    const std::vector<Row> rows = {
        {Verfahren::Caesar, "C\xC3\xA4sar", "$1B", "", [] { Codieren_Caesar(27); }, [] { Decodieren_Caesar(27); }},
        {Verfahren::Schluesselwort, "Schl\xC3\xBCsselwort", "Geheim schrift", "",
         [] { Codieren_Schluessel("Geheim schrift"); }, [] { Decodieren_Schluessel("Geheim schrift"); }},
        {Verfahren::Vigenere, "Vigen\xC3\xA8re", "Lemon", "", [] { Codieren_Vigenere("Lemon"); },
         [] { Decodieren_Vigenere("Lemon"); }},
        {Verfahren::Vertauschung, "Vertauschung", "Zebras", "", [] { Codieren_Vertauschung("Zebras"); },
         [] { Decodieren_Vertauschung("Zebras"); }},
        {Verfahren::OneTimePad, "One Time Pad", pad, "P.otp", nullptr, [] { Decodieren_OneTimePad("P.otp"); }},
    };
    // A cipher added to Alle_Verfahren without a row here fails at once instead of going untested.
    ASSERT_EQ(std::size(Alle_Verfahren), rows.size());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Name(row.verfahren), row.name);
        const TSchluessel key = Schluessel_Lesen(row.verfahren, row.answer);
        // The copy matters for the pad: key keeps the letters for the call in memory, while
        // fileKey gets the file's name in the same field.
        TSchluessel fileKey = key;
        if (!row.padFile.empty())
            fileKey.Text = row.padFile;
        // The plain text serves as code here. Any text can be decoded, and the ways compared need
        // only agree on what comes out.
        const std::string decoded = Decode(row.decode, text);
        EXPECT_EQ(Umsetzen(row.verfahren, Codierrichtung::Decodieren, text, key), decoded);
        EXPECT_EQ(Decode([&] { Dateien_Umsetzen(row.verfahren, Codierrichtung::Decodieren, fileKey); }, text), decoded);
        // An std::function made from nullptr is empty and counts as false, which skips the row
        // without an encoding routine.
        if (row.encode) {
            const std::string coded = Encode(row.encode, text);
            EXPECT_EQ(Umsetzen(row.verfahren, Codierrichtung::Codieren, text, key), coded);
            EXPECT_EQ(Encode([&] { Dateien_Umsetzen(row.verfahren, Codierrichtung::Codieren, fileKey); }, text), coded);
        }
    }
    // Only the shift is a number: an answer that is none is refused there alone.
    EXPECT_THROW(Schluessel_Lesen(Verfahren::Caesar, "drei"), EConvertError);
    EXPECT_TRUE(Schluessel_ist_Zahl(Verfahren::Caesar));
    for (const Verfahren v : {Verfahren::Schluesselwort, Verfahren::Vigenere, Verfahren::Vertauschung}) {
        EXPECT_EQ(Schluessel_Lesen(v, "drei").Text, "drei");
        EXPECT_FALSE(Schluessel_ist_Zahl(v));
    }
}

TEST_F(CodealgoTest, CreatedTargetIsOwnerOnly)
{
#ifdef _WIN32
    if (!WindowsFixtures::KeepsAccessLists())
        GTEST_SKIP() << NoAccessLists;
#endif
    for (const auto& r : frameRoutines) {
        WriteFile(r.source(), "abc");
        // The routine has to create the file itself: a file already there would keep the access
        // rights it was made with.
        std::filesystem::remove(r.target());
        r.run();
        EXPECT_TRUE(IsOwnerOnly(r.target())) << r.name;
    }
}

// ---- Failures ----

TEST_F(CodealgoTest, FileFailuresReleaseEveryFileAndLeaveTheTargetAsDescribed)
{
    // Every obstacle but the missing source is something at the file's place that the routine must
    // refuse to open, be it a folder or a link.
    enum class Obstacle { MissingSource, FolderSource, FolderTarget, LinkSource, LinkTarget };
    struct Case {
        const char* name;
        Obstacle obstacle;
    };
    const std::vector<Case> cases = {
        {"missing source", Obstacle::MissingSource},
        {"folder at source", Obstacle::FolderSource},
        {"folder at target", Obstacle::FolderTarget},
        {"link at source", Obstacle::LinkSource},
        {"link at target", Obstacle::LinkTarget},
    };
    for (const auto& r : frameRoutines)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(r.name) + ", " + c.name);
            // remove_all also clears a folder or link left by the case before. It removes a link
            // itself, not the file it points to.
            std::filesystem::remove_all(r.source());
            std::filesystem::remove_all(r.target());
            // A routine that followed a link would empty or overwrite this file, so its contents
            // are compared after the call.
            WriteFile("victim", "keep");
            bool sourceFails = true;
            switch (c.obstacle) {
            case Obstacle::MissingSource:
                break;
            case Obstacle::FolderSource:
                std::filesystem::create_directory(r.source());
                break;
            case Obstacle::LinkSource:
                // Where no link can be made, the case is skipped: continue leaves the switch and
                // goes on with the next obstacle of the loop.
                if (!MakeSymlink("victim", r.source()))
                    continue; // NoSymlinks
                break;
            case Obstacle::FolderTarget:
                sourceFails = false;
                // The source has to be in order here, so that the error can only come from the
                // target.
                WriteFile(r.source(), "abc");
                std::filesystem::create_directory(r.target());
                break;
            case Obstacle::LinkTarget:
                sourceFails = false;
                WriteFile(r.source(), "abc");
                if (!MakeSymlink("victim", r.target()))
                    continue; // NoSymlinks
                break;
            }
            if (sourceFails)
                WriteFile(r.target(), "old");

            // Counted after the preparations and before the call, so a difference afterwards is a
            // file that the routine left open.
            const int fdsBefore = OpenFdCount();
            try {
                r.run();
                ADD_FAILURE() << "no error";
            } catch (const EInOutError& e) {
                // A missing file gives 2; a folder or a link in the way gives 5, at the source as
                // at the target.
                const int expected = c.obstacle == Obstacle::MissingSource ? 2 : 5;
                EXPECT_EQ(e.ErrorCode, expected);
                EXPECT_EQ(e.Message, expected == 2 ? "File not found" : "File access denied");
            }
            EXPECT_EQ(OpenFdCount(), fdsBefore);
            EXPECT_EQ(ReadFile("victim"), "keep");

            // Encoding opens its source first and leaves the target alone;
            // decoding has already emptied its target.
            if (sourceFails) {
                // The One Time Pad's decoding behaves like encoding in this respect: it has
                // targetFirst set to false, and the old target must still be there.
                EXPECT_EQ(ReadFile(r.target()), r.targetFirst ? "" : "old");
            }

            // Nothing is held: the next call creates its target again.
            std::filesystem::remove_all(r.source());
            std::filesystem::remove_all(r.target());
            WriteFile(r.source(), "abc");
            r.run();
            EXPECT_EQ(ReadFile(r.target()), r.fromAbc);
        }
}

TEST_F(CodealgoTest, ATextBeyondTheMemoryEndsTheTranspositionWithBadAlloc)
{
#if defined(_WIN32)
    GTEST_SKIP() << "POSIX only: a limit on the address space is set in a forked child";
#elif defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#else
    // The transposition holds the whole text; with 4 MiB of address space to spare,
    // 8 MiB do not fit. The window shows std::bad_alloc as "Out of memory".
    WriteFile("Klar.tmp", std::string(8u << 20, 'x'));
    // The returned number tells what happened: 0 for the expected end, 200 if the limit could not
    // be set, 201 if the routine finished, 202 if it left a file open.
    const int code = InChild([] {
        rlimit limit{};
        std::ifstream status("/proc/self/status");
        std::string line;
        // VmSize is given in kB, so the shift by 10 turns it into bytes, and 4u << 20 adds the 4
        // MiB to spare. The limit is counted from what the process already uses, since a fixed
        // number could be too small from the start.
        while (std::getline(status, line))
            if (line.rfind("VmSize:", 0) == 0)
                limit.rlim_cur = limit.rlim_max = (std::stoul(line.substr(7)) << 10) + (4u << 20);
        // A limit of 0 means that no VmSize line was found. That ends the child with 200 rather
        // than running the routine under a limit that says nothing.
        if (limit.rlim_cur == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
            return 200;
        const int fdsBefore = OpenFdCount();
        try {
            Codieren_Vertauschung("ZEBRAS");
            return 201;
        } catch (const std::bad_alloc&) {
            // The exception has left the routine by now, so its files must be closed. The stream
            // status is open during both counts and does not alter the comparison.
            return OpenFdCount() == fdsBefore ? 0 : 202;
        }
    });
    EXPECT_EQ(code, 0);
#endif
}

TEST_F(CodealgoTest, AFailingWriteLeavesTheWholeBlocksWritten)
{
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: Windows has no file-size limit to make the third block fail";
#else
    // With a file-size limit of 256 bytes the third block cannot be written:
    // at closing for 300 bytes, in the middle of the text for 500.
    for (const auto& r : frameRoutines)
        for (const std::size_t size : {std::size_t{300}, std::size_t{500}}) {
            SCOPED_TRACE(std::string(r.name) + ", " + std::to_string(size) + " bytes");
            std::string source;
            for (std::size_t i = 0; i < size; ++i)
                source += static_cast<char>('a' + i % 26);
            WriteFile(r.source(), source);
            // A run without a limit comes first; its result is the measure for what the limited
            // run may leave behind.
            r.run();
            const std::string whole = ReadFile(r.target());
            ASSERT_EQ(whole.size(), size);
            // The child has to create the target itself, so that the bytes found afterwards come
            // from its run and not from the one before.
            std::filesystem::remove(r.target());

            const int code = InChild([&r] {
                const rlimit limit{256, 256};
                if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                    return 200;
                const int fdsBefore = OpenFdCount();
                try {
                    r.run();
                    return 201;
                } catch (const EInOutError& e) {
                    if (OpenFdCount() != fdsBefore)
                        return 202;
                    // The error code is passed on only together with the right message; a
                    // different message gives 203, so a result of 101 vouches for both.
                    return e.Message == "Disk full" ? e.ErrorCode : 203;
                }
            });
            EXPECT_EQ(code, 101);
            // Two whole blocks of 128 bytes stay in the file. They must equal the start of the
            // full result, so the failure neither damages nor removes what was already written.
            EXPECT_EQ(ReadFile(r.target()), whole.substr(0, 256));
        }
#endif
}

} // namespace
