// The words the pair search knows: a table read as its format has it, and the
// built-in words as the ciphers see them.
#include "Paarwoerter.h"

#include "Codealgo.h"
#include "HeldOutProse.h"
#include "Paarsuche.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Analyse::Sprache;
using Analyse::Intern::Gruppenmodell;
using Analyse::Intern::Paarwoerter;

std::uint64_t Hash(const std::string& wort)
{
    std::uint64_t h = Paarwoerter::Anfang;
    for (const char c : wort)
        h = Paarwoerter::Weiter(h, c - 'A');
    return h;
}

std::string U32(std::uint32_t x)
{
    return {static_cast<char>(x & 0xFF), static_cast<char>((x >> 8) & 0xFF), static_cast<char>((x >> 16) & 0xFF),
            static_cast<char>(x >> 24)};
}

std::vector<unsigned char> Gepackt(const std::string& roh)
{
    std::vector<unsigned char> aus(compressBound(static_cast<uLong>(roh.size())));
    uLongf laenge = static_cast<uLongf>(aus.size());
    compress(aus.data(), &laenge, reinterpret_cast<const Bytef*>(roh.data()), static_cast<uLong>(roh.size()));
    aus.resize(laenge);
    return aus;
}

// A table of 100 words seen: ABCDEFGHIJK 3 times, ABCDEFGHIJL (its first ten
// letters shared: the byte 10, a line feed) only in a word list, ABD 41 times. A
// word seen c times is (c - 1/2) in 100 of running text, a listed one 1/4 in 100;
// the factor is 1 plus that over the letters' probability, 1 for a word not known.
TEST(Paarwoerter, ReadsItsTableAndWeighsWords)
{
    const std::string roh = "VXWS" + U32(1) + U32(100) + U32(3) + std::string(1, '\0') + "ABCDEFGHIJK 3\n" +
                            std::string(1, '\n') + "L\n" + std::string(1, '\2') + "D 41\n";
    const std::vector<unsigned char> tafel = Gepackt(roh);
    const Paarwoerter w(tafel.data(), tafel.size());
    struct Fall {
        const char* wort;
        double buchstaben, faktor;
    };
    const Fall faelle[] = {
        {"ABCDEFGHIJK", 0.001, 26}, {"ABCDEFGHIJK", 0.1, 1.25}, {"ABCDEFGHIJL", 0.001, 3.5},
        {"ABD", 0.01, 41.5},        {"ABC", 1e-9, 1},           {"ABCDEFGHIJ", 1e-9, 1},
    };
    for (const Fall& f : faelle)
        EXPECT_NEAR(w.Faktor(Hash(f.wort), f.buchstaben), f.faktor, 1e-4 * f.faktor) << f.wort << " " << f.buchstaben;

    // A table cut short, or of another kind, is a build fault.
    const std::vector<unsigned char> kurz = Gepackt(roh.substr(0, roh.size() - 3));
    EXPECT_THROW(Paarwoerter(kurz.data(), kurz.size()), std::logic_error);
    const std::vector<unsigned char> fremd = Gepackt("VXGR" + roh.substr(4));
    EXPECT_THROW(Paarwoerter(fremd.data(), fremd.size()), std::logic_error);
}

// The built-in words are those of running text and of the word lists as the
// ciphers see them (umlauts and "ß" left out: "schön" is SCHN, "Straße" STRAE,
// the listed "Gänseblümchens" GNSEBLMCHENS); a common word weighs more than a
// rare one at the same letter probability.
TEST(Paarwoerter, KnowsTheLanguagesWordsAsTheCiphersSeeThem)
{
    struct Fall {
        Sprache sprache;
        const char* wort;
        bool bekannt;
    };
    const Fall faelle[] = {
        {Sprache::Deutsch, "DER", true},          {Sprache::Deutsch, "SCHN", true},
        {Sprache::Deutsch, "STRAE", true},        {Sprache::Deutsch, "BEDAUERNSWRDIGSTEN", true},
        {Sprache::Deutsch, "GNSEBLMCHENS", true},
        {Sprache::Deutsch, "QXZVW", false},       {Sprache::Deutsch, "SCHOEN", false},
        {Sprache::Englisch, "THE", true},         {Sprache::Englisch, "WEDNESDAY", true},
        {Sprache::Englisch, "QXZVW", false},      {Sprache::Englisch, "STRAE", false},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(Paarwoerter::Von(f.sprache).Faktor(Hash(f.wort), 1e-12) > 1, f.bekannt) << f.wort;
    const Paarwoerter& de = Paarwoerter::Von(Sprache::Deutsch);
    EXPECT_GT(de.Faktor(Hash("DER"), 1e-9), 100 * de.Faktor(Hash("BEDAUERNSWRDIGSTEN"), 1e-9));
    EXPECT_LT(de.Faktor(Hash("DER"), 0.5), 1.1);  // letters that make the word sure gain little
}

// On held-out pairs of one pad, the search reads more letters right with the
// words than with the letter groups alone (and a word that ends is weighed in
// each text: German, English and mixed pairs).
TEST(Paarwoerter, TheSearchReadsMoreLettersRightWithTheWords)
{
    std::mt19937 zufall(3);
    std::size_t mit = 0, ohne = 0, alle = 0;
    for (int k = 0; k < 6; ++k) {
        const Sprache s1 = k % 3 == 1 ? Sprache::Englisch : Sprache::Deutsch;
        const Sprache s2 = k % 3 == 0 ? Sprache::Deutsch : Sprache::Englisch;
        const std::string klar[2] = {Prosa(s1, 20000 + 7000 * static_cast<std::size_t>(k), 300),
                                     Prosa(s2, 70000 + 7000 * static_cast<std::size_t>(k), 300)};
        std::string block;
        for (int i = 0; i < 300; ++i)
            block += static_cast<char>('A' + zufall() % 26);
        Analyse::Intern::Buchstabenfolge t[2], wahr[2];
        for (int j = 0; j < 2; ++j) {
            wahr[j] = Analyse::Intern::Buchstaben_lesen(klar[j]);
            t[j] = Analyse::Intern::Buchstaben_lesen(
                Codealgo::OneTimePad_Umsetzen(klar[j], Codealgo::Codierrichtung::Codieren, block));
        }
        Analyse::Intern::Suchauftrag a;
        a.text1 = &t[0];
        a.text2 = &t[1];
        a.n = 300;
        a.modell1 = &Gruppenmodell::Von(s1);
        a.modell2 = &Gruppenmodell::Von(s2);
        a.breite = 2000;  // as the search keeps for such texts
        const auto richtig = [&](const Analyse::Intern::Suchauftrag& auftrag) {
            const Analyse::Intern::Suchergebnis e = Analyse::Intern::Suchen(auftrag);
            std::size_t r = 0;
            for (std::size_t i = 0; i < 300; ++i)
                r += e.klar1[i] == wahr[0].buchstaben[i];
            return r;
        };
        ohne += richtig(a);
        a.woerter1 = &Paarwoerter::Von(s1);
        a.woerter2 = &Paarwoerter::Von(s2);
        mit += richtig(a);
        alle += 300;
    }
    EXPECT_GE(mit, ohne + alle / 100) << mit << " against " << ohne << " of " << alle;
}

} // namespace
