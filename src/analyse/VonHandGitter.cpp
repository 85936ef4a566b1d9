// The columns of a transposition set side by side, and how well neighbours fit.
#include "VonHandIntern.h"

#include "Codealgo.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Analyse::VonHand {

// Turns the order round to find the place of each stretch, then adds up the heights in stretch
// order, since a stretch's start depends on where all earlier ones stand. anordnung must be a
// permutation of 0..k-1, as its values are used as indices. With n = 8 and the order {2,0,1} the
// places are 3, 3 and 2 high, so stretches 0, 1, 2 begin at 0, 3 and 5.
Gitter::Gitter(std::size_t n, std::vector<int> anordnung) : n_(n), anordnung_(std::move(anordnung))
{
    const std::size_t k = anordnung_.size();
    std::vector<int> platz(k);
    for (std::size_t g = 0; g < k; ++g)
        platz[static_cast<std::size_t>(anordnung_[g])] = static_cast<int>(g);
    anfang_.resize(k);
    std::size_t stelle = 0;
    for (std::size_t o = 0; o < k; ++o) {
        anfang_[o] = stelle;
        stelle += Hoehe(platz[o]);
    }
}

std::size_t Gitter::Zeilen() const
{
    const std::size_t k = anordnung_.size();
    // Rounded up, so a row that is not full counts too: 8 letters in 3 columns give 3 rows.
    return k ? (n_ + k - 1) / k : 0;
}

std::size_t Gitter::Hoehe(int platz) const
{
    const std::size_t k = anordnung_.size();
    // Needs at least one column. The constructor asks for heights only inside its loop, so an
    // empty order does not divide by zero there.
    return n_ / k + (static_cast<std::size_t>(platz) < n_ % k ? 1 : 0);
}

std::size_t Gitter::Stelle(std::size_t zeile, int platz) const
{
    return zeile < Hoehe(platz) ? anfang_[static_cast<std::size_t>(anordnung_[static_cast<std::size_t>(platz)])] + zeile
                                : n_;
}

// For 2 to 26 columns Anordnung_aus_Schluessel turns this back into the same order: {2,0,1} gives
// "CAB", and "CAB" gives {2,0,1}.
std::string Gitter::Schluessel() const
{
    std::string s;
    for (const int o : anordnung_)
        s += static_cast<char>('A' + o);
    return s;
}

std::vector<int> Anordnung_aus_Schluessel(const std::string& schluessel)
{
    std::string buchstaben;
    for (const char c : schluessel) {
        if (c == ' ')
            continue;
        if (!Codealgo::IstBuchstabe(c))
            return {};
        buchstaben += static_cast<char>('A' + Codealgo::Buchstabenwert(c));
    }
    if (buchstaben.size() < 2)
        return {};
    // The cipher reads the columns in the order of their letters, equal ones from left to right.
    std::vector<int> reihenfolge(buchstaben.size());
    std::iota(reihenfolge.begin(), reihenfolge.end(), 0);
    std::stable_sort(reihenfolge.begin(), reihenfolge.end(),
                     [&](int a, int b) { return buchstaben[static_cast<std::size_t>(a)] < buchstaben[static_cast<std::size_t>(b)]; });
    // reihenfolge lists the places in reading order; the grid needs the inverse, the stretch at
    // each place. "OTTO" is read at places 0, 3, 1, 2, which gives the order {0,2,3,1}.
    std::vector<int> anordnung(buchstaben.size());
    for (std::size_t o = 0; o < reihenfolge.size(); ++o)
        anordnung[static_cast<std::size_t>(reihenfolge[o])] = static_cast<int>(o);
    return anordnung;
}

namespace {

// The score of two letters side by side: how much more often the language puts
// them side by side than chance would (in bits), and what that averages to for
// neighbours of running text and for letters put together by chance.
struct Paarwertung {
    std::array<double, 26 * 26> wert{};
    double text = 0, zufall = 0;

    explicit Paarwertung(Sprache sprache)
    {
        const auto& folge = Intern::Zahlen(sprache).Folge;
        std::array<double, 26> links{}, rechts{};
        for (std::size_t a = 0; a < 26; ++a)
            for (std::size_t b = 0; b < 26; ++b) {
                links[a] += folge[a * 26 + b];
                rechts[b] += folge[a * 26 + b];
            }
        for (std::size_t a = 0; a < 26; ++a)
            for (std::size_t b = 0; b < 26; ++b) {
                // The lower bound keeps the logarithm finite for pairs that never come; where both
                // values are that small, the score is 0.
                const double zusammen = std::max(folge[a * 26 + b], 1e-12);
                const double getrennt = std::max(links[a] * rechts[b], 1e-12);
                wert[a * 26 + b] = std::log2(zusammen / getrennt);
                // Both are averages of the same scores, once weighted by real neighbours and once
                // by independent letters. They are the 100 and 0 marks of Nachbarpassung.
                text += folge[a * 26 + b] * wert[a * 26 + b];
                zufall += links[a] * rechts[b] * wert[a * 26 + b];
            }
    }
};

const Paarwertung& Wertung(Sprache sprache)
{
    if (sprache == Sprache::Deutsch) {
        static const Paarwertung deutsch(Sprache::Deutsch);
        return deutsch;
    }
    static const Paarwertung englisch(Sprache::Englisch);
    return englisch;
}

} // namespace

std::vector<double> Nachbarpassung(const std::vector<std::uint8_t>& alle, const Gitter& gitter, Sprache sprache,
                                   std::size_t zeilen)
{
    const Paarwertung& w = Wertung(sprache);
    std::vector<double> passung;
    for (int g = 0; g + 1 < gitter.Spalten(); ++g) {
        double summe = 0;
        std::size_t paare = 0;
        for (std::size_t z = 0; z < std::min(zeilen, gitter.Zeilen()); ++z) {
            const std::size_t a = gitter.Stelle(z, g), b = gitter.Stelle(z, g + 1);
            // Stelle gives n for a gap in the last row, which fails this test when the grid was
            // made for as many letters as alle holds.
            if (a >= alle.size() || b >= alle.size())
                continue;
            summe += w.wert[alle[a] * 26u + alle[b]];
            ++paare;
        }
        // A straight line through the two marks, so results below 0 or above 100 can occur. With
        // text = 0.5 and zufall = -0.7, a mean score of 0.2 gives 100 * 0.9 / 1.2 = 75. Columns
        // without a common row get 0.
        passung.push_back(paare ? 100 * (summe / static_cast<double>(paare) - w.zufall) / (w.text - w.zufall) : 0);
    }
    return passung;
}

} // namespace Analyse::VonHand
