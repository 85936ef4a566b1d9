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

    // The entry of the letters so far: Keins where no word of the vocabulary
    // starts so; else AlsWort and AlsAnfang read it.
    static constexpr int Keins = -1;
    int Nachschlagen(std::uint64_t schluessel) const
    {
        for (std::size_t i = Platz(schluessel);; i = (i + 1) & maske_) {
            if (schluessel_[i] == schluessel)
                return eintrag_[i];
            if (schluessel_[i] == Leer)
                return Keins;
        }
    }
    // The cost (1/8 bit) of the letters as a word, or -1 if they are none.
    static int AlsWort(int eintrag) { return eintrag < 0 || (eintrag & 0xFF) == KeinWort ? -1 : eintrag & 0xFF; }
    // The cost of all words that start with the letters, or -1 if none does.
    static int AlsAnfang(int eintrag) { return eintrag < 0 ? -1 : eintrag >> 8; }

    // A word's cost (1/8 bit): the cost of its letters under the quadgram costs
    // (and of the boundary after it, if one closes it) mixed with its cost as a
    // word (or as the start of one, if none closes it), -1 for none.
    std::uint32_t Mischen(int wort, std::uint32_t buchstaben) const
    {
        const std::uint32_t a = buchstaben + nurBuchstaben_;
        if (wort < 0)
            return a;
        const std::uint32_t b = static_cast<std::uint32_t>(wort) + alsWort_;
        const std::uint32_t d = a > b ? a - b : b - a;
        return std::min(a, b) - (d < korrektur_.size() ? korrektur_[d] : 0u);
    }
    // The cost of a closed word, and of the word that ends the sample.
    std::uint32_t Geschlossen(std::uint64_t schluessel, std::uint32_t buchstaben) const
    {
        return Mischen(AlsWort(Nachschlagen(schluessel)), buchstaben);
    }
    std::uint32_t Offen(std::uint64_t schluessel, std::uint32_t buchstaben) const
    {
        return Mischen(AlsAnfang(Nachschlagen(schluessel)), buchstaben);
    }

    // The range of the mixed score of real text of n letters.
    Bereich BereichFuer(std::size_t n) const;
    // The same for letters alone split into words, up to ZerlegtBis() letters.
    Bereich ZerlegtFuer(std::size_t n) const;
    std::size_t ZerlegtBis() const { return zerlegtBis_; }

    // The longest word looked up.
    static constexpr std::size_t LaengstesWort = 24;

private:
    Wortmodell(const unsigned char* gepackt, std::size_t groesse);

    static constexpr int KeinWort = 0xFF;
    std::size_t Platz(std::uint64_t schluessel) const
    {
        return static_cast<std::size_t>((schluessel * 0x9E3779B97F4A7C15ull) >> verschiebung_);
    }

    struct Stuetzstellen {
        std::vector<std::uint32_t> laengen;
        std::vector<Bereich> bereiche;
        Bereich Fuer(std::size_t n) const;
    };

    std::uint32_t alsWort_ = 0, nurBuchstaben_ = 0;
    std::vector<std::uint8_t> korrektur_;
    Stuetzstellen woerter_, zerlegt_;
    std::size_t zerlegtBis_ = 0;
    // An open-addressed table of the numbers of the words and of their starts,
    // each with its cost as a word (KeinWort for a start only) and, above it,
    // as a start.
    std::vector<std::uint64_t> schluessel_;
    std::vector<std::uint16_t> eintrag_;
    std::size_t maske_ = 0;
    int verschiebung_ = 64;
};

// The cost (1/8 bit) of a substitution's plain text on the sample: the
// Bewerter's quadgram costs, and, where the sample's gaps mark words, each
// closed word mixed with its cost as a word of the language. Letters alone (a
// sample of at most Wortmodell::ZerlegtBis() letters) are split into the words
// that fit them best, each scored so, under the quadgram costs of text with gaps.
class Textbewerter {
public:
    enum class Art { Quadgramme, Woerter, Zerlegt };

    Textbewerter(const Vorlage& vorlage, const Bewerter& bewerter);

    std::uint32_t Kosten(const std::uint8_t* klar) const;
    std::size_t Laenge() const { return bewerter_.Laenge(); }
    Art Art_() const { return art_; }
    const Bewerter& Quadgramme() const { return bewerter_; }
    // Null where words do not count.
    const Wortmodell* Woerter() const { return woerter_; }
    // The end of each run of letters scored (as Vorlage::LaufEnde, up to Laenge()).
    const std::vector<std::uint32_t>& LaufEnde() const { return laufEnde_; }
    // The range of real text of the sample's length under this score.
    Bereich Bereich_() const;

private:
    std::uint32_t Zerlegen(const std::uint8_t* klar) const;

    const Bewerter& bewerter_;
    Art art_ = Art::Quadgramme;
    const Wortmodell* woerter_ = nullptr;
    const std::uint8_t* quadMitGrenzen_ = nullptr; // for splitting letters alone
    std::vector<std::uint32_t> laufEnde_;
    // Working space of Zerlegen (a Textbewerter serves one search at a time).
    mutable std::vector<std::uint32_t> innen_, ende_, beste_;
};

} // namespace Analyse::Intern
