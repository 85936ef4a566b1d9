// The attacks on each cipher, and what they share: progress and cancelling,
// and the answer of one attempt.
#pragma once

#include "Analyse.h"
#include "Vorlage.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace Analyse::Intern {

// From this many letters on, a sample overfits so little that a score within
// real text's range ends a search.
inline constexpr std::size_t LangeProbe = 1000;

// Thrown out of an attack once cancelling was asked for.
struct Abbruch {};

// Progress over the stages of one break, and the test for cancelling. Each stage
// gets a share of the whole; within it, Stand(x) says how far it is (0 to 1).
class Ablauf {
public:
    explicit Ablauf(const Steuerung& steuerung) : steuerung_(steuerung) {}

    // Cheap: called between small steps of every search.
    void Pruefen() const
    {
        if (steuerung_.Abbrechen && steuerung_.Abbrechen->load(std::memory_order_relaxed))
            throw Abbruch{};
    }

    void Stufe(double anteil)
    {
        beginn_ = std::min(1.0, beginn_ + anteil_);
        anteil_ = anteil;
        von_ = 0;
        bis_ = 1;
        Melden(beginn_);
    }
    // The last stage: the rest up to 1, with the shares of any stages skipped.
    void Schlussstufe() { Stufe(std::max(0.0, 1 - std::min(1.0, beginn_ + anteil_))); }
    // Within the stage, Stand(x) covers only von..bis of it from now on: a search
    // run again (on mixed letters) reports on a part of its own.
    void Teil(double von, double bis)
    {
        von_ = von;
        bis_ = bis;
    }
    void Stand(double x) { Melden(beginn_ + anteil_ * (von_ + (bis_ - von_) * std::min(1.0, x))); }

private:
    void Melden(double wert)
    {
        Pruefen();
        wert = std::min(1.0, wert);
        if (steuerung_.Fortschritt && wert >= gemeldet_ + Schritt) {
            gemeldet_ = wert;
            steuerung_.Fortschritt(wert);
        }
    }

    // Reports come one permille apart (as a progress bar shows them): often enough
    // that even a stage with a small share of the whole moves the bar while it runs.
    static constexpr double Schritt = 0.001;

    const Steuerung& steuerung_;
    double beginn_ = 0, anteil_ = 0, gemeldet_ = 0;
    double von_ = 0, bis_ = 1;
};

// The best answer of one attack under one language.
struct Versuch {
    Chiffre verfahren = Chiffre::Unbekannt;
    Sprache sprache = Sprache::Deutsch;
    std::string schluessel;
    std::uint32_t kosten = std::numeric_limits<std::uint32_t>::max();
    double wertung = -100;  // per-letter score of the sample's plain text
    Bereich bereich;        // the language's range for that many letters
    std::size_t laenge = 0; // letters of the sample scored
    int periode = 0;
    double periodenIndex = 0;
    double chiQuadrat = 0;
    int spalten = 0;
    // How many bits the nearest rival reads worse: the best other shift (Caesar),
    // the key with one letter or one pair of letters changed, the order with one
    // column moved. Where it is small, a rare letter or a short column fits either way.
    double rivaleBits = 1e9;
    // Vertauschung: how many bits the nearest other cut of the same letters reads
    // worse under the words (see Spaltenfolge::schnitt).
    double schnittBits = 1e9;
    // Caesar: the spread (standard deviation, bits) of the scores of the other shifts.
    double streuungBits = 0;
    // What the same search reaches on the same letters mixed: the best that chance
    // gives for this cipher, its keys and this length (per letter; 0: not measured).
    double zufallsWertung = 0;

    double Lage() const { return Intern::Lage(wertung, bereich); }
    // How many bits more likely as language the plain text is than what chance reaches.
    double Vorsprung() const { return (wertung - zufallsWertung) * static_cast<double>(laenge); }
};

inline bool Besser(const Versuch& a, const Versuch& b)
{
    return a.Lage() > b.Lage();
}

// The counts of the letters b[von], b[von + schritt], ... below b[n] (each 0..25).
std::array<std::uint32_t, 26> Zaehlen(const std::uint8_t* b, std::size_t n, std::size_t von = 0,
                                      std::size_t schritt = 1);

// The index of coincidence of letter counts: the chance that two letters drawn
// from them are equal; 0 with fewer than two letters.
double Index(const std::array<std::uint32_t, 26>& anzahl);

// The chi-square of letter counts against a language's shares.
double ChiQuadrat(const std::array<std::uint32_t, 26>& anzahl, const Verteilung& anteile);

// Caesar: the best of the 26 shifts.
Versuch CaesarBrechen(const Vorlage& vorlage, const Bewerter& bewerter, Ablauf& ablauf);

// Vigenère: the best key for periods from 2 to hoechstens (only nurPeriode if
// set), the periods whose columns look most like running text first (the shortest
// of those alike); gives the first answer that reads clearly as the language, or
// else the one whose score, with a price for each key letter, is best.
Versuch VigenereBrechen(const Vorlage& vorlage, const Bewerter& bewerter, int hoechstens, Ablauf& ablauf,
                        int nurPeriode = 0);

// The mean index of coincidence of the columns of letters dealt into k columns.
double Spaltenindex(const std::uint8_t* buchstaben, std::size_t n, int k);

// Keyword substitution: the decoding alphabet found (cipher letter -> plain
// letter, for the letters of the sample) and its score; none (kosten at its
// maximum) where the sample's letters run in a cycle.
struct Zuordnung {
    std::array<std::uint8_t, 26> klar{};  // plain letter of each cipher letter
    std::uint32_t kosten = std::numeric_limits<std::uint32_t>::max();
};
Zuordnung SubstitutionBrechen(const Vorlage& vorlage, const Bewerter& bewerter, Ablauf& ablauf);

// Vertauschung: the column order found for 2 to hoechstens columns (only
// nurSpalten if set).
struct Spaltenfolge {
    std::vector<std::uint8_t> rang;  // for each column of the grid, its place in the reading order
    std::uint32_t kosten = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t rivale = std::numeric_limits<std::uint32_t>::max();  // the nearest other order's cost
    // Over the best cut's, the cost under the words of the nearest other cut: an
    // order that reads the same letters begun a few places earlier or later.
    std::uint32_t schnitt = std::numeric_limits<std::uint32_t>::max();
};
Spaltenfolge TranspositionBrechen(const Vorlage& vorlage, const Bewerter& bewerter, int hoechstens,
                                  Ablauf& ablauf, int nurSpalten = 0);
// The first m letters of the plain text that a column order gives.
std::vector<std::uint8_t> Zeilenweise(const Vorlage& vorlage, const std::vector<std::uint8_t>& rang, std::size_t m);

} // namespace Analyse::Intern
