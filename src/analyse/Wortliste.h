// The words of Debian's word lists (wngerman, wamerican), built into the program
// (data/analyse/woerter-*.z, made by scripts/make-word-lists) and unpacked on
// first use: a keyword found as letters is shown as a word of the language too.
#pragma once

#include "Analyse.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace Analyse::Intern {

// The shortest word of the language's list (ties: the first in the list) whose
// keyword alphabet puts each cipher letter that occurs (kommt[c]) at the plain
// letter it stands for (klar[c]); empty if none does. zwischendurch is called now
// and then with the share of the work done (0 to 1): unpacking the list on first
// use, then going through it.
std::string WortFuerAlphabet(Sprache sprache, const std::array<std::uint8_t, 26>& klar,
                             const std::array<bool, 26>& kommt, const std::function<void(double)>& zwischendurch);

} // namespace Analyse::Intern
