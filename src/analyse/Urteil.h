// The verdict on an attempt: whether its plain text reads as language, far
// beyond what chance reaches with that cipher, its keys and that length; whether
// no near key reads about as well; and whether letters run in a cycle, as no
// language's do.
#pragma once

#include "Angriffe.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Analyse::Intern {

// Above this index of coincidence no language's letters lie (German has 0.076).
inline constexpr double HoechsterIndex = 0.2;
// The nearest rival key reads at least this many bits worse (6 bits: 64 times less likely).
inline constexpr double MindestRivale = 6;
// The nearest other cut of a transposition's letters (the same text begun a few
// letters earlier or later) reads at least this many bits worse under the words.
// It moves a letter or two from one end to the other and leaves the rest as it
// reads, so half the margin: on 2,400 held-out texts of letters in groups (2 to 12
// columns at 150 letters, 13 to 20 at 300), 6 bits refused 60 right ones for a
// cut and 3 bits 23, while three wrong answers (of two texts) had their next cut
// between 3 and 6 bits behind.
inline constexpr double MindestSchnitt = 3;

// How many bits more likely as language than the best that chance reaches a
// plain text of m letters must be to be called broken.
double Schwelle(std::size_t m);

// Whether an attempt reads as language: far above what chance reaches on the same
// letters, and within what real text of its length reaches, at both ends.
bool Sprachlich(const Versuch& v);

// Whether no other key a step away reads about as well (nor, for a
// transposition, another cut of its letters), and a transposition's columns (of
// a text of buchstaben letters, written as form says) are long enough to tell
// orders apart.
bool Eindeutig(const Versuch& v, std::size_t buchstaben, Form form);

// Whether the first letters of b (0..25, n of them) run in a cycle: letters equal
// to those some places before at most places.
bool Zyklisch(const std::uint8_t* b, std::size_t n);

// Whether a plain text repeats its groups of four letters as no real text does,
// or runs in a cycle.
bool Wiederholt(std::string_view klar);

} // namespace Analyse::Intern
