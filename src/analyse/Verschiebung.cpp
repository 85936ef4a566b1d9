// Caesar and Vigenère: every letter moves back by a key letter.
#include "Angriffe.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Analyse::Intern {

namespace {

std::uint8_t Zurueck(std::uint8_t c, int schritt)
{
    return static_cast<std::uint8_t>((c + 26 - schritt) % 26);
}

// The shift whose decoding fits the language's letter shares best.
int BesteVerschiebung(const std::array<std::uint32_t, 26>& anzahl, const Verteilung& anteile)
{
    int beste = 0;
    double besterWert = 1e300;
    for (int v = 0; v < 26; ++v) {
        std::array<std::uint32_t, 26> zurueck{};
        for (int c = 0; c < 26; ++c)
            zurueck[Zurueck(static_cast<std::uint8_t>(c), v)] = anzahl[c];
        const double chi = ChiQuadrat(zurueck, anteile);
        if (chi < besterWert) {
            besterWert = chi;
            beste = v;
        }
    }
    return beste;
}

// The sample as a stream of symbols (three boundaries before it), where the letters
// of a Vigenère decoding are changed one key letter at a time and only the
// quadgrams around the changed letters are scored again.
class Symbolstrom {
public:
    Symbolstrom(const Vorlage& vorlage, const Bewerter& bewerter)
        : quad_(bewerter.Modell().Quad()), code_(vorlage.Buchstaben()), m_(bewerter.Laenge())
    {
        strom_.assign(3, Grenze);
        std::size_t i = 0;
        bool erster = true;
        for (const std::uint32_t ende : vorlage.LaufEnde()) {
            if (i >= m_)
                break;
            if (!erster)
                strom_.push_back(Grenze);
            erster = false;
            for (; i < std::min<std::size_t>(ende, m_); ++i) {
                stelle_.push_back(static_cast<std::uint32_t>(strom_.size()));
                strom_.push_back(code_[i]);
            }
        }
    }

    // Deals the letters into k columns and notes the quadgrams that each touches.
    void Spalten(int k)
    {
        k_ = k;
        fenster_.assign(static_cast<std::size_t>(k), {});
        std::vector<std::uint32_t> markiert(strom_.size(), UINT32_MAX);
        for (std::size_t i = 0; i < m_; ++i) {
            const auto j = static_cast<std::uint32_t>(i % static_cast<std::size_t>(k));
            for (std::uint32_t t = stelle_[i]; t < std::min<std::size_t>(stelle_[i] + 4, strom_.size()); ++t)
                if (markiert[t] != j) {
                    markiert[t] = j;
                    fenster_[j].push_back(t);
                }
        }
        for (auto& f : fenster_) { // a quadgram may have been noted twice when k < 4
            std::sort(f.begin(), f.end());
            f.erase(std::unique(f.begin(), f.end()), f.end());
        }
    }

    void Setzen(int j, int schritt)
    {
        for (std::size_t i = static_cast<std::size_t>(j); i < m_; i += static_cast<std::size_t>(k_))
            strom_[stelle_[i]] = Zurueck(code_[i], schritt);
    }

    // The cost of the quadgrams that column j touches.
    std::uint32_t Teilkosten(int j) const { return Summe(fenster_[static_cast<std::size_t>(j)]); }
    // The quadgrams that columns j and j2 touch.
    std::vector<std::uint32_t> Beide(int j, int j2) const
    {
        std::vector<std::uint32_t> beide;
        std::set_union(fenster_[j].begin(), fenster_[j].end(), fenster_[j2].begin(), fenster_[j2].end(),
                       std::back_inserter(beide));
        return beide;
    }
    std::uint32_t Summe(const std::vector<std::uint32_t>& fenster) const
    {
        std::uint32_t summe = 0;
        for (const std::uint32_t t : fenster)
            summe += Fenster(t);
        return summe;
    }

    std::uint32_t Kosten() const
    {
        std::uint32_t summe = 0;
        for (std::size_t t = 3; t < strom_.size(); ++t)
            summe += Fenster(t);
        return summe;
    }

private:
    std::uint32_t Fenster(std::size_t t) const
    {
        return quad_[((strom_[t - 3] * Symbole + strom_[t - 2]) * Symbole + strom_[t - 1]) * Symbole + strom_[t]];
    }

    const std::uint8_t* quad_;
    const std::uint8_t* code_;
    std::size_t m_;
    int k_ = 1;
    std::vector<std::uint32_t> strom_;
    std::vector<std::uint32_t> stelle_;  // the place of each letter in strom_
    std::vector<std::vector<std::uint32_t>> fenster_;
};

// Sets each column in turn to its best shift until none changes.
void Klettern(Symbolstrom& strom, std::vector<int>& schluessel, Ablauf& ablauf)
{
    const int k = static_cast<int>(schluessel.size());
    for (bool besser = true; besser;) {
        besser = false;
        for (int j = 0; j < k; ++j) {
            ablauf.Pruefen();
            int beste = schluessel[j];
            std::uint32_t besteKosten = strom.Teilkosten(j);
            for (int v = 0; v < 26; ++v) {
                if (v == schluessel[j])
                    continue;
                strom.Setzen(j, v);
                const std::uint32_t kosten = strom.Teilkosten(j);
                if (kosten < besteKosten) {
                    besteKosten = kosten;
                    beste = v;
                }
            }
            strom.Setzen(j, beste);
            if (beste != schluessel[j]) {
                schluessel[j] = beste;
                besser = true;
            }
        }
    }
}

// Tries every pair of shifts for each two neighbouring columns: two wrong
// neighbours can hold each other in place where one at a time cannot move.
bool Paare(Symbolstrom& strom, std::vector<int>& schluessel, Ablauf& ablauf)
{
    const int k = static_cast<int>(schluessel.size());
    bool besser = false;
    for (int j = 0; j < k; ++j) {
        ablauf.Pruefen();
        const int j2 = (j + 1) % k;
        int beste1 = schluessel[j], beste2 = schluessel[j2];
        const std::vector<std::uint32_t> beide = strom.Beide(j, j2);
        std::uint32_t besteKosten = strom.Summe(beide);
        for (int v1 = 0; v1 < 26; ++v1) {
            strom.Setzen(j, v1);
            for (int v2 = 0; v2 < 26; ++v2) {
                strom.Setzen(j2, v2);
                const std::uint32_t kosten = strom.Summe(beide);
                if (kosten < besteKosten) {
                    besteKosten = kosten;
                    beste1 = v1;
                    beste2 = v2;
                }
            }
        }
        strom.Setzen(j, beste1);
        strom.Setzen(j2, beste2);
        if (beste1 != schluessel[j] || beste2 != schluessel[j2]) {
            schluessel[j] = beste1;
            schluessel[j2] = beste2;
            besser = true;
        }
    }
    return besser;
}

// How much worse the nearest other key reads: one key letter changed (in 1/8 bit).
std::uint32_t Rivale(Symbolstrom& strom, const std::vector<int>& schluessel, Ablauf& ablauf)
{
    std::uint32_t rivale = UINT32_MAX;
    const int k = static_cast<int>(schluessel.size());
    for (int j = 0; j < k; ++j) {
        ablauf.Pruefen();
        const std::uint32_t jetzt = strom.Teilkosten(j);
        for (int v = 0; v < 26; ++v) {
            if (v == schluessel[j])
                continue;
            strom.Setzen(j, v);
            const std::uint32_t kosten = strom.Teilkosten(j);
            rivale = std::min(rivale, kosten > jetzt ? kosten - jetzt : 0);
        }
        strom.Setzen(j, schluessel[j]);
    }
    return rivale;
}

std::string Schluesselwort(const std::vector<int>& schluessel)
{
    std::string s;
    for (const int v : schluessel)
        s += static_cast<char>('A' + v);
    return s;
}

} // namespace

double ChiQuadrat(const std::array<std::uint32_t, 26>& anzahl, const Verteilung& anteile)
{
    const double n = std::accumulate(anzahl.begin(), anzahl.end(), 0.0);
    double chi = 0;
    for (int x = 0; x < 26; ++x) {
        const double erwartet = n * std::max(anteile[x], 1e-4);
        chi += (anzahl[x] - erwartet) * (anzahl[x] - erwartet) / erwartet;
    }
    return chi;
}

std::array<std::uint32_t, 26> Zaehlen(const std::uint8_t* b, std::size_t n, std::size_t von, std::size_t schritt)
{
    std::array<std::uint32_t, 26> anzahl{};
    for (std::size_t i = von; i < n; i += schritt)
        ++anzahl[b[i]];
    return anzahl;
}

double Index(const std::array<std::uint32_t, 26>& anzahl)
{
    const double n = std::accumulate(anzahl.begin(), anzahl.end(), 0.0);
    if (n < 2)
        return 0;
    double paare = 0;
    for (const std::uint32_t a : anzahl)
        paare += static_cast<double>(a) * (a - 1.0);
    return paare / (n * (n - 1));
}

double Spaltenindex(const std::uint8_t* buchstaben, std::size_t n, int k)
{
    double summe = 0;
    int spalten = 0;
    for (int j = 0; j < k; ++j) {
        const auto anzahl = Zaehlen(buchstaben, n, static_cast<std::size_t>(j), static_cast<std::size_t>(k));
        if (std::accumulate(anzahl.begin(), anzahl.end(), 0.0) < 2)
            continue;  // a column too short to say anything
        summe += Index(anzahl);
        ++spalten;
    }
    return spalten ? summe / spalten : -1;
}

Versuch CaesarBrechen(const Vorlage& vorlage, const Bewerter& bewerter, Ablauf& ablauf)
{
    const std::size_t m = bewerter.Laenge();
    const std::uint8_t* code = vorlage.Buchstaben();
    std::vector<std::uint8_t> klar(m);
    Versuch v;
    v.verfahren = Chiffre::Caesar;
    int beste = 0;
    std::array<std::uint32_t, 26> alle{};
    for (int schritt = 0; schritt < 26; ++schritt) {
        ablauf.Pruefen();
        for (std::size_t i = 0; i < m; ++i)
            klar[i] = Zurueck(code[i], schritt);
        alle[schritt] = bewerter.Kosten(klar.data());
        if (alle[schritt] < v.kosten) {
            v.kosten = alle[schritt];
            beste = schritt;
        }
    }
    // The other 25 shifts are all wrong: how far the best stands out from them.
    double summe = 0, quadrate = 0, zweite = 1e300;
    for (int schritt = 0; schritt < 26; ++schritt)
        if (schritt != beste) {
            const double bits = alle[schritt] / 8.0;
            summe += bits;
            quadrate += bits * bits;
            zweite = std::min(zweite, bits);
        }
    v.rivaleBits = zweite - v.kosten / 8.0;
    v.streuungBits = std::sqrt(std::max(0.0, quadrate / 25 - (summe / 25) * (summe / 25)));
    v.schluessel = std::to_string(beste);
    v.wertung = bewerter.Wertung(v.kosten);
    v.bereich = bewerter.Modell().BereichFuer(m);
    v.laenge = m;
    auto anzahl = Zaehlen(code, m);
    std::array<std::uint32_t, 26> zurueck{};
    for (int c = 0; c < 26; ++c)
        zurueck[Zurueck(static_cast<std::uint8_t>(c), beste)] = anzahl[c];
    v.chiQuadrat = ChiQuadrat(zurueck, bewerter.Modell().Anteile());
    return v;
}

Versuch VigenereBrechen(const Vorlage& vorlage, const Bewerter& bewerter, int hoechstens, Ablauf& ablauf,
                        int nurPeriode)
{
    // A key letter is worth log2(26) bits: with it, any text fits a little better.
    constexpr std::uint32_t PreisJeBuchstabe = 38;
    const std::size_t m = bewerter.Laenge();
    const std::uint8_t* code = vorlage.Buchstaben();
    const Verteilung& anteile = bewerter.Modell().Anteile();
    const Bereich bereich = bewerter.Modell().BereichFuer(m);
    Symbolstrom strom(vorlage, bewerter);
    Zufall zufall(vorlage.Saat());

    // The periods whose columns look most like running text first, and among those
    // that come close to the best, the shortest first: a key's multiples look alike.
    std::vector<std::pair<double, int>> index;
    for (int k = nurPeriode ? nurPeriode : 2; k <= (nurPeriode ? nurPeriode : hoechstens); ++k)
        index.emplace_back(Spaltenindex(code, m, k), k);
    double hoechster = 0;
    for (const auto& [i, _] : index)
        hoechster = std::max(hoechster, i);
    std::stable_sort(index.begin(), index.end(), [hoechster](const auto& a, const auto& b) {
        const bool nahA = a.first >= 0.9 * hoechster, nahB = b.first >= 0.9 * hoechster;
        if (nahA != nahB)
            return nahA;
        return nahA ? a.second < b.second : a.first > b.first;
    });

    Versuch bester;
    std::uint64_t besterPreis = UINT64_MAX;
    for (std::size_t lauf = 0; lauf < index.size(); ++lauf) {
        const int k = index[lauf].second;
        ablauf.Stand(static_cast<double>(lauf) / static_cast<double>(index.size()));
        strom.Spalten(k);
        std::vector<int> start(static_cast<std::size_t>(k));
        for (int j = 0; j < k; ++j)
            start[j] = BesteVerschiebung(Zaehlen(code, m, static_cast<std::size_t>(j), static_cast<std::size_t>(k)),
                                         anteile);

        // Few letters per column: their counts say little, so more starts at random.
        const int neustarts = m / static_cast<std::size_t>(k) < 12 ? 24 : 6;
        std::vector<int> besterSchluessel;
        std::uint32_t besteKosten = UINT32_MAX;
        for (int neu = 0; neu < neustarts; ++neu) {
            ablauf.Stand((static_cast<double>(lauf) + static_cast<double>(neu) / (neustarts + 1)) /
                         static_cast<double>(index.size()));
            std::vector<int> schluessel = start;
            if (neu > 0)
                for (int& s : schluessel)
                    if (zufall.Unter(neu < 6 ? 3 : 2) == 0)
                        s = static_cast<int>(zufall.Unter(26));
            for (int j = 0; j < k; ++j)
                strom.Setzen(j, schluessel[j]);
            Klettern(strom, schluessel, ablauf);
            const std::uint32_t kosten = strom.Kosten();
            if (kosten < besteKosten) {
                besteKosten = kosten;
                besterSchluessel = schluessel;
            }
        }
        for (int j = 0; j < k; ++j)
            strom.Setzen(j, besterSchluessel[j]);
        // Close to reading: perhaps two neighbouring columns are wrong together.
        if (Intern::Lage(bewerter.Wertung(besteKosten), bereich) > -1.5)
            while (Paare(strom, besterSchluessel, ablauf))
                Klettern(strom, besterSchluessel, ablauf);

        Versuch v;
        v.verfahren = Chiffre::Vigenere;
        v.rivaleBits = Rivale(strom, besterSchluessel, ablauf) / 8.0;
        v.kosten = strom.Kosten();
        v.wertung = bewerter.Wertung(v.kosten);
        v.bereich = bereich;
        v.laenge = m;
        v.schluessel = Schluesselwort(besterSchluessel);
        v.periode = k;
        v.periodenIndex = index[lauf].first;
        std::array<std::uint32_t, 26> klar{};
        for (std::size_t i = 0; i < m; ++i)
            ++klar[Zurueck(code[i], besterSchluessel[i % static_cast<std::size_t>(k)])];
        v.chiQuadrat = ChiQuadrat(klar, anteile);
        const std::uint64_t preis = v.kosten + static_cast<std::uint64_t>(PreisJeBuchstabe) * static_cast<std::uint64_t>(k);
        if (preis < besterPreis) {
            besterPreis = preis;
            bester = v;
        }
        // Reads clearly: no longer key will do better. A long sample overfits little,
        // so there anything in real text's range is clear enough.
        if (v.Lage() >= (m >= LangeProbe ? 0.0 : 0.5))
            break;
    }
    return bester;
}

} // namespace Analyse::Intern
