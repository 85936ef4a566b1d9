// The letter model that "Zwei Texte, ein Block" reads two texts with: the
// probability of each symbol (a letter A-Z, or a word gap: Grenze, as in
// Sprachmodell.h) after the six symbols before it, for German (umlauts skipped,
// as the ciphers skip them) and English, with word gaps.
//
// It is counted by scripts/make-language-tables from the same texts as the
// quadgram tables (data/analyse/*-gruppen.tab): the groups of up to seven symbols
// seen, with interpolated Kneser-Ney estimates, the rare long groups left out. A
// symbol not kept after a context gets what that context leaves over, spread as
// the next shorter context spreads it. Those shares are worked out here from the
// stored costs, so that the 27 symbols after every context sum to 1: the pair
// search's odds against two pads hold only for a model that does.
//
// Unpacked on the first call for a language, kept for the program's life; safe
// from any thread.
#pragma once

#include "Analyse.h"
#include "Sprachmodell.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Analyse::Intern {

class Gruppenmodell {
public:
    static constexpr int Ordnung = 7;                  // a symbol and the six before it
    static constexpr int Kontextlaenge = Ordnung - 1;  // symbols a prediction looks back

    static const Gruppenmodell& Von(Sprache sprache);

    // The probabilities of the 27 symbols after kontext (Kontextlaenge symbols,
    // the oldest first; before the text's start stand word gaps). Gives either
    // the model's own table or puffer (27 floats), filled.
    const float* Verteilung(const std::uint8_t* kontext, float* puffer) const;
    // One of those probabilities.
    float Wahrscheinlichkeit(const std::uint8_t* kontext, int symbol) const;
    // Asks the memory for what a later call with this context reads (a search asks
    // about many contexts at once: their reads then overlap).
    void Vormerken(const std::uint8_t* kontext) const;

private:
    Gruppenmodell(const unsigned char* gepackt, std::size_t groesse);

    // The contexts of 0 .. Dicht symbols are held as full tables.
    static constexpr int Dicht = 3;
    static constexpr int Ebenen = Kontextlaenge - Dicht;  // the longer ones, in hash tables

    // A longer context after which groups were kept.
    struct Eintrag {
        std::uint32_t schluessel = Leer;  // its symbols, base 27, the oldest highest
        std::uint32_t anfang = 0;         // its followers in folger_
        std::uint32_t anzahl = 0;
        float rest = 1;                   // the factor on the shorter context's shares for the other symbols
    };
    struct Folger {
        std::uint8_t symbol;
        float p;
    };
    static constexpr std::uint32_t Leer = 0xFFFFFFFFu;

    static const Eintrag* Finden(const std::vector<Eintrag>& tafel, std::uint32_t schluessel);
    static void Einfuegen(std::vector<Eintrag>& tafel, const Eintrag& e);
    // The entries of the longer contexts that end kontext (laenge symbols), shortest
    // first, up to the first not kept; gives how many.
    int Kette(const std::uint8_t* kontext, int laenge, const Eintrag** kette) const;
    const float* Verteilung(const std::uint8_t* kontext, int laenge, float* puffer) const;

    std::vector<float> dicht_[Dicht + 1];
    std::vector<Eintrag> tafel_[Ebenen];  // contexts of Dicht+1 .. Kontextlaenge symbols
    std::vector<Folger> folger_;
};

} // namespace Analyse::Intern
