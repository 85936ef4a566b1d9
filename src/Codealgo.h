// The cipher routines: Caesar shift and keyword substitution.
//
// Each routine reads one exchange file of the current directory letter by letter
// and writes the other: encoding reads "Klar.tmp" and writes "Code.tmp", decoding
// the other way round. Letters are A-Z and a-z; they come out in upper case, every
// other byte passes unchanged, and a Ctrl-Z ends the text. File failures throw
// EInOutError (SysUtils.h); the exchange files are never deleted.
#pragma once

#include "SysUtils.h"

#include <array>
#include <cstdint>
#include <string>

namespace Codealgo {

// Moves every letter Verschiebung places forward (encoding) or back (decoding)
// along A..Z, wrapping around. Any 32-bit value is accepted.
void Codieren_Caesar(std::int32_t Verschiebung);
void Decodieren_Caesar(std::int32_t Verschiebung);

// The substitution alphabet of the keyword cipher; entry 0 is the entry at "A".
using TAlphabet = std::array<char, 26>;

// The keyword's distinct characters other than blanks, letters upper-cased, in
// the order of their first appearance, then the remaining letters A..Z, as far
// as the 26 entries reach.
void Alphabet_Erzeugen(const std::string& Schluesselwort, TAlphabet& Alphabet);

// Encoding replaces a letter by the alphabet's entry at it. The keyword may hold
// only letters A-Z/a-z and blanks; any other character throws Exception before a
// file is touched, because the letter it would displace could never be decoded.
void Codieren_Schluessel(const std::string& Schluesselwort);

// Decoding gives the letter at which the alphabet holds the (upper-cased) letter
// read; a letter that is no entry comes out upper-cased. Any keyword is accepted,
// so texts coded with digits or other characters in the keyword still decode.
void Decodieren_Schluessel(const std::string& Schluesselwort);

} // namespace Codealgo
