// The statistics that the window shows beside a coded text: letter shares,
// indices of coincidence, the column comb and the nearest language. Cheap: no
// breaking.
#include "Analyse.h"

#include "Angriffe.h"
#include "Sprachmodell.h"

#include <algorithm>
#include <numeric>

namespace Analyse {

using namespace Intern;

namespace {

std::array<std::uint32_t, 26> Anzahlen(const std::string& text)
{
    std::array<std::uint32_t, 26> anzahl{};
    for (const char c : BisCtrlZ(text))
        if (Codealgo::IstBuchstabe(c))
            ++anzahl[Codealgo::Buchstabenwert(c)];
    return anzahl;
}

Verteilung Anteile(const std::array<std::uint32_t, 26>& anzahl)
{
    const double n = std::accumulate(anzahl.begin(), anzahl.end(), 0.0);
    Verteilung v{};
    if (n > 0)
        for (int i = 0; i < 26; ++i)
            v[i] = anzahl[i] / n;
    return v;
}

} // namespace

std::size_t Buchstabenzahl(const std::string& text)
{
    const auto anzahl = Anzahlen(text);
    return std::accumulate(anzahl.begin(), anzahl.end(), std::size_t{0});
}

Verteilung Haeufigkeiten(const std::string& text)
{
    return Anteile(Anzahlen(text));
}

const Verteilung& Sprachhaeufigkeiten(Sprache sprache)
{
    return Sprachmodell::Von(sprache).Anteile();
}

double Koinzidenzindex(const std::string& text)
{
    return Index(Anzahlen(text));
}

double Sprachkoinzidenz(Sprache sprache)
{
    return Sprachmodell::Von(sprache).Koinzidenz();
}

std::vector<double> Spaltenkoinzidenz(const std::string& text, int hoechstens)
{
    std::vector<std::uint8_t> buchstaben;
    for (const char c : BisCtrlZ(text))
        if (Codealgo::IstBuchstabe(c))
            buchstaben.push_back(static_cast<std::uint8_t>(Codealgo::Buchstabenwert(c)));
    std::vector<double> werte;
    for (int k = 1; k <= hoechstens; ++k)
        werte.push_back(buchstaben.size() / static_cast<std::size_t>(k) >= 2
                            ? Spaltenindex(buchstaben.data(), buchstaben.size(), k)
                            : -1.0);
    return werte;
}

Sprache NaechsteSprache(const std::string& text)
{
    // Letters flattened by a Vigenère key or a pad keep no language's shape:
    // their sorted shares would only pick the flatter language at random.
    const auto anzahl = Anzahlen(text);
    double flachsteSprache = 1;
    for (const Sprache s : {Sprache::Deutsch, Sprache::Englisch})
        flachsteSprache = std::min(flachsteSprache, Sprachkoinzidenz(s));
    if (Index(anzahl) < (Zufallskoinzidenz + flachsteSprache) / 2)
        return Sprache::Deutsch;

    // The sorted shares do not change when letters are substituted.
    Verteilung eigene = Anteile(anzahl);
    std::sort(eigene.rbegin(), eigene.rend());
    Sprache beste = Sprache::Deutsch;
    double besterAbstand = 1e300;
    for (const Sprache s : {Sprache::Deutsch, Sprache::Englisch}) {
        Verteilung sprache = Sprachhaeufigkeiten(s);
        std::sort(sprache.rbegin(), sprache.rend());
        double abstand = 0;
        for (int i = 0; i < 26; ++i)
            abstand += (eigene[i] - sprache[i]) * (eigene[i] - sprache[i]);
        if (abstand < besterAbstand) {
            besterAbstand = abstand;
            beste = s;
        }
    }
    return beste;
}

} // namespace Analyse
