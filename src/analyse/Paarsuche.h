// The search behind "Zwei Texte, ein Block": which two plain texts, under the
// letter-group statistics of their languages, most likely have the difference of
// the two coded texts, letter by letter.
//
// The idea follows Mason, Watkins, Eisner and Stubblefield, "A Natural Language
// Approach to Automated Cryptanalysis of Two-time Pads" (ACM CCS 2006): a search
// over the whole texts, each step one letter of text 1 (the letter of text 2 is then
// given by the difference), scored by both texts' n-gram models (here each symbol
// after the six before it: Gruppenmodell.h). The letters run mod 26, each text's
// word gaps are known and scored, each word that ends is weighed by whether it is
// known (Paarwoerter.h), and a beam of the likeliest histories is kept (forward and
// backward sums over it), so that each letter is the likeliest at its place. The
// evidence is summed apart, over the same histories, by the letter groups alone:
// a probability model, which the odds against two pads need.
#pragma once

#include "Analyse.h"
#include "Gruppenmodell.h"
#include "Paarwoerter.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace Analyse::Intern {

// A coded text as the search sees it, up to its first Ctrl-Z: its letters, where
// its word gaps stand, and the byte of each letter.
struct Buchstabenfolge {
    std::vector<std::uint8_t> buchstaben;  // 0..25
    std::vector<std::uint8_t> luecke;      // 1: a word gap stands before this letter (never before the first)
    std::vector<std::size_t> stelle;       // the letter's byte in the text

    std::size_t Anzahl() const { return buchstaben.size(); }
};
Buchstabenfolge Buchstaben_lesen(std::string_view text);

struct Suchauftrag {
    const Buchstabenfolge* text1 = nullptr;
    const Buchstabenfolge* text2 = nullptr;
    std::size_t n = 0;  // the common letters searched (at most the shorter text's)
    const Gruppenmodell* modell1 = nullptr;
    const Gruppenmodell* modell2 = nullptr;
    // The words known in each text's language (may be null: letters alone).
    const Paarwoerter* woerter1 = nullptr;
    const Paarwoerter* woerter2 = nullptr;
    std::vector<std::int8_t> fest;  // for each place the letter of text 1 fixed there, or -1 (may be empty)
    std::size_t breite = 1000;      // histories kept per place
    bool rueckwaerts = true;        // false: only the sums (for choosing the languages)
    // Called once per place and pass; may throw to stop the search.
    std::function<void()> schritt;
};

struct Suchergebnis {
    std::vector<std::uint8_t> klar1;  // the likeliest letter of text 1 at each place
    double sicherheit = 0;            // the mean probability of those letters
    double beleg = 0;                 // log2 of the odds: these languages' texts rather than two pads
    double verbund = 0;               // log2 of the weight of both texts' letters, gaps and words (for the languages)
};

Suchergebnis Suchen(const Suchauftrag& auftrag);

// The letter of text 2 at place i when text 1 has letter a there.
inline std::uint8_t Gegenbuchstabe(const Buchstabenfolge& t1, const Buchstabenfolge& t2, std::size_t i, int a)
{
    return static_cast<std::uint8_t>((a - t1.buchstaben[i] + t2.buchstaben[i] + 26) % 26);
}

} // namespace Analyse::Intern
