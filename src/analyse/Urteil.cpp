#include "Urteil.h"

#include "Codealgo.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Analyse::Intern {

namespace {

// The margin over chance's best (bits): a floor, and a part that grows with the
// spread of chance's best, which grows as the root of the letters scored.
constexpr double MindestBits = 16;
constexpr double JeWurzelBuchstabe = 1.0;
// Caesar: the best shift must stand this many spreads of the others above the second.
// The gap between the best and the second of 26 shifts of letters that are no
// language exceeds 2.5 spreads about once in 600 texts, 3 spreads about once in
// 2,000 (the top gap of 26 normal draws is near exponential, its mean about 0.4
// spreads); a text below real text's usual range needs the wider gap.
constexpr double CaesarStreuungen = 2.5;
constexpr double CaesarStreuungenTief = 3;
// How many thresholds' worth of margin over chance, beyond the one needed, may
// stand in for part of the gap and of the depth below the range.
constexpr double CaesarUeberZufall = 1;
// A transposition is read with at least this many rows: with word gaps (which
// pin each column's letters between words) 6, without them 8. Below that, held-out
// prose gave orders that read in part as often as one in twenty breaks.
constexpr std::size_t MindestZeilenMitLuecken = 6;
constexpr std::size_t MindestZeilenOhneLuecken = 8;
// How far (bits a letter) below real text's usual range a plain text may score;
// further when its nearest rival is KlarerRivale bits or more behind.
constexpr double UnterDemBereich = 0.25;
constexpr double UnterDemBereichKlar = 0.6;
constexpr double KlarerRivale = 24;
constexpr double UnterDemBereichCaesar = 1.0;
// At least this share of a plain text's groups of four letters differ in real
// text; a word or a few letters over and over repeat their groups.
constexpr double VerschiedeneGruppen = 0.35;
// A cycle: at some distance, letters equal to the one that many places before at
// this share of places or more, and at least MindestGleiche of them (in real text
// a repeated word or name of a few letters reaches the share now and then in a
// short text, but not that many letters), looked for among the first ZyklusProbe letters.
constexpr double ZyklusAnteil = 0.6;
constexpr std::size_t MindestGleiche = 12;
constexpr std::size_t ZyklusProbe = 1000;
// Repeated letter groups are counted over this many letters of a plain text.
constexpr std::size_t WiederholungsProbe = 4000;

} // namespace

// Whether letters repeat themselves a fixed number of places later, at least
// once over, at most places: in running text two letters some places apart are
// the same about as often as two letters drawn at random from it (German 0.076),
// so that a share of ZyklusAnteil or more at some distance is a cycle (a word or
// a few letters over and over), whatever their letter groups score.
bool Zyklisch(const std::uint8_t* b, std::size_t n)
{
    n = std::min(n, ZyklusProbe);
    for (std::size_t p = 1; 2 * p <= n; ++p) {
        std::size_t gleich = 0;
        for (std::size_t i = 0; i + p < n; ++i)
            gleich += b[i] == b[i + p];
        if (gleich >= MindestGleiche && static_cast<double>(gleich) >= ZyklusAnteil * static_cast<double>(n - p))
            return true;
    }
    return false;
}

// Whether a plain text repeats its groups of four letters as no real text does
// (counted over its first few thousand letters), or runs in a cycle.
bool Wiederholt(std::string_view klar)
{
    std::vector<std::uint8_t> buchstaben;
    std::vector<std::uint32_t> gruppen;
    std::uint32_t gruppe = 0;
    for (const char c : klar) {
        if (!Codealgo::IstBuchstabe(c))
            continue;
        buchstaben.push_back(static_cast<std::uint8_t>(Codealgo::Buchstabenwert(c)));
        gruppe = (gruppe * 26 + static_cast<std::uint32_t>(Codealgo::Buchstabenwert(c))) % (26 * 26 * 26 * 26);
        if (buchstaben.size() >= 4)
            gruppen.push_back(gruppe);
        if (buchstaben.size() == WiederholungsProbe)
            break;
    }
    if (gruppen.size() >= 16) {
        std::vector<std::uint32_t> sortiert = gruppen;
        std::sort(sortiert.begin(), sortiert.end());
        const auto verschieden = static_cast<double>(std::unique(sortiert.begin(), sortiert.end()) - sortiert.begin());
        if (verschieden < VerschiedeneGruppen * static_cast<double>(sortiert.size()))
            return true;
    }
    return Zyklisch(buchstaben.data(), buchstaben.size());
}

// How many bits more likely as language than the best that chance reaches a
// plain text must be to be called broken: chance's best varies from one mixing
// of the letters to the next, by more the more letters there are.
double Schwelle(std::size_t m)
{
    return MindestBits + JeWurzelBuchstabe * std::sqrt(static_cast<double>(m));
}

// Whether an attempt reads as language: far above what chance reaches on the same
// letters, and within what real text of its length reaches, of every kind the
// tables were counted from, at both ends: below it no text reads; above it (one
// letter over and over, two alternating, a short cycle) a text fits the
// language's letter groups better than any real text does.
bool Sprachlich(const Versuch& v)
{
    if (v.wertung > v.bereich.hoch)
        return false;
    const bool tief = v.wertung < v.bereich.tief;
    if (v.verfahren == Chiffre::Caesar) {
        // Caesar's 25 other shifts are what chance reaches with its keys on this
        // very text, whatever letter groups the text has of its own. A shift is
        // right or wrong for every letter at once: a text of an odd kind that
        // scores below real text's usual range is read when it stands further
        // clear of the other shifts.
        // Far below the range the shifts' scores no longer spread evenly: a few
        // letter groups that no language has decide, and random letters can stand
        // clear of their other shifts too. A bit a letter below is allowed, and
        // half a bit more for each spread that the gap goes beyond the one needed.
        // The margin over chance on the same letters mixed is evidence of its own:
        // up to one threshold's worth of it beyond the one needed stands, in the
        // same measure, for half a spread of the gap and half a bit of depth (a
        // short text with a name or a foreign word in it: its shift stands 2.6
        // spreads clear, or lies 1.2 bits a letter below, with two and a half
        // thresholds over chance; random letters, however far they stand over
        // chance, lie 2.5 bits a letter below or more).
        const double spreads = v.streuungBits > 0 ? v.rivaleBits / v.streuungBits : 0;
        const double ueber = std::clamp(v.Vorsprung() / Schwelle(v.laenge) - 1, 0.0, CaesarUeberZufall);
        const double unter =
            UnterDemBereichCaesar + 0.5 * std::max(std::max(0.0, spreads - CaesarStreuungenTief), ueber);
        if (v.wertung < v.bereich.tief - unter)
            return false;
        const double abstand =
            std::max(MindestBits, ((tief ? CaesarStreuungenTief : CaesarStreuungen) - 0.5 * ueber) * v.streuungBits);
        return v.rivaleBits >= abstand && v.Vorsprung() >= Schwelle(v.laenge);
    }
    // Each column of a Vigenère key keeps the shares of its plain letters: columns
    // more uniform than any language's letters (one letter over and over) are none.
    if (v.verfahren == Chiffre::Vigenere && v.periodenIndex > HoechsterIndex)
        return false;
    // Below the usual range (a text of an odd kind) only a little, and with three
    // times the margin over chance: far below it, a key is partly wrong. A Vigenère
    // key whose every letter stands far clear of the other 25 at its place, or an
    // alphabet whose every swap of two plain letters reads far worse, is wrong in
    // none of them, so it may lie further below.
    const bool klar = (v.verfahren == Chiffre::Vigenere || v.verfahren == Chiffre::Schluesselwort) &&
                      v.rivaleBits >= KlarerRivale;
    const double unter = klar ? UnterDemBereichKlar : UnterDemBereich;
    if (tief && (v.wertung < v.bereich.tief - unter || v.Vorsprung() < 3 * Schwelle(v.laenge)))
        return false;
    return v.Vorsprung() >= Schwelle(v.laenge);
}

// Whether no other key a step away reads about as well, and a transposition's
// columns are long enough to tell orders apart: a column of a few letters fits
// beside many others, and orders that read in part then read as well as the true one.
bool Eindeutig(const Versuch& v, std::size_t buchstaben, Form form)
{
    if (v.verfahren == Chiffre::Vertauschung && v.spalten > 0 &&
        buchstaben / static_cast<std::size_t>(v.spalten) <
            (form == Form::Woerter ? MindestZeilenMitLuecken : MindestZeilenOhneLuecken))
        return false;
    return v.rivaleBits >= MindestRivale && v.schnittBits >= MindestSchnitt;
}

} // namespace Analyse::Intern
