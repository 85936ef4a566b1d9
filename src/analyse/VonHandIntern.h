// What the parts of "Von Hand" share inside the analysis: the groups of letters
// of each language, and how a byte of a text counts.
#pragma once

#include "VonHand.h"

#include <array>
#include <vector>

namespace Analyse::VonHand::Intern {

// How often groups of letters come in running text of a language, shares summing to 1.
struct Sprachzahlen {
    std::array<double, 26 * 26> Paare{};  // a pair inside a word, index a * 26 + b
    std::vector<double> Dreier;           // a triple inside a word, index (a * 26 + b) * 26 + c
    std::array<double, 26 * 26> Folge{};  // letters side by side when the words run on without gaps
};
// Worked out on the first call for the language (some tens of milliseconds); safe from any thread.
const Sprachzahlen& Zahlen(Sprache sprache);

// A byte of a text: a letter, a byte that stands inside a word but is no letter
// of the ciphers (umlauts, "ß", accented letters of Windows-1252: left out), or
// one that ends a word.
enum class Art : unsigned char { Buchstabe, Ueberspringen, Grenze };
Art Zeichenart(char c);

} // namespace Analyse::VonHand::Intern
