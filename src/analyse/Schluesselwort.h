// The keyword of a substitution: the shortest keyword that builds an alphabet,
// and the score of an alphabet with a price for its keyword's length.
#pragma once

#include "Vorlage.h"
#include "Wortmodell.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Analyse::Intern {

class Ablauf;

// The shortest keyword whose alphabet puts each cipher letter that occurs at the
// plain letter it stands for (klar[c], for the c with kommt[c]).
std::string KuerzestesSchluesselwort(const std::array<std::uint8_t, 26>& klar, const std::array<bool, 26>& kommt);

// The decoding alphabet (cipher letter -> plain letter) of a keyword.
std::array<std::uint8_t, 26> Entschluesselungsalphabet(const std::string& schluesselwort);

// The score of a keyword substitution on the sample, with a price for its
// shortest keyword: a keyword's alphabet runs on in order after the keyword's
// letters, so a few rare letters put in the wrong place make that keyword long,
// where the true one is short. People take words and phrases for keywords: the
// price is that of the keyword as random letters (5 bits each) or as a word of
// the language (its letters under the language's letter groups, between word
// gaps, with the repeated letters that the shortest keyword leaves out put back
// where they read best), the two mixed half and half, so that of two alphabets
// that read the text about as well the one whose keyword reads as language wins.
class Schluesselwertung {
public:
    static constexpr std::uint32_t JeBuchstabe = 40; // 5 bits

    Schluesselwertung(const Vorlage& vorlage, const Textbewerter& bewerter, const std::array<bool, 26>& kommt);

    std::uint32_t Kosten(const std::array<std::uint8_t, 26>& zuordnung, const std::string& wort);
    std::uint32_t Kosten(const std::array<std::uint8_t, 26>& zuordnung);
    // The price of a keyword (1/8 bit).
    std::uint32_t Preis(const std::string& wort) const;

    // Lets go of the places of one or two letters at a time where that gives a
    // keyword so much shorter that it outweighs what the text loses in score.
    std::string Verkuerzen(std::array<std::uint8_t, 26>& zuordnung, Ablauf& ablauf);

    // Verkuerzen, then swaps of two plain letters that lower the score with its
    // price, as long as either helps: the answer is then ahead of every rival.
    std::string Verbessern(std::array<std::uint8_t, 26>& zuordnung, Ablauf& ablauf);

    // How far the answer lies ahead of its nearest rival, the same with the plain
    // letters of two cipher letters swapped (at least one of them in the text).
    // With istWort, where the answer's keyword is a word of the language's list:
    // a rival within nah whose alphabet no word builds (istWort false) lies
    // WortVorsprung further back, as people take words for keywords.
    std::uint32_t Vorsprung(const std::array<std::uint8_t, 26>& zuordnung, Ablauf& ablauf,
                            const std::function<bool(const std::array<std::uint8_t, 26>&)>& istWort = {},
                            std::uint32_t nah = 0);
    static constexpr std::uint32_t WortVorsprung = 80; // 10 bits

private:
    const Vorlage& vorlage_;
    const Textbewerter& bewerter_;
    std::array<bool, 26> kommt_;
    std::vector<std::uint8_t> klar_;
    const std::uint8_t* quad_; // the language's letter groups with word gaps
};

} // namespace Analyse::Intern
