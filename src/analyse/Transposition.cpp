// Vertauschung: the letters, written row by row into k columns, were read off
// column by column in the order of the keyword's letters.
//
// For n letters and k columns, the h = n / k rows are full and the first r = n % k
// columns hold one letter more. The coded text is the columns one after the other
// in the reading order, so a column's stretch starts after the heights of those
// read before it. The sample scored is the first rows of the grid (the start of
// every column), which is the start of the plain text.
#include "Angriffe.h"
#include "Wortmodell.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace Analyse::Intern {

namespace {

using Rang = std::vector<std::uint8_t>; // for each column of the grid, its place in the reading order

class Gitter {
public:
    Gitter(std::size_t n, int k) : k_(k), h_(n / static_cast<std::size_t>(k)), r_(static_cast<int>(n % k)) {}

    int Spalten() const { return k_; }
    std::size_t Zeilen() const { return h_; }
    int Lange() const { return r_; }
    std::size_t Hoehe(int spalte) const { return h_ + (spalte < r_ ? 1 : 0); }

    // Where each column's stretch begins in the coded text, for an order.
    void Anfaenge(const Rang& rang, std::vector<std::size_t>& anfang) const
    {
        std::vector<int> gelesen(static_cast<std::size_t>(k_));
        for (int g = 0; g < k_; ++g)
            gelesen[rang[g]] = g;
        std::vector<std::size_t> nachRang(static_cast<std::size_t>(k_));
        std::size_t stelle = 0;
        for (int o = 0; o < k_; ++o) {
            nachRang[o] = stelle;
            stelle += Hoehe(gelesen[o]);
        }
        anfang.resize(static_cast<std::size_t>(k_));
        for (int g = 0; g < k_; ++g)
            anfang[g] = nachRang[rang[g]];
    }

private:
    int k_;
    std::size_t h_;
    int r_;
};

// The first m letters of the plain text for an order.
class Probe {
public:
    Probe(const Vorlage& vorlage, const Gitter& gitter, std::size_t m)
        : code_(vorlage.Buchstaben()), gitter_(gitter), klar_(m) {}

    const std::uint8_t* Entschluesseln(const Rang& rang)
    {
        gitter_.Anfaenge(rang, anfang_);
        const auto k = static_cast<std::size_t>(gitter_.Spalten());
        for (std::size_t g = 0; g < k; ++g) {
            const std::uint8_t* spalte = code_ + anfang_[g];
            for (std::size_t j = g, i = 0; j < klar_.size(); j += k, ++i)
                klar_[j] = spalte[i];
        }
        return klar_.data();
    }

private:
    const std::uint8_t* code_;
    const Gitter& gitter_;
    std::vector<std::uint8_t> klar_;
    std::vector<std::size_t> anfang_;
};

// The moves of the searches: swap two columns, move one column elsewhere, and
// move a block of neighbouring columns elsewhere. Calls versuch(neu) for each
// order one move away; stops at the first that versuch accepts.
template <typename Versuch>
bool Nachbarn(const Rang& rang, Versuch versuch, bool bloecke)
{
    const int k = static_cast<int>(rang.size());
    Rang neu;
    neu.reserve(rang.size());
    std::array<std::uint8_t, 64> rest{};
    for (int a = 0; a < k; ++a)
        for (int b = a + 1; b < k; ++b) {
            neu = rang;
            std::swap(neu[a], neu[b]);
            if (versuch(neu))
                return true;
        }
    for (int laenge = 1; laenge <= (bloecke ? k - 1 : 1); ++laenge)
        for (int von = 0; von + laenge <= k; ++von)
            for (int nach = 0; nach + laenge <= k; ++nach) {
                if (nach == von)
                    continue;
                // The block taken out and put in again at nach.
                std::size_t z = 0;
                for (int g = 0; g < k; ++g)
                    if (g < von || g >= von + laenge)
                        rest[z++] = rang[g];
                neu.clear();
                neu.insert(neu.end(), rest.begin(), rest.begin() + nach);
                neu.insert(neu.end(), rang.begin() + von, rang.begin() + von + laenge);
                neu.insert(neu.end(), rest.begin() + nach, rest.begin() + (k - laenge));
                if (versuch(neu))
                    return true;
            }
    return false;
}

// Calls f for each order turned round by 1 .. k-1 columns.
template <typename F>
void Drehungen(const Rang& rang, F f)
{
    const std::size_t k = rang.size();
    for (std::size_t s = 1; s < k; ++s) {
        Rang gedreht(k);
        for (std::size_t g = 0; g < k; ++g)
            gedreht[g] = rang[(g + s) % k];
        f(gedreht);
    }
}

// How well columns fit side by side: the bigram costs of two stretches laid
// next to each other, for every place where a stretch may begin.
class Nachbarschaft {
public:
    Nachbarschaft(const Vorlage& vorlage, const Gitter& gitter, const Sprachmodell& modell, std::size_t zeilen)
        : gitter_(gitter)
    {
        const int k = gitter.Spalten(), r = gitter.Lange();
        const std::size_t h = gitter.Zeilen();
        // The o-th stretch read begins at o * h plus the number of long columns read
        // before it: at least o - (k - r), at most min(o, r).
        for (int o = 0; o < k; ++o) {
            erster_.push_back(static_cast<int>(anfang_.size()));
            unten_.push_back(std::max(0, o - (k - r)));
            for (int z = std::max(0, o - (k - r)); z <= std::min(o, r); ++z)
                anfang_.push_back(static_cast<std::size_t>(o) * h + static_cast<std::size_t>(z));
        }
        const std::size_t knoten = anfang_.size();
        kosten_.assign(knoten * knoten, 0);
        const std::uint8_t* c = vorlage.Buchstaben();
        for (std::size_t u = 0; u < knoten; ++u)
            for (std::size_t v = 0; v < knoten; ++v) {
                std::uint32_t summe = 0;
                for (std::size_t i = 0; i < zeilen; ++i)
                    summe += modell.Bi(c[anfang_[u] + i], c[anfang_[v] + i]);
                kosten_[u * knoten + v] = summe;
            }
    }

    std::uint32_t Kosten(const Rang& rang) const
    {
        const int k = gitter_.Spalten(), r = gitter_.Lange();
        int gelesen[64];
        for (int g = 0; g < k; ++g)
            gelesen[rang[g]] = g;
        int knoten[64];
        int lange = 0;
        for (int o = 0; o < k; ++o) {
            knoten[o] = erster_[o] + lange - unten_[o];
            lange += gelesen[o] < r;
        }
        std::uint32_t summe = 0;
        const std::size_t anzahl = anfang_.size();
        for (int g = 0; g + 1 < k; ++g)
            summe += kosten_[static_cast<std::size_t>(knoten[rang[g]]) * anzahl + knoten[rang[g + 1]]];
        return summe;
    }

private:
    const Gitter& gitter_;
    std::vector<std::size_t> anfang_;
    std::vector<int> erster_, unten_;
    std::vector<std::uint32_t> kosten_;
};

// Climbs from an order while a move lowers the cost.
template <typename Kosten>
std::uint32_t Klettern(Rang& rang, Kosten kosten, bool bloecke, Ablauf& ablauf)
{
    std::uint32_t jetzt = kosten(rang);
    while (Nachbarn(
        rang,
        [&](const Rang& neu) {
            const std::uint32_t k = kosten(neu);
            if (k >= jetzt)
                return false;
            jetzt = k;
            rang = neu;
            return true;
        },
        bloecke))
        ablauf.Pruefen();
    return jetzt;
}

Rang Zufallsfolge(int k, Zufall& zufall)
{
    Rang rang(static_cast<std::size_t>(k));
    std::iota(rang.begin(), rang.end(), std::uint8_t{0});
    for (int i = k - 1; i > 0; --i)
        std::swap(rang[i], rang[zufall.Unter(static_cast<std::uint32_t>(i + 1))]);
    return rang;
}

} // namespace

Spaltenfolge TranspositionBrechen(const Vorlage& vorlage, const Bewerter& bewerter, int hoechstens, Ablauf& ablauf,
                                  int nurSpalten)
{
    constexpr int NachbarStarts = 20;  // searches on the neighbourhood of columns, per number of columns
    constexpr int Verfeinert = 3;      // of their results, searched on the full score
    constexpr std::size_t NachbarZeilen = 60;
    const std::size_t n = vorlage.Anzahl();
    const std::size_t m = bewerter.Laenge();
    const Bereich bereich = bewerter.Modell().BereichFuer(m);
    Zufall zufall(vorlage.Saat());

    // First for every number of columns the orders whose columns fit best side by side.
    struct Anzahl {
        int k;
        double jePaar;  // the best cost per pair of neighbouring letters
        std::vector<std::pair<std::uint32_t, Rang>> kandidaten;
    };
    std::vector<Anzahl> anzahlen;
    const int erste = nurSpalten ? nurSpalten : 2, letzte = nurSpalten ? nurSpalten : hoechstens;
    for (int k = erste; k <= letzte && static_cast<std::size_t>(k) * 2 <= n; ++k) {
        const Gitter gitter(n, k);
        const std::size_t zeilen = std::min({NachbarZeilen, gitter.Zeilen(), (m + k - 1) / k});
        const Nachbarschaft nachbarn(vorlage, gitter, bewerter.Modell(), zeilen);
        const auto nachbarKosten = [&](const Rang& r) { return nachbarn.Kosten(r); };

        Anzahl a{k, 0, {}};
        for (int s = 0; s < NachbarStarts; ++s) {
            ablauf.Stand(0.5 * (k - erste + static_cast<double>(s) / NachbarStarts) / (letzte - erste + 1));
            Rang rang = Zufallsfolge(k, zufall);
            const std::uint32_t kosten = Klettern(rang, nachbarKosten, true, ablauf);
            if (std::none_of(a.kandidaten.begin(), a.kandidaten.end(), [&](const auto& c) { return c.second == rang; }))
                a.kandidaten.emplace_back(kosten, rang);
        }
        std::sort(a.kandidaten.begin(), a.kandidaten.end());
        a.kandidaten.resize(std::min<std::size_t>(a.kandidaten.size(), Verfeinert));
        a.jePaar = static_cast<double>(a.kandidaten.front().first) / static_cast<double>((k - 1) * zeilen);
        anzahlen.push_back(std::move(a));
    }

    // Then on the full score, the most promising numbers of columns first, until
    // one reads well.
    std::stable_sort(anzahlen.begin(), anzahlen.end(), [](const Anzahl& a, const Anzahl& b) { return a.jePaar < b.jePaar; });
    std::vector<Spaltenfolge> gesucht(anzahlen.size());  // the best order of each number searched
    const auto durchsuchen = [&](std::size_t i, double von, double bis) {
        const Gitter gitter(n, anzahlen[i].k);
        Probe probe(vorlage, gitter, m);
        const auto volleKosten = [&](const Rang& r) { return bewerter.Kosten(probe.Entschluesseln(r)); };
        auto& kandidaten = anzahlen[i].kandidaten;
        for (std::size_t c = 0; c < kandidaten.size(); ++c) {
            ablauf.Stand(von + (bis - von) * static_cast<double>(c) / static_cast<double>(kandidaten.size()));
            Rang& rang = kandidaten[c].second;
            const std::uint32_t kosten = Klettern(rang, volleKosten, false, ablauf);
            if (kosten < gesucht[i].kosten) {
                gesucht[i].kosten = kosten;
                gesucht[i].rang = rang;
            }
        }
    };
    const double jeAnzahl = 0.4 / static_cast<double>(anzahlen.size());
    std::size_t gefunden = 0;
    for (std::size_t i = 0; i < anzahlen.size(); ++i) {
        durchsuchen(i, 0.5 + jeAnzahl * static_cast<double>(i), 0.5 + jeAnzahl * static_cast<double>(i + 1));
        gefunden = i;
        if (Lage(bewerter.Wertung(gesucht[i].kosten), bereich) >= (m >= LangeProbe ? 0.0 : 0.3))
            break;
    }
    // Twice as many columns (or half as many) read the text in pieces of a row,
    // the first half's rows between the second's: without word gaps that reads
    // like language but at the seams. Those numbers are searched too, and every
    // number pays for its orders: log2(k!) bits for choosing one of k! orders.
    const int kGefunden = anzahlen.empty() ? 0 : anzahlen[gefunden].k;
    std::vector<std::size_t> verwandt;
    for (std::size_t i = 0; i < anzahlen.size(); ++i)
        if (gesucht[i].rang.empty() && (anzahlen[i].k % kGefunden == 0 || kGefunden % anzahlen[i].k == 0))
            verwandt.push_back(i);
    for (std::size_t v = 0; v < verwandt.size(); ++v)
        durchsuchen(verwandt[v], 0.9 + 0.1 * static_cast<double>(v) / static_cast<double>(verwandt.size()),
                    0.9 + 0.1 * static_cast<double>(v + 1) / static_cast<double>(verwandt.size()));
    const auto preis = [](const Spaltenfolge& f) {
        double bits = 0;
        for (std::size_t j = 2; j <= f.rang.size(); ++j)
            bits += std::log2(static_cast<double>(j));
        return static_cast<std::uint64_t>(f.kosten) + static_cast<std::uint64_t>(std::lround(8 * bits));
    };
    Spaltenfolge beste;
    for (const Spaltenfolge& f : gesucht)
        if (!f.rang.empty() && (beste.rang.empty() || preis(f) < preis(beste)))
            beste = f;
    if (!beste.rang.empty()) {
        const Gitter gitter(n, static_cast<int>(beste.rang.size()));
        Probe probe(vorlage, gitter, m);
        const auto volleKosten = [&](const Rang& r) {
            ablauf.Pruefen();
            return bewerter.Kosten(probe.Entschluesseln(r));
        };
        // An order turned round by a few columns reads nearly the same text, moved
        // by as many letters and wrong only where the columns wrap; one with a block
        // of neighbouring columns elsewhere reads the same pieces of rows in another
        // order. Where no word gaps pin the text, either may read as well, or better.
        for (bool besser = true; besser;) {
            besser = false;
            Drehungen(beste.rang, [&](const Rang& r) {
                const std::uint32_t k = volleKosten(r);
                if (k < beste.kosten) {
                    beste.kosten = k;
                    beste.rang = r;
                    besser = true;
                }
            });
            const std::uint32_t vorher = beste.kosten;
            beste.kosten = Klettern(beste.rang, volleKosten, true, ablauf);
            besser = besser || beste.kosten < vorher;
        }
        // An order that reads the same letters in the same sequence, only begun a
        // few letters earlier or later (the letters cut off at one end coming in at
        // the other), reads the same text: where the columns' heights allow it, an
        // order turned round does so exactly. It is no other reading, only another
        // cut of the same one; the quadgram costs tell cuts apart by a few letters
        // at the ends alone. Letters split into words tell them better (a text
        // begins with a word, and its last word is at least the start of one), so
        // where the sample is short enough to split, the cut is chosen so, and how
        // near the next cut comes is told apart from the other orders.
        std::vector<std::uint8_t> klar;
        const auto lesen = [&] {
            const std::uint8_t* t = probe.Entschluesseln(beste.rang);
            klar.assign(t, t + m);
        };
        const auto verschoben = [&](const std::uint8_t* t) {
            const std::size_t k = beste.rang.size();
            for (std::size_t s = 1; s < k && s < m; ++s)
                if (std::equal(t, t + (m - s), klar.begin() + static_cast<std::ptrdiff_t>(s)) ||
                    std::equal(t + s, t + m, klar.begin()))
                    return true;
            return false;
        };
        lesen();
        const Textbewerter woerter(vorlage, bewerter);
        const bool zerlegt = woerter.Art_() == Textbewerter::Art::Zerlegt;
        if (zerlegt) {
            std::vector<Rang> schnitte{beste.rang};
            const auto schnitt = [&](const Rang& r) {
                ablauf.Pruefen();
                if (verschoben(probe.Entschluesseln(r)) &&
                    std::find(schnitte.begin(), schnitte.end(), r) == schnitte.end())
                    schnitte.push_back(r);
                return false;
            };
            Nachbarn(beste.rang, schnitt, true);
            Drehungen(beste.rang, schnitt);
            std::uint32_t bester = std::numeric_limits<std::uint32_t>::max(), zweiter = bester;
            for (const Rang& r : schnitte) {
                const std::uint32_t k = woerter.Kosten(probe.Entschluesseln(r));
                if (k < bester) {
                    zweiter = bester;
                    bester = k;
                    beste.rang = r;
                } else {
                    zweiter = std::min(zweiter, k);
                }
            }
            beste.kosten = volleKosten(beste.rang);
            lesen();
            // Another cut that reads about as well under the words leaves open which
            // letters begin the text.
            if (schnitte.size() > 1)
                beste.schnitt = zweiter - bester;
        }
        // The nearest other order: two columns swapped, one or a block moved, the
        // order turned, or the best of another number of columns.
        for (const Spaltenfolge& f : gesucht)
            if (!f.rang.empty() && f.rang.size() != beste.rang.size())
                beste.rivale = static_cast<std::uint32_t>(
                    std::min<std::uint64_t>(beste.rivale, preis(f) > preis(beste) ? preis(f) - preis(beste) : 0));
        const auto rivale = [&](const Rang& r) {
            const std::uint32_t k = volleKosten(r);
            const std::uint32_t abstand = k > beste.kosten ? k - beste.kosten : 0;
            if (abstand < beste.rivale && !(zerlegt && verschoben(probe.Entschluesseln(r))))
                beste.rivale = abstand;
            return false;
        };
        Nachbarn(beste.rang, rivale, true);
        Drehungen(beste.rang, rivale);
    }
    return beste;
}

std::vector<std::uint8_t> Zeilenweise(const Vorlage& vorlage, const std::vector<std::uint8_t>& rang, std::size_t m)
{
    const Gitter gitter(vorlage.Anzahl(), static_cast<int>(rang.size()));
    Probe probe(vorlage, gitter, m);
    const std::uint8_t* klar = probe.Entschluesseln(rang);
    return {klar, klar + m};
}

} // namespace Analyse::Intern
