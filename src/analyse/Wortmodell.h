// How often the words of a language occur (data/analyse/*-wortschatz.tab, made
// by scripts/make-language-tables from the same text as the quadgram tables),
// and the score of a substitution's plain text that uses them.
//
// Where a text's gaps mark words, a word one letter away from a word of the
// language ("GLIENTS" for "CLIENTS") reads nearly as well as the word itself
// under the quadgram costs alone. Scored word by word, the cost of a whole word
// (its letters and the boundary after it) is mixed with its cost as a word:
// -log2(lam * P(word) + (1 - lam) * P(letters)). A word the language has then
// wins clearly, and an unknown word (a name, a rare word) keeps nearly its
// letters' cost. The last word of the sample, which no boundary closes, keeps
// its letters' cost.
#pragma once

#include "Sprachmodell.h"
#include "Vorlage.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Analyse::Intern {

class Wortmodell {
public:
    // Decoded on the first call for that language and spelling; safe from any thread.
    static const Wortmodell& Von(Sprache sprache, Schreibung schreibung);

    // A word is looked up by a number made from its letters (0..25), one after the other.
    static constexpr std::uint64_t Leer = 0;
    static std::uint64_t Weiter(std::uint64_t schluessel, std::uint8_t buchstabe)
    {
        return schluessel * 27 + buchstabe + 1u;
    }

    // A closed word's cost (1/8 bit): the cost of its letters and the boundary
    // after it under the quadgram costs, mixed with its cost as a word.
    std::uint32_t Gemischt(std::uint64_t schluessel, std::uint32_t buchstaben) const
    {
        const std::uint32_t a = buchstaben + nurBuchstaben_;
        const int wort = Kosten(schluessel);
        if (wort < 0)
            return a;
        const std::uint32_t b = static_cast<std::uint32_t>(wort) + alsWort_;
        const std::uint32_t d = a > b ? a - b : b - a;
        return std::min(a, b) - (d < korrektur_.size() ? korrektur_[d] : 0u);
    }

    // The range of the mixed score of real text of n letters.
    Bereich BereichFuer(std::size_t n) const;

private:
    Wortmodell(const unsigned char* gepackt, std::size_t groesse);

    // Its cost as a word of the vocabulary, or -1 for none.
    int Kosten(std::uint64_t schluessel) const
    {
        for (std::size_t i = Platz(schluessel);; i = (i + 1) & maske_) {
            if (schluessel_[i] == schluessel)
                return kosten_[i];
            if (schluessel_[i] == Leer)
                return -1;
        }
    }
    std::size_t Platz(std::uint64_t schluessel) const
    {
        return static_cast<std::size_t>((schluessel * 0x9E3779B97F4A7C15ull) >> verschiebung_);
    }

    std::uint32_t alsWort_ = 0, nurBuchstaben_ = 0;
    std::vector<std::uint8_t> korrektur_;
    std::vector<Bereich> bereiche_;
    std::vector<std::uint32_t> laengen_;
    // An open-addressed table of the words' numbers and costs.
    std::vector<std::uint64_t> schluessel_;
    std::vector<std::uint8_t> kosten_;
    std::size_t maske_ = 0;
    int verschiebung_ = 64;
};

// The cost (1/8 bit) of a substitution's plain text on the sample: the
// Bewerter's quadgram costs, and, where the sample's gaps mark words, each
// closed word mixed with its cost as a word of the language.
class Textbewerter {
public:
    Textbewerter(const Vorlage& vorlage, const Bewerter& bewerter);

    std::uint32_t Kosten(const std::uint8_t* klar) const;
    std::size_t Laenge() const { return bewerter_.Laenge(); }
    const Bewerter& Quadgramme() const { return bewerter_; }
    // Null where the gaps say nothing about words.
    const Wortmodell* Woerter() const { return woerter_; }
    // The end of each run of letters scored (as Vorlage::LaufEnde, up to Laenge()).
    const std::vector<std::uint32_t>& LaufEnde() const { return laufEnde_; }
    // The range of real text of the sample's length under this score.
    Bereich Bereich_() const;

private:
    const Bewerter& bewerter_;
    const Wortmodell* woerter_ = nullptr;
    std::vector<std::uint32_t> laufEnde_;
};

} // namespace Analyse::Intern
