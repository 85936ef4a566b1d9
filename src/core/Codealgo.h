// The cipher routines: Caesar shift, keyword substitution, Vigenère, Vertauschung
// (a keyed columnar transposition) and the One Time Pad.
//
// Each routine reads one exchange file of the current directory and writes the
// other: encoding reads "Klar.tmp" and writes "Code.tmp", decoding the other way
// round. Letters are A-Z and a-z; they come out in upper case, every other byte
// passes unchanged, and a Ctrl-Z ends the text. File failures throw EInOutError
// (SysUtils.h), a keyword or pad that cannot serve throws Exception before any
// exchange file is written; the exchange files are never deleted.
//
// At the end stands the table of ciphers: everything that encodes or decodes
// with a cipher named at run time (the window, the analysis, the tests) goes
// through it, so that a new cipher is one more row.
#pragma once

#include "SysUtils.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Codealgo {

// The letters the ciphers act on, A-Z and a-z; every other byte passes as it is.
constexpr bool IstBuchstabe(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
// A letter's place in the alphabet, A (or a) = 0 ... Z (or z) = 25.
constexpr int Buchstabenwert(char c)
{
    return (static_cast<unsigned char>(c) & 0x1F) - 1;
}

// The exchange files, relative to the current directory.
inline constexpr const char* KlarDatei = "Klar.tmp";
inline constexpr const char* CodeDatei = "Code.tmp";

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

// The keywords of Vigenère and Vertauschung: their letters count, case-insensitively,
// blanks are skipped. Any other character, or too few letters (Vigenère one,
// Vertauschung two), throws Exception before any file is touched.

// The i-th letter of the text (counting letters only, from the start of the file)
// moves forward (encoding) or back (decoding) by the keyword's letter i modulo its
// length, A = 0 ... Z = 25.
void Codieren_Vigenere(const std::string& Schluesselwort);
void Decodieren_Vigenere(const std::string& Schluesselwort);

// The text's letters, written row by row under the keyword's letters, are read
// off column by column, the columns in the order of their key letters (equal ones
// from left to right), and put back into the letter places of the text; every
// other byte stays where it is. Decoding is the inverse. Holds the whole text in
// memory, about twice its size.
void Codieren_Vertauschung(const std::string& Schluesselwort);
void Decodieren_Vertauschung(const std::string& Schluesselwort);

// Encoding draws a fresh random pad of one letter per letter of "Klar.tmp" from
// the system's cryptographic random source, writes it into the file Blockdatei
// (the user's own file: groups of five letters, ten groups a line, CR LF between
// lines; owner-only; whole or not at all), and only then writes "Code.tmp", the
// i-th letter moved forward by pad letter i. A pad that cannot be written leaves
// "Code.tmp" and any file at Blockdatei as they were; so does a FIFO or device at
// Blockdatei, which is refused with I/O error 5. A Blockdatei that is "Klar.tmp" or
// "Code.tmp" of the current directory under any name (a link, another spelling on a
// file system that ignores case) is refused with Exception: before it is written
// when the file exists, else once it is written, and the pad is removed again.
void Codieren_OneTimePad(const std::string& Blockdatei);

// Decoding takes the letters of the file Blockdatei, case-insensitively, ignoring
// every other byte, and moves the i-th letter of "Code.tmp" back by pad letter i.
// A pad with fewer letters than the text, or one that is an exchange file under
// any name, is refused before "Klar.tmp" is touched; a longer one gives its first
// letters.
void Decodieren_OneTimePad(const std::string& Blockdatei);

// n pad letters A-Z, drawn as "Codieren → One Time Pad" draws them from the
// system's cryptographic random source.
std::string Block_Ziehen(std::size_t n);

// Saves pad letters (A-Z) as a pad file, laid out and protected as
// Codieren_OneTimePad writes its pad, whole or not at all; a name that is an
// exchange file is refused in the same way.
void Block_Speichern(const std::string& Blockdatei, std::string_view Buchstaben);

// ---- The same letter rules in memory ----
//
// Each gives exactly what the cipher's routine above writes into its target when
// its source holds Text: Text up to its first Ctrl-Z, every letter upper-cased and
// replaced, every other byte in its place. The routines above run their text
// through the same rules, so the two cannot differ. Keywords and pads are refused
// with the same Exception. No file is touched.

enum class Codierrichtung { Codieren, Decodieren };

// The pieces in which a text held in memory is worked through.
inline constexpr std::size_t Stueckweise = std::size_t{256} << 10;

// Called between pieces of a long text (every Stueckweise bytes), for instance to
// stop the work by throwing; may be empty.
using Zwischendurch = std::function<void()>;

// The text up to its first Ctrl-Z, where a source holding it would end.
std::string_view BisCtrlZ(std::string_view Text);

std::string Caesar_Umsetzen(std::string_view Text, Codierrichtung richtung, std::int32_t Verschiebung,
                            const Zwischendurch& zwischendurch = {});
std::string Schluessel_Umsetzen(std::string_view Text, Codierrichtung richtung, const std::string& Schluesselwort,
                                const Zwischendurch& zwischendurch = {});
std::string Vigenere_Umsetzen(std::string_view Text, Codierrichtung richtung, const std::string& Schluesselwort,
                              const Zwischendurch& zwischendurch = {});
// Holds the letters once more beside Text and the result.
std::string Vertauschung_Umsetzen(std::string_view Text, Codierrichtung richtung, const std::string& Schluesselwort,
                                  const Zwischendurch& zwischendurch = {});
// Block is the pad as its file holds it: its letters count, every other byte is ignored.
std::string OneTimePad_Umsetzen(std::string_view Text, Codierrichtung richtung, std::string_view Block,
                                const Zwischendurch& zwischendurch = {});

// ---- The table of ciphers ----

enum class Verfahren { Caesar, Schluesselwort, Vigenere, Vertauschung, OneTimePad };
inline constexpr Verfahren Alle_Verfahren[] = {Verfahren::Caesar, Verfahren::Schluesselwort, Verfahren::Vigenere,
                                               Verfahren::Vertauschung, Verfahren::OneTimePad};

// A key, read from the answer to a cipher's prompt: the shift for Cäsar; the
// keyword as typed; for the One Time Pad the pad, as its letters when the text
// is turned in memory and as its file's name on the exchange road.
struct TSchluessel {
    std::int32_t Verschiebung = 0;
    std::string Text;
};

// Reads a key exactly as the cipher's "Decodieren" prompt takes it: Cäsar's
// shift by StrToInt (EConvertError for an answer that is no integer), every
// other key as it stands. A keyword that the cipher refuses is refused when it
// is used, as by the routines.
TSchluessel Schluessel_Lesen(Verfahren verfahren, const std::string& Antwort);
// Whether the cipher's key is a number (read by StrToInt) rather than a text.
bool Schluessel_ist_Zahl(Verfahren verfahren);

// The cipher's letter rule in memory (see above, "…_Umsetzen").
std::string Umsetzen(Verfahren verfahren, Codierrichtung richtung, std::string_view Text,
                     const TSchluessel& Schluessel, const Zwischendurch& zwischendurch = {});

// The cipher's routine on the exchange files (Codieren_… or Decodieren_…).
void Dateien_Umsetzen(Verfahren verfahren, Codierrichtung richtung, const TSchluessel& Schluessel);

// How the menus name the cipher ("Cäsar", "Schlüsselwort", …), UTF-8.
const char* Name(Verfahren verfahren);

} // namespace Codealgo
