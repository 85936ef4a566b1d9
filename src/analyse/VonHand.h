// Breaking a coded text by hand, with the program's help: the numbers that the
// window "Von Hand" shows beside each cipher, and its hints ("Tipp"), which come
// from what Brechen found. No Qt: everything here can be tested on many texts.
// Texts meant for the learner are UTF-8.
#pragma once

#include "Analyse.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Analyse::VonHand {

// ---- The text the pages work on ----------------------------------------------

// A page works on the start of a long text: this many letters are plenty to
// see its statistics, and the plain text follows every key change at once.
inline constexpr std::size_t Arbeitsbuchstaben = 20000;
// A text with long stretches without letters is cut off here at the latest.
inline constexpr std::size_t Arbeitsbytes = 100000;

struct Arbeitstext {
    std::string Anfang;                    // the bytes of the start (up to the first Ctrl-Z)
    std::vector<std::uint8_t> Buchstaben;  // the letters of Anfang, 0..25 (A..Z, either case)
    std::vector<std::uint8_t> Alle;        // all letters of the text: a transposition spreads each row over all of it
    bool Gekuerzt() const { return Buchstaben.size() < Alle.size(); }
};
// The start up to and including its Arbeitsbuchstaben-th letter, or its
// Arbeitsbytes-th byte, whichever comes first (the whole text when shorter).
Arbeitstext Arbeitstext_von(std::string_view codetext);

// ---- Cäsar ---------------------------------------------------------------------

// How well the text's letters, each moved back by a shift, fit the language: the
// sum over the letters of the text's share times the language's share, in per
// cent of the language's sum of its squared shares. A text of the language that
// is not moved gives about 100; a wrong shift mostly 35 to 65.
std::array<double, 26> Verschiebungspassung(const Verteilung& text, Sprache sprache);
// The shifts 0..25, the best fit first; equal fits the smaller shift first.
std::array<int, 26> Beste_zuerst(const std::array<double, 26>& passung);

// ---- Groups of letters (Schlüsselwort) -----------------------------------------

// A letter, a pair or a triple of letters, and its share among all of its length.
// Pairs and triples are counted inside words, as they follow each other in a word:
// blanks, digits and punctuation end a word; umlauts, "ß" and the other letters
// that the ciphers pass by are left out.
struct Gruppe {
    std::string Buchstaben;
    std::size_t Anzahl = 0;  // in the text (0 for a language)
    double Anteil = 0;
};
// The most frequent groups of laenge (1 to 3) letters, at most hoechstens, most
// frequent first, equal ones in alphabetical order.
std::vector<Gruppe> Textgruppen(std::string_view text, int laenge, std::size_t hoechstens);
std::vector<Gruppe> Sprachgruppen(Sprache sprache, int laenge, std::size_t hoechstens);
// Works the language's pairs and triples out ahead (a few tens of milliseconds, once),
// on a worker, so that a page that shows them need not wait.
void Sprachgruppen_vorbereiten(Sprache sprache);
// The doubled letters ("EE", "SS"), their share among all pairs, most frequent first.
std::vector<Gruppe> Textdoppelte(std::string_view text, std::size_t hoechstens);
std::vector<Gruppe> Sprachdoppelte(Sprache sprache, std::size_t hoechstens);

// The plain letter of each coded letter, -1 where none is decided.
using Zuordnung = std::array<int, 26>;
// The coded letters that occur in a text.
using Vorkommen = std::array<bool, 26>;
Vorkommen Vorkommen_in(const std::vector<std::uint8_t>& buchstaben);

// The map that the keyword cipher's "Decodieren" gives with a keyword (letters and blanks).
Zuordnung Zuordnung_aus_Schluesselwort(const std::string& schluesselwort);
// The shortest keyword whose decoding gives every coded letter that occurs its
// plain letter of the map (empty for A..Z as they stand); none unless each has
// one and no two the same.
std::optional<std::string> Schluesselwort_aus_Zuordnung(const Zuordnung& zuordnung, const Vorkommen& kommt);
// The coded letters that occur and whose plain letter another of them has too.
Vorkommen Doppelt_vergeben(const Zuordnung& zuordnung, const Vorkommen& kommt);

// ---- Repeated groups (Vigenère, the Kasiski test) -------------------------------

inline constexpr int HoechsteSchluessellaenge = 20;

// A group of three or more letters that occurs more than once. Listed is each
// longest such group: one that is part of a longer one at every place is left out.
struct Wiederholung {
    std::string Gruppe;
    std::vector<std::size_t> Stellen;    // where it begins, counted in letters from 0
    std::vector<std::size_t> Abstaende;  // from each place to the next
    std::vector<int> Teiler;             // the numbers 2..20 that divide every distance
};
// The longest ones first (then the most frequent, then the earliest), at most hoechstens.
std::vector<Wiederholung> Wiederholungen(const std::vector<std::uint8_t>& buchstaben, std::size_t hoechstens = 40);
// For t = 2..20 (index t) how many of the listed distances t divides.
std::array<int, HoechsteSchluessellaenge + 1> Teilerzahlen(const std::vector<Wiederholung>& liste);

// The shares of the letters of column j (0-based) when the letters are dealt into k columns.
Verteilung Spaltenanteile(const std::vector<std::uint8_t>& buchstaben, int k, int j);

// ---- Columns (Vertauschung) ---------------------------------------------------

// The coded letters of a transposition, cut into k stretches (the columns as the
// cipher read them off: stretch 0 first) and set side by side in an order. With
// n letters the h = n / k rows are full, and the first n mod k places hold one
// letter more; so how long each stretch is depends on the place it stands in.
class Gitter {
public:
    // anordnung[g]: the stretch at place g, left to right; a permutation of 0..k-1.
    Gitter(std::size_t n, std::vector<int> anordnung);

    int Spalten() const { return static_cast<int>(anordnung_.size()); }
    std::size_t Zeilen() const;  // rows, the last one perhaps not full
    std::size_t Hoehe(int platz) const;
    const std::vector<int>& Anordnung() const { return anordnung_; }
    // The coded letter (its index among all letters) at a row and place; n where there is none.
    std::size_t Stelle(std::size_t zeile, int platz) const;
    // The order as "Decodieren" takes it: for each place the rank letter of its stretch.
    std::string Schluessel() const;

private:
    std::size_t n_;
    std::vector<int> anordnung_;
    std::vector<std::size_t> anfang_;  // of each stretch
};

// The order that a keyword gives (its letters, blanks skipped; equal letters from
// left to right, as the cipher reads them); empty with fewer than two letters or
// any other character.
std::vector<int> Anordnung_aus_Schluessel(const std::string& schluessel);

// How well each column fits the one right of it: the letter pairs of their
// first rows, scored by how often the language has each pair beside each other
// (across word ends too, as the cipher writes the letters on), in per cent:
// 100 as for neighbouring letters of running text, 0 as for letters side by side
// by chance. Index g: places g and g+1.
std::vector<double> Nachbarpassung(const std::vector<std::uint8_t>& alle, const Gitter& gitter, Sprache sprache,
                                   std::size_t zeilen);

// ---- Hints ------------------------------------------------------------------

// What Brechen found, made ready for the hints (on the worker: it scores the
// text once more to rank the letter pairs of a keyword by how sure they are).
struct Befund {
    Chiffre Verfahren = Chiffre::Unbekannt;
    bool Gebrochen = false;
    bool NichtCodiert = false;
    std::string Schluessel;
    Zuordnung Klar{};          // Schlüsselwort: the plain letter of each coded letter
    std::vector<int> Sicherheit;  // Schlüsselwort: the coded letters of the whole text, the surest first
    std::vector<int> Anordnung;   // Vertauschung: the order of the columns
};
Befund Befund_von(const Ergebnis& ergebnis, const Arbeitstext& text);

// One step towards the key. Art says what the page should do; Satz is the
// sentence shown, without the word "Tipp".
struct Tipp {
    enum class Art {
        Satz,              // nothing to do: only the sentence
        Verschiebung,      // A: the shift
        Zuordnung,         // coded letter A stands for plain letter B
        Schluessellaenge,  // A: the key length
        Spaltenbuchstabe,  // column A (0-based) has key letter B (0..25)
        Spaltenzahl,       // A: the number of columns
        Nachbarn,          // stretch B belongs right of stretch A
        Stimmt,            // the key is right: nothing left to do
    };
    Art art = Art::Satz;
    std::string Satz;
    int A = 0, B = 0;
};
Tipp Caesar_Tipp(const Befund& befund, int verschiebung);
Tipp Schluesselwort_Tipp(const Befund& befund, const Zuordnung& zuordnung);
// schluessel: the key letters, "?" where undecided; spalte: the chosen column.
Tipp Vigenere_Tipp(const Befund& befund, const std::string& schluessel, int spalte);
Tipp Vertauschung_Tipp(const Befund& befund, const std::vector<int>& anordnung);

} // namespace Analyse::VonHand
