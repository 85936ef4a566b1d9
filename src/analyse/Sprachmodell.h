// The statistics of German and English running text that the analysis scores
// plain-text candidates with, built into the program (data/analyse/, made by
// scripts/make-language-tables) and decoded on first use.
//
// A text is seen as symbols: the letters A-Z (0..25, either case) and word
// boundaries (Grenze, 26) for every run of other bytes; the other letters of
// Windows-1252 (umlauts, "ß", accented letters) are skipped, as the ciphers pass
// them by. Its cost is the sum over its symbols of the cost of each symbol after
// the three before it (three boundaries before the start), in 1/8 bit; its score
// is minus that in bits per letter, so that real text scores about -2.7.
#pragma once

#include "Analyse.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Analyse::Intern {

inline constexpr int Grenze = 26;
inline constexpr int Symbole = 27;
inline constexpr std::uint32_t Kontexte = Symbole * Symbole * Symbole;
// The context of the text's start: three boundaries.
inline constexpr std::uint32_t StartKontext = (Grenze * Symbole + Grenze) * Symbole + Grenze;

// The usual per-letter score of real text of some length (bits, negative).
struct Bereich {
    double tief = 0;   // only 0.5 % of real texts score lower
    double mitte = 0;  // the median
    double hoch = 0;   // only 0.5 % score higher
};

class Sprachmodell {
public:
    // Decoded on the first call for that language; safe from any thread.
    static const Sprachmodell& Von(Sprache sprache);

    const Verteilung& Anteile() const { return anteile_; }
    double Koinzidenz() const { return koinzidenz_; }

    // Cost of symbol d after the context a*729 + b*27 + c.
    const std::uint8_t* Quad() const { return quad_.data(); }
    // Cost of symbol b right after symbol a.
    std::uint8_t Bi(int a, int b) const { return bi_[static_cast<std::size_t>(a * Symbole + b)]; }

    // The range of real text of n letters, interpolated between the calibrated lengths.
    Bereich BereichFuer(std::size_t n) const;

private:
    explicit Sprachmodell(const unsigned char* gepackt, std::size_t groesse);

    struct Stuetzstelle {
        std::uint32_t buchstaben;
        Bereich bereich;
    };

    Verteilung anteile_{};
    double koinzidenz_ = 0;
    std::vector<Stuetzstelle> stuetzstellen_;
    std::array<std::uint8_t, Symbole * Symbole> bi_{};
    std::vector<std::uint8_t> quad_;
};

// Per-letter score in bits of a cost for n letters.
inline double Wertung(std::uint64_t kosten, std::size_t n)
{
    return n ? -static_cast<double>(kosten) / 8.0 / static_cast<double>(n) : 0.0;
}

// How far a score lies above the language's lowest usual score for that length,
// in units of the distance from there to the median: 0 at the lowest, 1 at the median.
double Lage(double wertung, const Bereich& bereich);

} // namespace Analyse::Intern
