// The coded text as the analysis sees it: its letters, where its words begin,
// and the cost of a plain-text candidate under a language.
#pragma once

#include "Codealgo.h"
#include "Sprachmodell.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace Analyse::Intern {

// The text up to its first Ctrl-Z, where the ciphers' source ends.
using Codealgo::BisCtrlZ;

class Vorlage {
public:
    // The first probe letters are the sample that candidates are scored on.
    // zwischendurch, if set, is called now and then while a long text is read.
    Vorlage(std::string_view codetext, std::size_t probe, const std::function<void()>& zwischendurch = {});

    std::string_view Text() const { return text_; }
    std::size_t Anzahl() const { return buchstaben_.size(); }
    // How often each letter occurs in the whole text; kept when the letters go.
    const std::array<std::uint32_t, 26>& Anzahlen() const { return anzahlen_; }
    // All letters, 0..25 (A..Z).
    const std::uint8_t* Buchstaben() const { return buchstaben_.data(); }
    std::size_t Probe() const { return laeufe_.empty() ? 0 : laeufe_.back(); }
    // The runs of letters of the sample between word boundaries, as they are
    // scored: the end of each (one past its last letter); a boundary comes before
    // every run but the first. One run when the gaps say nothing.
    const std::vector<std::uint32_t>& LaufEnde() const { return laeufe_; }
    // A number that the text's letters and their places decide: seeds the searches.
    std::uint64_t Saat() const { return saat_; }

    // How the text is written: whether its gaps mark words (not when all its runs
    // of letters but the last are equally long, as in five-letter groups, or run
    // on far longer than words do), and whether it holds umlauts or other letters
    // beyond A-Z (otherwise a German writer wrote them out: ae, oe, ue, ss).
    Form Form_() const { return form_; }
    Schreibung Schreibung_() const { return schreibung_; }

    // The first letters of the text (at most hoechstens) in an order mixed by
    // saat, in the same runs: what a search reaches on them is what chance gives.
    // With spalten > 1 each letter changes places only with those in its column
    // when the letters are dealt into that many columns: each column keeps its
    // letters, as a Vigenère key's column does.
    Vorlage Gemischt(std::size_t hoechstens, std::uint64_t saat, std::size_t spalten = 1) const;

    // Lets the letters go, before the whole text is decoded.
    void Freigeben() { std::vector<std::uint8_t>().swap(buchstaben_); }

private:
    Vorlage() = default;
    void FormBestimmen();

    std::string_view text_;
    std::vector<std::uint8_t> buchstaben_;
    std::array<std::uint32_t, 26> anzahlen_{};
    std::vector<std::uint32_t> laufEnde_;  // the runs as the text has them
    std::vector<std::uint32_t> laeufe_;    // as they are scored
    std::uint64_t saat_ = 0;
    Form form_ = Form::Woerter;
    Schreibung schreibung_ = Schreibung::Umschrieben;
};

// The cost (1/8 bit) of the first m letters of a plain text klar (0..25) laid out
// in the sample's runs, under a language's quadgram costs.
class Bewerter {
public:
    Bewerter(const Vorlage& vorlage, const Sprachmodell& modell, std::size_t m);

    std::size_t Laenge() const { return m_; }
    const Sprachmodell& Modell() const { return modell_; }

    std::uint32_t Kosten(const std::uint8_t* klar) const
    {
        const std::uint8_t* q = quad_;
        std::uint32_t kontext = StartKontext;
        std::uint32_t summe = 0;
        std::size_t i = 0;
        for (std::size_t r = 0; r < laufEnde_.size(); ++r) {
            if (r > 0) {
                summe += q[kontext * Symbole + Grenze];
                kontext = (kontext % (Symbole * Symbole)) * Symbole + Grenze;
            }
            for (const std::size_t ende = laufEnde_[r]; i < ende; ++i) {
                summe += q[kontext * Symbole + klar[i]];
                kontext = (kontext % (Symbole * Symbole)) * Symbole + klar[i];
            }
        }
        return summe;
    }

    double Wertung(std::uint32_t kosten) const { return Intern::Wertung(kosten, m_); }

private:
    const Sprachmodell& modell_;
    const std::uint8_t* quad_;
    std::vector<std::uint32_t> laufEnde_;
    std::size_t m_;
};

// A small, fast random source for the searches, seeded from the text.
class Zufall {
public:
    explicit Zufall(std::uint64_t saat) : zustand_(saat ^ 0x9E3779B97F4A7C15ull) {}

    std::uint64_t Naechste()
    {
        std::uint64_t z = (zustand_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1
    std::uint32_t Unter(std::uint32_t n) { return static_cast<std::uint32_t>((Naechste() >> 32) * n >> 32); }

private:
    std::uint64_t zustand_;
};

} // namespace Analyse::Intern
