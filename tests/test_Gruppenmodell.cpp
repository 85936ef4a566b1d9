// The pair search's model of letter groups: a proper distribution after every
// context, and one that reads held-out prose of its language well.
#include "Gruppenmodell.h"
#include "HeldOutProse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using Analyse::Sprache;
using Analyse::Intern::Gruppenmodell;
constexpr int L = Gruppenmodell::Kontextlaenge;
constexpr std::uint8_t Gap = 26;

// The symbols of a Windows-1252 text, by the tests' own rule: A-Z as 0..25, the
// other letters (bytes from 0xC0 on here) passed by, every other run one gap.
std::vector<std::uint8_t> Symbole(const std::string& text)
{
    std::vector<std::uint8_t> s;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (IstBuchstabe(c))
            s.push_back(static_cast<std::uint8_t>((b & ~0x20) - 'A'));
        else if (b < 0xC0 && (s.empty() || s.back() != Gap))
            s.push_back(Gap);
    }
    return s;
}

// Bits per symbol of the text's symbols, each after the L before it (gaps before the start).
double BitsJeSymbol(const Gruppenmodell& m, const std::vector<std::uint8_t>& s)
{
    std::vector<std::uint8_t> mit(L, Gap);
    mit.insert(mit.end(), s.begin(), s.end());
    double bits = 0;
    for (std::size_t i = L; i < mit.size(); ++i)
        bits -= std::log2(m.Wahrscheinlichkeit(&mit[i - L], mit[i]));
    return bits / static_cast<double>(s.size());
}

// The 27 symbols after any context sum to 1, none is impossible, and the single
// lookup agrees with the whole distribution: the search's odds against two pads
// rest on that. Contexts from prose (where the long groups are kept) and random ones.
TEST(Gruppenmodell, EveryContextIsADistribution)
{
    std::mt19937 zufall(11);
    for (const Sprache sprache : {Sprache::Deutsch, Sprache::Englisch}) {
        SCOPED_TRACE(Analyse::Name(sprache));
        const Gruppenmodell& m = Gruppenmodell::Von(sprache);
        std::vector<std::uint8_t> prosa(L, Gap);
        const std::vector<std::uint8_t> s = Symbole(Prosa(sprache, 5000, 1500));
        prosa.insert(prosa.end(), s.begin(), s.end());
        std::vector<std::vector<std::uint8_t>> kontexte;
        for (std::size_t i = 0; i + L <= prosa.size(); ++i)
            kontexte.emplace_back(prosa.begin() + static_cast<long>(i), prosa.begin() + static_cast<long>(i + L));
        for (int k = 0; k < 2000; ++k) {
            std::vector<std::uint8_t> c(L);
            for (std::uint8_t& x : c)
                x = static_cast<std::uint8_t>(zufall() % 27);
            kontexte.push_back(c);
        }
        int falsch = 0;
        for (const auto& c : kontexte) {
            float puffer[27];
            const float* p = m.Verteilung(c.data(), puffer);
            double summe = 0;
            bool gut = true;
            for (int x = 0; x < 27; ++x) {
                summe += p[x];
                gut = gut && p[x] > 0 && std::abs(m.Wahrscheinlichkeit(c.data(), x) - p[x]) <= 1e-6f * p[x];
            }
            if (gut && std::abs(summe - 1) <= 1e-4)  // float arithmetic
                continue;
            if (++falsch == 1) {
                std::string k;
                for (const std::uint8_t x : c)
                    k += x == Gap ? ' ' : static_cast<char>('A' + x);
                ADD_FAILURE() << "after \"" << k << "\": sum " << summe;
            }
        }
        EXPECT_EQ(falsch, 0) << "of " << kontexte.size() << " contexts";
    }
}

// Held-out prose costs each language's model about 2 bits a symbol (the quadgram
// tables need about 2.5), and the other language's model clearly more.
TEST(Gruppenmodell, ReadsHeldOutProseOfItsLanguage)
{
    const std::vector<std::uint8_t> deutsch = Symbole(Prosa(Sprache::Deutsch, 20000, 5000));
    const std::vector<std::uint8_t> englisch = Symbole(Prosa(Sprache::Englisch, 20000, 5000));
    const Gruppenmodell& de = Gruppenmodell::Von(Sprache::Deutsch);
    const Gruppenmodell& en = Gruppenmodell::Von(Sprache::Englisch);
    EXPECT_LT(BitsJeSymbol(de, deutsch), 2.3);
    EXPECT_LT(BitsJeSymbol(en, englisch), 2.3);
    EXPECT_GT(BitsJeSymbol(en, deutsch), BitsJeSymbol(de, deutsch) + 1);
    EXPECT_GT(BitsJeSymbol(de, englisch), BitsJeSymbol(en, englisch) + 1);
}

} // namespace
