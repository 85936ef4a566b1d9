// The Kasiski test: a group of letters that the plain text repeats comes out the
// same again only where the key stands at the same place, so the distances of
// repeated groups in a Vigenère text are mostly multiples of the key length.
#include "VonHand.h"

#include <algorithm>

namespace Analyse::VonHand {

namespace {

// Longer repeats are shown this long; nobody needs more to see them.
constexpr std::size_t Kappe = 40;

struct Fund {
    std::size_t laenge;
    std::vector<std::size_t> stellen;  // ascending
};

class Suche {
public:
    explicit Suche(const std::vector<std::uint8_t>& b) : b_(b) {}

    std::vector<Fund> Alle()
    {
        const std::size_t n = b_.size();
        if (n < 4)
            return {};
        // The places of each group of three, in order.
        constexpr std::size_t Dreier = 26 * 26 * 26;
        std::vector<std::size_t> anzahl(Dreier + 1), stellen(n - 2);
        const auto dreier = [&](std::size_t i) { return (b_[i] * 26u + b_[i + 1]) * 26u + b_[i + 2]; };
        for (std::size_t i = 0; i + 2 < n; ++i)
            ++anzahl[dreier(i) + 1];
        for (std::size_t w = 0; w < Dreier; ++w)
            anzahl[w + 1] += anzahl[w];
        std::vector<std::size_t> frei(anzahl.begin(), anzahl.end() - 1);
        for (std::size_t i = 0; i + 2 < n; ++i)
            stellen[frei[dreier(i)]++] = i;

        std::vector<Fund> offen;
        for (std::size_t w = 0; w < Dreier; ++w)
            if (anzahl[w + 1] - anzahl[w] >= 2)
                offen.push_back({3, {stellen.begin() + static_cast<std::ptrdiff_t>(anzahl[w]),
                                     stellen.begin() + static_cast<std::ptrdiff_t>(anzahl[w + 1])}});
        // Each group is followed on letter by letter while it occurs at least
        // twice; it is a longest one where its places part ways.
        while (!offen.empty()) {
            Fund f = std::move(offen.back());
            offen.pop_back();
            if (f.laenge == Kappe) {
                Melden(f);
                continue;
            }
            std::array<std::vector<std::size_t>, 26> weiter;
            for (const std::size_t s : f.stellen)
                if (s + f.laenge < n)
                    weiter[b_[s + f.laenge]].push_back(s);
            const bool alle_gleich = std::any_of(weiter.begin(), weiter.end(),
                                                 [&](const auto& w) { return w.size() == f.stellen.size(); });
            if (!alle_gleich)
                Melden(f);
            for (auto& w : weiter)
                if (w.size() >= 2)
                    offen.push_back({f.laenge + 1, std::move(w)});
        }
        return std::move(funde_);
    }

private:
    // A group that the same letter comes before at every place is part of a longer one.
    void Melden(const Fund& f)
    {
        const std::size_t erste = f.stellen.front();
        const bool links_gleich =
            erste > 0 && std::all_of(f.stellen.begin(), f.stellen.end(),
                                     [&](std::size_t s) { return s > 0 && b_[s - 1] == b_[erste - 1]; });
        if (!links_gleich)
            funde_.push_back(f);
    }

    const std::vector<std::uint8_t>& b_;
    std::vector<Fund> funde_;
};

} // namespace

std::vector<Wiederholung> Wiederholungen(const std::vector<std::uint8_t>& buchstaben, std::size_t hoechstens)
{
    std::vector<Fund> funde = Suche(buchstaben).Alle();
    std::sort(funde.begin(), funde.end(), [](const Fund& a, const Fund& b) {
        if (a.laenge != b.laenge)
            return a.laenge > b.laenge;
        if (a.stellen.size() != b.stellen.size())
            return a.stellen.size() > b.stellen.size();
        return a.stellen.front() < b.stellen.front();
    });
    if (funde.size() > hoechstens)
        funde.resize(hoechstens);

    std::vector<Wiederholung> liste;
    for (const Fund& f : funde) {
        Wiederholung w;
        for (std::size_t i = 0; i < f.laenge; ++i)
            w.Gruppe += static_cast<char>('A' + buchstaben[f.stellen.front() + i]);
        w.Stellen = f.stellen;
        for (std::size_t i = 1; i < f.stellen.size(); ++i)
            w.Abstaende.push_back(f.stellen[i] - f.stellen[i - 1]);
        for (int t = 2; t <= HoechsteSchluessellaenge; ++t)
            if (std::all_of(w.Abstaende.begin(), w.Abstaende.end(),
                            [t](std::size_t d) { return d % static_cast<std::size_t>(t) == 0; }))
                w.Teiler.push_back(t);
        liste.push_back(std::move(w));
    }
    return liste;
}

std::array<int, HoechsteSchluessellaenge + 1> Teilerzahlen(const std::vector<Wiederholung>& liste)
{
    std::array<int, HoechsteSchluessellaenge + 1> zahl{};
    for (const Wiederholung& w : liste)
        for (const std::size_t d : w.Abstaende)
            for (int t = 2; t <= HoechsteSchluessellaenge; ++t)
                zahl[static_cast<std::size_t>(t)] += d % static_cast<std::size_t>(t) == 0;
    return zahl;
}

} // namespace Analyse::VonHand
