// The words that "Zwei Texte, ein Block" knows: how much likelier a whole word
// of the language is than its letters make it. The letter groups (Gruppenmodell.h)
// read a rare long word poorly, and that is where two texts go wrong together (a
// wrong letter in one is a wrong letter in the other); a known word, ending where
// the text has a word gap, is evidence the groups lack.
//
// Made by scripts/make-language-tables (data/analyse/*-paarwoerter.tab): each word
// of the texts the letter groups are counted from, as the ciphers see it (A-Z,
// umlauts skipped), with how often it came, and the words of Debian's word lists
// in the same form. Unpacked on the first call for a language, kept for the
// program's life; safe from any thread.
//
// The factor is for the search only: it weighs histories against each other and
// is no probability, so the pair search's odds against two pads do not use it.
#pragma once

#include "Analyse.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Analyse::Intern {

class Paarwoerter {
public:
    static const Paarwoerter& Von(Sprache sprache);

    // A word as its letters' hash: Anfang, then Weiter for each letter (0..25).
    static constexpr std::uint64_t Anfang = 0xCBF29CE484222325u;
    static constexpr std::uint64_t Weiter(std::uint64_t wort, int buchstabe)
    {
        return (wort ^ static_cast<std::uint64_t>(buchstabe + 1)) * 0x100000001B3u;
    }

    // How much likelier the word, ended by a gap, is as a known word or as letters
    // than as buchstaben, the letter groups' probability of it, alone: 1 + its
    // share of running text over buchstaben (1 for a word not known).
    double Faktor(std::uint64_t wort, double buchstaben) const;

    // The same from the table's bytes (for tests): words of A-Z with their counts.
    Paarwoerter(const unsigned char* gepackt, std::size_t groesse);

private:
    struct Eintrag {
        std::uint64_t wort = 0;
        float anteil = 0;  // the word's share of the words of running text; 0: an empty place
    };
    std::vector<Eintrag> tafel_;
};

} // namespace Analyse::Intern
