// The letter pairs and triples of German and English running text. The language
// tables hold the cost of each symbol (a letter, or a word end) after the three
// before it; letting that chain of symbols run until it settles gives how often
// each three symbols come one after another, and from that every shorter group.
// So the pairs and triples come from the same statistics as the breaking does.
#include "VonHandIntern.h"

#include "Sprachmodell.h"

#include <cmath>
#include <numeric>

namespace Analyse::VonHand::Intern {

namespace {

using Analyse::Intern::Kontexte;
using Analyse::Intern::Symbole;

constexpr std::size_t S = Symbole;

// The chance of each symbol after each context, from its cost in 1/8 bit.
std::vector<double> Uebergaenge(const std::uint8_t* quad)
{
    std::array<double, 256> chance{};
    for (int kosten = 0; kosten < 256; ++kosten)
        chance[kosten] = std::exp2(-kosten / 8.0);
    std::vector<double> p(Kontexte * S);
    for (std::size_t k = 0; k < Kontexte; ++k) {
        double summe = 0;
        for (std::size_t d = 0; d < S; ++d)
            summe += p[k * S + d] = chance[quad[k * S + d]];
        for (std::size_t d = 0; d < S; ++d)
            p[k * S + d] /= summe;
    }
    return p;
}

// How often each context comes in a long run of the chain.
std::vector<double> Dauerzustand(const std::vector<double>& p)
{
    std::vector<double> pi(Kontexte, 1.0 / Kontexte), neu(Kontexte);
    for (int runde = 0; runde < 500; ++runde) {
        std::fill(neu.begin(), neu.end(), 0.0);
        for (std::size_t k = 0; k < Kontexte; ++k) {
            const double w = pi[k];
            const std::size_t weiter = (k % (S * S)) * S;
            for (std::size_t d = 0; d < S; ++d)
                neu[weiter + d] += w * p[k * S + d];
        }
        double abstand = 0;
        for (std::size_t k = 0; k < Kontexte; ++k)
            abstand += std::abs(neu[k] - pi[k]);
        pi.swap(neu);
        if (abstand < 1e-8)  // shares to far more places than anyone reads
            break;
    }
    return pi;
}

template <typename Feld>
void Normieren(Feld& f)
{
    const double summe = std::accumulate(f.begin(), f.end(), 0.0);
    if (summe > 0)
        for (double& x : f)
            x /= summe;
}

Sprachzahlen Ableiten(Sprache sprache)
{
    const std::vector<double> p = Uebergaenge(Analyse::Intern::Sprachmodell::Von(sprache).Quad());
    const std::vector<double> pi = Dauerzustand(p);
    Sprachzahlen z;
    z.Dreier.assign(26 * 26 * 26, 0.0);
    for (std::size_t a = 0; a < S; ++a)
        for (std::size_t b = 0; b < 26; ++b)
            for (std::size_t c = 0; c < S; ++c) {
                const std::size_t k = (a * S + b) * S + c;
                if (c < 26) {
                    z.Paare[b * 26 + c] += pi[k];
                    if (a < 26)
                        z.Dreier[(a * 26 + b) * 26 + c] = pi[k];
                } else {
                    // b, a word end, then the next word's first letter.
                    for (std::size_t d = 0; d < 26; ++d)
                        z.Folge[b * 26 + d] += pi[k] * p[k * S + d];
                }
            }
    for (std::size_t i = 0; i < z.Folge.size(); ++i)
        z.Folge[i] += z.Paare[i];
    Normieren(z.Paare);
    Normieren(z.Dreier);
    Normieren(z.Folge);
    return z;
}

} // namespace

const Sprachzahlen& Zahlen(Sprache sprache)
{
    if (sprache == Sprache::Deutsch) {
        static const Sprachzahlen deutsch = Ableiten(Sprache::Deutsch);
        return deutsch;
    }
    static const Sprachzahlen englisch = Ableiten(Sprache::Englisch);
    return englisch;
}

} // namespace Analyse::VonHand::Intern
