// Keyword substitution: every letter stands for another, one fixed alphabet.
#include "Angriffe.h"
#include "Wortmodell.h"

#include <algorithm>
#include <cassert>
#include <numeric>

namespace Analyse::Intern {

namespace {

// The sample as symbols (its letters, and a boundary between its runs) and the
// plain text of a decoding alphabet, its cost a sum of one term per symbol: the
// cost of that symbol after the three before it. Swapping the plain letters of
// two cipher letters changes only the terms whose four symbols hold one of them,
// so only those are scored again; where words count, so are the words that hold
// those terms (each closed word owns its letters' terms and its boundary's).
class Suche {
public:
    Suche(const Vorlage& vorlage, const Textbewerter& bewerter, bool mitWoertern)
        : quad_(bewerter.Quadgramme().Modell().Quad()), woerter_(mitWoertern ? bewerter.Woerter() : nullptr)
    {
        const std::uint8_t* code = vorlage.Buchstaben();
        std::size_t i = 0;
        for (const std::uint32_t ende : bewerter.LaufEnde()) {
            if (!code_.empty()) {
                lauf_.push_back(static_cast<std::uint32_t>(laeufe_.size() - 1));
                code_.push_back(Grenze);
            }
            laeufe_.push_back(static_cast<std::uint32_t>(code_.size()));
            for (; i < ende; ++i) {
                stellen_[code[i]].push_back(static_cast<std::uint32_t>(code_.size()));
                lauf_.push_back(static_cast<std::uint32_t>(laeufe_.size() - 1));
                code_.push_back(code[i]);
            }
        }
        laeufe_.push_back(static_cast<std::uint32_t>(code_.size()));
        klar_.assign(code_.size() + 3, Grenze);
        term_.assign(code_.size(), 0);
        neu_.assign(code_.size(), 0);
        marke_.assign(code_.size(), 0);
        wort_.assign(laeufe_.size() - 1, 0);
        neuesWort_.assign(laeufe_.size() - 1, 0);
        wortMarke_.assign(laeufe_.size() - 1, 0);
    }

    void Setzen(const std::array<std::uint8_t, 26>& alphabet)
    {
        alphabet_ = alphabet;
        for (std::size_t j = 0; j < code_.size(); ++j)
            klar_[j + 3] = code_[j] == Grenze ? Grenze : alphabet_[code_[j]];
        kosten_ = 0;
        for (std::size_t j = 0; j < code_.size(); ++j)
            kosten_ += term_[j] = Term(j);
        if (woerter_) {
            kosten_ = 0;
            for (std::size_t r = 0; r < wort_.size(); ++r)
                kosten_ += wort_[r] = Wort(r, false);
        }
    }

    // What swapping the plain letters of cipher letters a and b would change the
    // cost by; Annehmen() then makes it so, Verwerfen() leaves it.
    std::int32_t Tauschen(int a, int b)
    {
        a_ = a;
        b_ = b;
        if (++stempel_ == 0) {
            std::fill(marke_.begin(), marke_.end(), 0);
            std::fill(wortMarke_.begin(), wortMarke_.end(), 0);
            stempel_ = 1;
        }
        betroffen_.clear();
        for (const int c : {a, b})
            for (const std::uint32_t p : stellen_[c])
                for (std::uint32_t j = p; j < p + 4 && j < code_.size(); ++j)
                    if (marke_[j] != stempel_) {
                        marke_[j] = stempel_;
                        betroffen_.push_back(j);
                    }
        Schreiben(alphabet_[b], alphabet_[a]);
        std::int32_t delta = 0;
        for (const std::uint32_t j : betroffen_) {
            neu_[j] = Term(j);
            delta += static_cast<std::int32_t>(neu_[j]) - static_cast<std::int32_t>(term_[j]);
        }
        if (woerter_) {
            delta = 0;
            betroffeneWoerter_.clear();
            for (const std::uint32_t j : betroffen_) {
                const std::uint32_t r = lauf_[j];
                if (wortMarke_[r] != stempel_) {
                    wortMarke_[r] = stempel_;
                    betroffeneWoerter_.push_back(r);
                    neuesWort_[r] = Wort(r, true);
                    delta += static_cast<std::int32_t>(neuesWort_[r]) - static_cast<std::int32_t>(wort_[r]);
                }
            }
        }
        delta_ = delta;
        return delta;
    }
    void Annehmen()
    {
        for (const std::uint32_t j : betroffen_)
            term_[j] = neu_[j];
        if (woerter_)
            for (const std::uint32_t r : betroffeneWoerter_)
                wort_[r] = neuesWort_[r];
        std::swap(alphabet_[a_], alphabet_[b_]);
        kosten_ = static_cast<std::uint32_t>(static_cast<std::int64_t>(kosten_) + delta_);
    }
    void Verwerfen() { Schreiben(alphabet_[a_], alphabet_[b_]); }

    bool Kommt(int c) const { return !stellen_[c].empty(); }
    std::uint32_t Kosten() const { return kosten_; }
    const std::array<std::uint8_t, 26>& Alphabet() const { return alphabet_; }

private:
    std::uint32_t Term(std::size_t j) const
    {
        return quad_[((static_cast<std::uint32_t>(klar_[j]) * Symbole + klar_[j + 1]) * Symbole + klar_[j + 2]) *
                         Symbole +
                     klar_[j + 3]];
    }
    // The cost of run r: its terms (the new ones where a swap is being tried),
    // mixed with its cost as a word (as the start of one, for the last run).
    std::uint32_t Wort(std::size_t r, bool neu) const
    {
        const std::uint32_t von = laeufe_[r], bis = laeufe_[r + 1];
        std::uint32_t summe = 0;
        std::uint64_t schluessel = Wortmodell::Leer;
        for (std::uint32_t j = von; j < bis; ++j) {
            summe += neu && marke_[j] == stempel_ ? neu_[j] : term_[j];
            if (code_[j] != Grenze)
                schluessel = Wortmodell::Weiter(schluessel, klar_[j + 3]);
        }
        return r + 2 < laeufe_.size() ? woerter_->Geschlossen(schluessel, summe) : woerter_->Offen(schluessel, summe);
    }
    // The plain letters of cipher letters a_ and b_ as pa and pb.
    void Schreiben(std::uint8_t pa, std::uint8_t pb)
    {
        for (const std::uint32_t p : stellen_[a_])
            klar_[p + 3] = pa;
        for (const std::uint32_t p : stellen_[b_])
            klar_[p + 3] = pb;
    }

    const std::uint8_t* quad_;
    const Wortmodell* woerter_;
    std::vector<std::uint8_t> code_;  // cipher letters, Grenze between runs
    std::vector<std::uint8_t> klar_;  // three boundaries, then the plain symbols
    std::vector<std::uint32_t> term_, neu_;
    std::vector<std::uint32_t> marke_;
    std::uint32_t stempel_ = 0;
    std::vector<std::uint32_t> betroffen_;
    std::array<std::vector<std::uint32_t>, 26> stellen_;
    // Words: the first symbol of each run (and one past the last), each symbol's
    // run (a boundary belongs to the run it closes), and each run's cost.
    std::vector<std::uint32_t> laeufe_, lauf_;
    std::vector<std::uint32_t> wort_, neuesWort_, wortMarke_, betroffeneWoerter_;
    std::array<std::uint8_t, 26> alphabet_{};
    std::uint32_t kosten_ = 0;
    int a_ = 0, b_ = 0;
    std::int32_t delta_ = 0;
};

// The same moves for a score that takes the whole text at once (letters alone
// split into words): each swap rescores the sample.
class Vollsuche {
public:
    Vollsuche(const Vorlage& vorlage, const Textbewerter& bewerter)
        : bewerter_(bewerter), code_(vorlage.Buchstaben()), klar_(bewerter.Laenge())
    {
        for (std::size_t i = 0; i < klar_.size(); ++i)
            kommt_[code_[i]] = true;
    }

    void Setzen(const std::array<std::uint8_t, 26>& alphabet)
    {
        alphabet_ = alphabet;
        for (std::size_t i = 0; i < klar_.size(); ++i)
            klar_[i] = alphabet_[code_[i]];
        kosten_ = bewerter_.Kosten(klar_.data());
    }
    std::int32_t Tauschen(int a, int b)
    {
        a_ = a;
        b_ = b;
        Schreiben(alphabet_[b], alphabet_[a]);
        neu_ = bewerter_.Kosten(klar_.data());
        return static_cast<std::int32_t>(static_cast<std::int64_t>(neu_) - kosten_);
    }
    void Annehmen()
    {
        std::swap(alphabet_[a_], alphabet_[b_]);
        kosten_ = neu_;
    }
    void Verwerfen() { Schreiben(alphabet_[a_], alphabet_[b_]); }

    bool Kommt(int c) const { return kommt_[c]; }
    std::uint32_t Kosten() const { return kosten_; }
    const std::array<std::uint8_t, 26>& Alphabet() const { return alphabet_; }

private:
    void Schreiben(std::uint8_t pa, std::uint8_t pb)
    {
        for (std::size_t i = 0; i < klar_.size(); ++i)
            if (code_[i] == a_)
                klar_[i] = pa;
            else if (code_[i] == b_)
                klar_[i] = pb;
    }

    const Textbewerter& bewerter_;
    const std::uint8_t* code_;
    std::vector<std::uint8_t> klar_;
    std::array<bool, 26> kommt_{};
    std::array<std::uint8_t, 26> alphabet_{};
    std::uint32_t kosten_ = 0, neu_ = 0;
    int a_ = 0, b_ = 0;
};

// Swaps pairs of plain letters as long as one makes the text read better.
template <typename S>
void Klettern(S& s, Ablauf& ablauf)
{
    for (bool besser = true; besser;) {
        besser = false;
        for (int a = 0; a < 26; ++a) {
            if (!s.Kommt(a))
                continue;
            ablauf.Pruefen();
            for (int b = 0; b < 26; ++b) {
                if (b == a || (b < a && s.Kommt(b)))
                    continue;
                if (s.Tauschen(a, b) < 0) {
                    s.Annehmen();
                    besser = true;
                } else {
                    s.Verwerfen();
                }
            }
        }
    }
}

// From the best so far, a few random swaps away, and up again: neustarts times.
template <typename S>
Zuordnung Suchen(S& s, const std::array<std::uint8_t, 26>& start, const std::vector<int>& kommen, int neustarts,
                 Zufall& zufall, Ablauf& ablauf, double von, double bis)
{
    s.Setzen(start);
    Klettern(s, ablauf);
    Zuordnung beste{s.Alphabet(), s.Kosten()};
    for (int neu = 1; neu < neustarts; ++neu) {
        ablauf.Stand(von + (bis - von) * neu / neustarts);
        s.Setzen(beste.klar);
        const int schritte = 2 + static_cast<int>(zufall.Unter(4));
        for (int k = 0; k < schritte; ++k) {
            s.Tauschen(kommen[zufall.Unter(static_cast<std::uint32_t>(kommen.size()))],
                       static_cast<int>(zufall.Unter(26)));
            s.Annehmen();
        }
        Klettern(s, ablauf);
        if (s.Kosten() < beste.kosten) {
            beste.kosten = s.Kosten();
            beste.klar = s.Alphabet();
        }
    }
    return beste;
}

// Climbs: at least this many, and as many as make this many letters scored
// over all climbs; where words count, a fifth of that again with them.
constexpr int MindestNeustarts = 30;
constexpr std::size_t Arbeit = 45000;
constexpr int WortAnteil = 5;
// Letters alone split into words rescore the whole sample at every swap: a few climbs.
constexpr int ZerlegtNeustarts = 4;

// Whether the sample repeats a stretch of its letters over and over (each
// letter equal to the one a period on, nearly everywhere, over at least
// Wiederholt letters): an alphabet keeps the cycle, and no language has one.
constexpr std::size_t Wiederholt = 20;
bool Zyklisch(const std::uint8_t* b, std::size_t m)
{
    for (std::size_t p = 1; p + Wiederholt <= m; ++p) {
        const std::size_t erlaubt = (m - p) / 10; // letters that may break the cycle
        std::size_t anders = 0;
        for (std::size_t i = 0; i + p < m && anders <= erlaubt; ++i)
            anders += b[i] != b[i + p];
        if (anders <= erlaubt)
            return true;
    }
    return false;
}

} // namespace

Zuordnung SubstitutionBrechen(const Vorlage& vorlage, const Bewerter& bewerter, Ablauf& ablauf)
{
    const std::size_t m = bewerter.Laenge();
    const std::uint8_t* code = vorlage.Buchstaben();
    const Textbewerter text(vorlage, bewerter);

    // Start: the most frequent cipher letter stands for the language's most frequent letter, and so on.
    const std::array<std::uint32_t, 26> anzahl = Zaehlen(code, m);
    std::array<std::uint8_t, 26> nachAnzahl, nachAnteil;
    std::iota(nachAnzahl.begin(), nachAnzahl.end(), 0);
    std::iota(nachAnteil.begin(), nachAnteil.end(), 0);
    const Verteilung& anteile = bewerter.Modell().Anteile();
    std::stable_sort(nachAnzahl.begin(), nachAnzahl.end(), [&](int a, int b) { return anzahl[a] > anzahl[b]; });
    std::stable_sort(nachAnteil.begin(), nachAnteil.end(), [&](int a, int b) { return anteile[a] > anteile[b]; });
    std::array<std::uint8_t, 26> start{};
    for (int i = 0; i < 26; ++i)
        start[nachAnzahl[i]] = nachAnteil[i];

    std::vector<int> kommen;
    for (int a = 0; a < 26; ++a)
        if (anzahl[a])
            kommen.push_back(a);
    if (kommen.empty() || Zyklisch(code, m))
        return {};

    // A short text has many alphabets that read nearly as well, and its climbs are
    // cheap: it gets more of them, for about the same work as a long one.
    const int neustarts = std::max<int>(MindestNeustarts, static_cast<int>(Arbeit / std::max<std::size_t>(m, 1)));
    Zufall zufall(vorlage.Saat());
    Suche quad(vorlage, text, false);
    const bool woerter = text.Art_() != Textbewerter::Art::Quadgramme;
    Zuordnung beste = Suchen(quad, start, kommen, neustarts, zufall, ablauf, 0, woerter ? 0.5 : 1);
    // Then with the words, from there: scoring them costs several times as
    // much, and the quadgrams have found the region already.
    if (text.Art_() == Textbewerter::Art::Woerter) {
        Suche mitWoertern(vorlage, text, true);
        beste = Suchen(mitWoertern, beste.klar, kommen, std::max(MindestNeustarts, neustarts / WortAnteil), zufall,
                       ablauf, 0.5, 1);
    } else if (woerter) {
        Vollsuche zerlegt(vorlage, text);
        beste = Suchen(zerlegt, beste.klar, kommen, ZerlegtNeustarts, zufall, ablauf, 0.5, 1);
    }
    assert(beste.kosten == [&] {
        std::vector<std::uint8_t> klar(m);
        for (std::size_t i = 0; i < m; ++i)
            klar[i] = beste.klar[code[i]];
        return text.Kosten(klar.data());
    }());
    return beste;
}

} // namespace Analyse::Intern
