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
//
// Each language comes in forms that fit how people write: with word gaps or as
// letters only (five-letter groups, no gaps: the gaps say nothing there), and
// German also with its umlauts written out as ae, oe, ue and ss.
#pragma once

#include "Analyse.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace Analyse::Intern {

inline constexpr int Grenze = 26;
inline constexpr int Symbole = 27;
inline constexpr std::uint32_t Kontexte = Symbole * Symbole * Symbole;
// The context of the text's start: three boundaries.
inline constexpr std::uint32_t StartKontext = (Grenze * Symbole + Grenze) * Symbole + Grenze;

// Whether a text's gaps mark words (Woerter) or say nothing (Buchstaben: the
// letters alone, as in five-letter groups).
enum class Form { Woerter, Buchstaben };
// Whether umlauts stand as such (skipped, as the ciphers skip them) or are
// written out (ae, oe, ue, ss). English has one spelling.
enum class Schreibung { Umlaute, Umschrieben };

// The usual per-letter score of real text of some length (bits, negative).
struct Bereich {
    double tief = 0;   // only 1 % of real texts score lower
    double mitte = 0;  // the median
    double hoch = 0;   // only 0.1 % score higher
};

class Sprachmodell {
public:
    // Decoded on the first call for that language and form; safe from any thread.
    static const Sprachmodell& Von(Sprache sprache, Schreibung schreibung = Schreibung::Umlaute,
                                   Form form = Form::Woerter);
    // As Von, calling zwischendurch now and then while the table is unpacked, with
    // the share of it unpacked so far (0 to 1); if it throws, the table stays
    // unpacked for a later call and the exception passes on.
    static const Sprachmodell& Laden(Sprache sprache, Schreibung schreibung, Form form,
                                     const std::function<void(double)>& zwischendurch);

    const Verteilung& Anteile() const { return anteile_; }
    double Koinzidenz() const { return koinzidenz_; }

    // Cost of symbol d after the context a*729 + b*27 + c.
    const std::uint8_t* Quad() const { return quad_.data(); }
    // Cost of symbol b right after symbol a.
    std::uint8_t Bi(int a, int b) const { return bi_[static_cast<std::size_t>(a * Symbole + b)]; }

    // The range of real text of n letters, interpolated between the calibrated lengths.
    Bereich BereichFuer(std::size_t n) const;

    Sprache Sprache_() const { return sprache_; }
    Form Form_() const { return form_; }

private:
    Sprachmodell(Sprache sprache, Form form, const unsigned char* gepackt, std::size_t groesse,
                 const std::function<void(double)>& zwischendurch);

    struct Stuetzstelle {
        std::uint32_t buchstaben;
        Bereich bereich;
    };

    Sprache sprache_;
    Form form_;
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
