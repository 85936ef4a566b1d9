// Keyword substitution: every letter stands for another, one fixed alphabet.
#include "Angriffe.h"

#include <algorithm>
#include <numeric>

namespace Analyse::Intern {

namespace {

// A decoding alphabet and the sample decoded with it; swapping the plain letters
// of two cipher letters rewrites only their places.
class Entschluesselung {
public:
    // Keeps only a pointer to code, so the letters must outlive this object. They index stellen_
    // and must lie in 0..25. klar_ holds no decoding until Setzen has run.
    Entschluesselung(const std::uint8_t* code, std::size_t m) : code_(code), klar_(m), stellen_()
    {
        for (std::size_t i = 0; i < m; ++i)
            stellen_[code[i]].push_back(static_cast<std::uint32_t>(i));
    }

    void Setzen(const std::array<std::uint8_t, 26>& alphabet)
    {
        alphabet_ = alphabet;
        for (std::size_t i = 0; i < klar_.size(); ++i)
            klar_[i] = alphabet_[code_[i]];
    }

    // Undoes itself when called again with the same pair, which Klettern relies on to take back a
    // swap. Only the places of a and b are rewritten, so klar_ must already match alphabet_.
    void Tauschen(int a, int b)
    {
        std::swap(alphabet_[a], alphabet_[b]);
        for (const std::uint32_t i : stellen_[a])
            klar_[i] = alphabet_[a];
        for (const std::uint32_t i : stellen_[b])
            klar_[i] = alphabet_[b];
    }

    bool Kommt(int a) const { return !stellen_[a].empty(); }
    const std::uint8_t* Klar() const { return klar_.data(); }
    const std::array<std::uint8_t, 26>& Alphabet() const { return alphabet_; }

private:
    const std::uint8_t* code_;
    std::vector<std::uint8_t> klar_;
    // For each cipher letter, its positions in the sample, fixed at construction because swaps
    // change only the plain side.
    std::array<std::vector<std::uint32_t>, 26> stellen_;
    std::array<std::uint8_t, 26> alphabet_{};
};

// Swaps pairs of plain letters as long as one makes the text read better.
std::uint32_t Klettern(Entschluesselung& e, const Bewerter& bewerter, Ablauf& ablauf)
{
    std::uint32_t kosten = bewerter.Kosten(e.Klar());
    for (bool besser = true; besser;) {
        besser = false;
        for (int a = 0; a < 26; ++a) {
            if (!e.Kommt(a))
                continue;
            ablauf.Pruefen();
            for (int b = 0; b < 26; ++b) {
                // With both letters present, the pair was already tried from b's side in this
                // sweep. An absent b stays in, since swapping with it brings in a plain letter not
                // yet used. If only 2 and 7 occur, a = 2 tries 25 partners and a = 7 tries 24.
                if (b == a || (b < a && e.Kommt(b)))
                    continue;
                e.Tauschen(a, b);
                const std::uint32_t neu = bewerter.Kosten(e.Klar());
                // Strictly less: each kept swap lowers a whole number, so the climb must end;
                // accepting equal costs could swap back and forth forever.
                if (neu < kosten) {
                    kosten = neu;
                    besser = true;
                } else {
                    e.Tauschen(a, b);
                }
            }
        }
    }
    return kosten;
}

} // namespace

Zuordnung SubstitutionBrechen(const Vorlage& vorlage, const Bewerter& bewerter, Ablauf& ablauf)
{
    constexpr int Neustarts = 30;
    const std::size_t m = bewerter.Laenge();
    const std::uint8_t* code = vorlage.Buchstaben();
    Entschluesselung e(code, m);

    // Start: the most frequent cipher letter stands for the language's most frequent letter, and so on.
    const std::array<std::uint32_t, 26> anzahl = Zaehlen(code, m);
    std::array<std::uint8_t, 26> nachAnzahl, nachAnteil;
    std::iota(nachAnzahl.begin(), nachAnzahl.end(), 0);
    std::iota(nachAnteil.begin(), nachAnteil.end(), 0);
    const Verteilung& anteile = bewerter.Modell().Anteile();
    // Ties keep alphabetical order. If cipher letter 23 is the most frequent and plain letter 4
    // has the largest share, start[23] becomes 4.
    std::stable_sort(nachAnzahl.begin(), nachAnzahl.end(), [&](int a, int b) { return anzahl[a] > anzahl[b]; });
    std::stable_sort(nachAnteil.begin(), nachAnteil.end(), [&](int a, int b) { return anteile[a] > anteile[b]; });
    std::array<std::uint8_t, 26> start{};
    for (int i = 0; i < 26; ++i)
        start[nachAnzahl[i]] = nachAnteil[i];

    // Each random swap takes its first letter from here, as swapping two absent letters would
    // leave the decoding unchanged.
    std::vector<int> kommen;
    for (int a = 0; a < 26; ++a)
        if (anzahl[a])
            kommen.push_back(a);

    Zufall zufall(vorlage.Saat());
    e.Setzen(start);
    const std::uint32_t kosten = Klettern(e, bewerter, ablauf);
    Zuordnung beste{e.Alphabet(), kosten};
    for (int neu = 1; neu < Neustarts; ++neu) {
        ablauf.Stand(static_cast<double>(neu) / Neustarts);
        // From the best so far, a few random swaps away.
        e.Setzen(beste.klar);
        // Two to five swaps, enough to leave the local optimum while keeping most of the alphabet.
        const int schritte = 2 + static_cast<int>(zufall.Unter(4));
        for (int s = 0; s < schritte; ++s)
            e.Tauschen(kommen[zufall.Unter(static_cast<std::uint32_t>(kommen.size()))],
                       static_cast<int>(zufall.Unter(26)));
        const std::uint32_t kosten = Klettern(e, bewerter, ablauf);
        if (kosten < beste.kosten) {
            beste.kosten = kosten;
            beste.klar = e.Alphabet();
        }
    }
    // Cipher letters absent from the sample merely hold the leftover plain letters; the cost says
    // nothing about them.
    return beste;
}

} // namespace Analyse::Intern
