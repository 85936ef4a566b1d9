// Breaking Vexaro's ciphers from the coded text alone.
//
// Given the bytes of a coded text (as "Code.tmp" holds them: Windows-1252, CR LF,
// a Ctrl-Z ends the text), Brechen finds which cipher was used, its key, and the
// plain text that the cipher's own Decodieren routine gives with that key. It
// calls a text broken only when that plain text reads as German or English.
// Everything runs in memory; no file is touched. The same text gives the same
// result every time: nothing depends on threads, timing or progress reports.
#pragma once

#include "Codealgo.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Analyse {

enum class Chiffre { Caesar, Schluesselwort, Vigenere, Vertauschung, OneTimePad, Unbekannt };

enum class Sprache { Deutsch, Englisch };

// Why a text was not broken (Keiner when it was).
enum class Grund {
    Keiner,
    Leer,          // no letter at all
    ZuKurz,        // too few letters to say anything (or to break the cipher recognised)
    Zufaellig,     // the letters look random: a one-time pad, or random letters
    KeinePassung,  // no cipher of Vexaro fits
};

// The numbers behind an answer, so that a learner can see why it worked. For a
// text not broken, those of the attempt that came closest (zero where none was made).
struct Beleg {
    std::size_t Buchstaben = 0;          // letters of the text analysed
    double Koinzidenzindex = 0;          // of the coded text's letters
    int Periode = 0;                     // Vigenère: the key length found (0: none)
    double PeriodenIndex = 0;            // its mean column index of coincidence
    double ChiQuadrat = 0;               // Caesar / Vigenère: the shift's chi-square against the language
    double Bewertung = 0;                // the plain text's score, per letter (n-gram log-likelihood)
    double BereichVon = 0, BereichBis = 0;  // the language's usual range of that score for this length
    int Spalten = 0;                     // Vertauschung: the number of columns found (0: none)
    // The evidence that the plain text is language and not chance: the best
    // per-letter score that the same search reaches on the text's letters mixed
    // (0: not measured), how many bits more likely as language the plain text is
    // than that, and how many it needs to be called broken.
    double Zufallswertung = 0;
    double Vorsprung = 0;
    double Schwelle = 0;
    // How many bits less likely the nearest other key's plain text is (the best
    // other shift, one key letter or two plain letters changed, one column moved).
    double Rivale = 0;
};

struct Ergebnis {
    Chiffre Verfahren = Chiffre::Unbekannt;
    std::string Schluessel;  // the answer to that cipher's Decodieren prompt that decodes the text
    std::string Klartext;    // exactly what that Decodieren routine, given Schluessel, writes into "Klar.tmp"
    bool Gebrochen = false;  // true only when Klartext reads as German or English

    Sprache Sprache_ = Sprache::Deutsch;  // the language Klartext reads as (meaningful when Gebrochen)
    Grund Grund_ = Grund::Keiner;         // why it was not broken
    bool NichtCodiert = false;            // the text reads as it stands (Caesar, "0")
    bool SchluesselMehrdeutig = false;    // other keys decode the same (every keyword giving this alphabet)
    // Schlüsselwort: the shortest word of the language's word list that builds
    // the same alphabet for the text's letters (empty: none); Schluessel stays
    // the shortest form.
    std::string Wort;
    Beleg Belege;
};

// Progress and cancelling. Fortschritt, if set, is called now and then from the
// thread that runs Brechen with the share done so far (0 to 1, never falling; 1 at
// the end of a break that was not cancelled).
// Once Abbrechen holds true, Brechen returns soon (within a few milliseconds) with
// Abgebrochen set to true; the result is then empty and not meaningful.
struct Steuerung {
    std::function<void(double)> Fortschritt;
    const std::atomic<bool>* Abbrechen = nullptr;
};

Ergebnis Brechen(const std::string& Codetext);
// As above, with progress reports and a way to cancel. Abgebrochen tells whether
// it was cancelled.
Ergebnis Brechen(const std::string& Codetext, const Steuerung& steuerung, bool& Abgebrochen);

// ---- Statistics for showing them (cheap; no breaking) ----

using Verteilung = std::array<double, 26>;  // shares of A..Z, summing to 1 (all 0 without letters)

// The letters A..Z of a text (either case), up to its first Ctrl-Z, and their shares.
std::size_t Buchstabenzahl(const std::string& text);
Verteilung Haeufigkeiten(const std::string& text);
// The letter shares of running text in a language, counted over A..Z only.
const Verteilung& Sprachhaeufigkeiten(Sprache sprache);

// The index of coincidence of a text's letters (0 with fewer than two letters),
// and that of a language and of uniformly random letters (1/26).
double Koinzidenzindex(const std::string& text);
double Sprachkoinzidenz(Sprache sprache);
inline constexpr double Zufallskoinzidenz = 1.0 / 26;

// The mean index of coincidence of the columns, when the letters are dealt into
// k columns, for k = 1 .. hoechstens; index k-1. A length whose columns hold
// fewer than two letters each gets a negative value (not to be shown).
std::vector<double> Spaltenkoinzidenz(const std::string& text, int hoechstens = 20);

// The language a text's letter shares are closest to, allowing for the letters
// being substituted (compares the sorted shares), for choosing a reference.
// Letters as flat as a Vigenère text's or flatter keep no language's shape:
// German then, the program's own language.
Sprache NaechsteSprache(const std::string& text);

// The cipher core's row for a cipher (none for Unbekannt): through it a key
// found is read and applied as the cipher's own "Decodieren" does.
std::optional<Codealgo::Verfahren> Codealgo_Verfahren(Chiffre chiffre);

// How a cipher is named in the menus ("Cäsar", "Schlüsselwort", "Vigenère",
// "Vertauschung", "One Time Pad"), UTF-8; empty for Unbekannt.
std::string Name(Chiffre chiffre);
// How a language is named: "Deutsch", "Englisch".
std::string Name(Sprache sprache);

} // namespace Analyse
