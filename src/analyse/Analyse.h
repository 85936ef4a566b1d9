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

// ---- Two texts coded with one pad ----
//
// A One Time Pad used twice gives both texts away: letter by letter the two coded
// texts differ by the difference of their plain texts (the pad cancels out), and
// two texts of a language whose difference that is are, with their word gaps, few.
// The i-th letter of each text was moved by the i-th pad letter; every other byte
// takes no pad letter and stays in place.

struct Paar {
    bool Gebrochen = false;     // both texts read as language with the pad found
    std::string Klartext1;      // each as "Decodieren → One Time Pad" with that pad gives it:
    std::string Klartext2;      //   letters in upper case, every other character in place
    std::string Block;          // the pad's letters A–Z, one per letter of the shorter text

    // Why the pair was not broken (Keiner when it was).
    enum class Grund {
        Keiner,
        Leer,                // a text without letters
        ZuKurz,              // too few common letters to tell anything
        Gleich,              // the coded texts are (nearly) the same text: any text fits
        NichtDerselbeBlock,  // the difference looks random: two pads, or no language
        Unsicher,            // the same pad, but the texts found are not yet sure
    };
    Grund Grund_ = Grund::Keiner;
    Sprache Sprache1 = Sprache::Deutsch;  // the language each text reads as
    Sprache Sprache2 = Sprache::Deutsch;
    std::size_t Buchstaben1 = 0;  // letters of each coded text
    std::size_t Buchstaben2 = 0;
    // Places where both coded texts hold the same letter: there the plain letters are
    // equal too. Expected share for one pad about the index of coincidence of the
    // language (0.076 in German), for two pads 1/26 (0.038).
    std::size_t GleicheStellen = 0;
    // How much likelier the difference of the coded texts is for two texts of the
    // languages found than for two pads, in bits (log2 of the odds): two pads reach
    // BelegSchwelle in fewer than one of a million pairs.
    double Beleg = 0;
    static constexpr double BelegSchwelle = 22;
    // The share of letters the texts found are expected to have right (0 to 1),
    // from how clearly each letter won over the other letters possible there.
    double Sicherheit = 0;
    // Up to this many common letters the search keeps its most histories; past it
    // fewer, so that a long text takes no longer than 10,000 letters with 500.
    static constexpr std::size_t VolleSucheBis = 2500;
    // The Sicherheit a pair of n common letters needs to be called broken. The
    // search is surer of itself than it is right, the more so the fewer letters and
    // the fewer histories it keeps. With its most histories (2,000), on 2,400
    // held-out pairs of 100 to 300 letters: at 300 letters a Sicherheit of 0.95 to
    // 0.96 came with 94 % right on average (3 of 54 below 90 %), 0.96 to 0.97 with
    // 95 % (1 of 98); at 100 letters, pairs with fewer than 90 % right reached
    // 0.995. Hence 0.95 and a margin that falls with the square of the length: of
    // the pairs called broken so, 6 of 1,264 (0.5 %) had fewer than 90 % right, four
    // of them 89 %; 0.955 + 300/n² called 13 in 600 fewer of 300 letters broken
    // with 95 % right, 0.95 + 200/n² let 10 of 1,469 through (0.7 %). Past VolleSucheBis
    // the bound measured before for 500 histories holds: 0.962 + 200/n² (of 839
    // pairs called broken so, 2 had fewer than 90 % right).
    static double SicherheitSchwelle(std::size_t n)
    {
        const double l = static_cast<double>(n);
        return n <= VolleSucheBis ? 0.95 + 300.0 / (l * l) : 0.962 + 200.0 / (l * l);
    }
};

// A guessed word (its letters A–Z; other characters are word gaps, umlauts are
// passed by as the ciphers do) fixed at a place of text 1 or 2: Stelle counts the
// letters of that text before the word's first letter.
struct Festlegung {
    int Text = 1;  // 1 or 2
    std::size_t Stelle = 0;
    std::string Wort;
};

Paar ZweiTexteEinBlock(const std::string& Codetext1, const std::string& Codetext2);
// As above, with letters the user fixed (a fixed place beyond the common letters is
// left out), progress reports and a way to cancel as Brechen has them.
Paar ZweiTexteEinBlock(const std::string& Codetext1, const std::string& Codetext2,
                       const std::vector<Festlegung>& festgelegt, const Steuerung& steuerung, bool& Abgebrochen);

// A place where a guessed word fits: a word (or words) of the same length and gaps
// in text Text, within the common letters, and what the other text shows there.
struct Wortstelle {
    int Text = 1;
    std::size_t Stelle = 0;       // letters of that text before the word
    std::string Gegenueber;       // the other text's letters there, with its gaps as blanks
    double Bewertung = 0;         // how well they read as language, bits per letter (higher: better)
};
// The places where the word fits, best first (at most hoechstens).
std::vector<Wortstelle> WortStellen(const std::string& Codetext1, const std::string& Codetext2,
                                    const std::string& Wort, std::size_t hoechstens = 20);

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
