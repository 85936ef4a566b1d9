/*
 * Ties a substitution's mapping from cipher to plain letters to a keyword that could have built
 * it, and ranks mappings by the text's cost plus the keyword's price, lower being better. The
 * search alternates two moves until neither gains: letting go of a few letters to get a shorter
 * keyword, and swapping two plain letters. Vorsprung then measures how far a finished mapping
 * leads its neighbours. All these trials score through Kosten, which writes its decoded text into
 * the shared buffer klar_, so one Schluesselwertung must not score from two threads at once.
 */
#include "Schluesselwort.h"

#include "Angriffe.h"
#include "Codealgo.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Analyse::Intern {

// Tries lengths from 0 up and returns at the first that fits, which makes the result the shortest.
// The plain letters of the occurring cipher letters must differ, as soll holds one cipher letter
// per place. With A and B swapped and all else in order, length 0 fails because A at place 1 would
// need 0 - 1 keyword letters below it; length 1 fits and gives "B".
std::string KuerzestesSchluesselwort(const std::array<std::uint8_t, 26>& klar, const std::array<bool, 26>& kommt)
{
    // The alphabet's entry at plain letter p must be the cipher letter soll[p] (-1: free).
    std::array<int, 26> soll;
    soll.fill(-1);
    for (int c = 0; c < 26; ++c)
        if (kommt[c])
            soll[klar[c]] = c;
    for (int laenge = 0; laenge <= 26; ++laenge) {
        // Entries 0..laenge-1 are the keyword's letters S; the rest is the letters
        // not in S, in order. So a letter soll[p] for p < laenge is in S; one for
        // p >= laenge is not, and exactly soll[p] - (p - laenge) letters of S lie below it.
        std::array<int, 26> muss; // 1: in S, 0: not in S, -1: either
        muss.fill(-1);
        constexpr int Beliebig = -1;
        std::array<int, 26> darunter;
        darunter.fill(Beliebig);
        bool geht = true;
        for (int p = 0; p < 26; ++p) {
            if (soll[p] < 0)
                continue;
            if (p < laenge) {
                muss[soll[p]] = 1;
            } else {
                muss[soll[p]] = 0;
                // For length 2 and D wanted at place 4, this is 3 - (4 - 2) = 1: one keyword
                // letter must lie below D, as in the alphabet A Z B C D of the keyword "AZ".
                darunter[soll[p]] = soll[p] - (p - laenge);
                geht = geht && darunter[soll[p]] >= 0;
            }
        }
        if (!geht)
            continue;
        // moeglich[x][s]: letters x..25 can complete S from s members below x.
        std::array<std::array<bool, 27>, 27> moeglich{};
        // All 26 letters decided and exactly laenge of them taken is the one valid end; the table
        // is filled backwards from it.
        moeglich[26][laenge] = true;
        for (int x = 25; x >= 0; --x)
            for (int s = 0; s <= 26; ++s) {
                // A letter of the tail fits only with its exact count of keyword letters below it,
                // so other values of s stay false here.
                if (darunter[x] != Beliebig && darunter[x] != s)
                    continue;
                const bool rein = muss[x] != 0 && s < 26 && moeglich[x + 1][s + 1];
                const bool raus = muss[x] != 1 && moeglich[x + 1][s];
                moeglich[x][s] = rein || raus;
            }
        if (!moeglich[0][0])
            continue;
        std::array<bool, 26> drin{};
        // Walks forward from the state (0, 0), known to be possible. Each step moves to another
        // possible state, so a letter that cannot stay out can surely go in, and the walk ends
        // with laenge letters taken.
        for (int x = 0, s = 0; x < 26; ++x) {
            // Free letters stay out where they can, so that the rest runs on in order.
            drin[x] = !(muss[x] != 1 && moeglich[x + 1][s]);
            s += drin[x];
        }
        std::string wort(static_cast<std::size_t>(laenge), ' ');
        std::array<bool, 26> gesetzt{};
        for (int p = 0; p < laenge; ++p)
            if (soll[p] >= 0) {
                wort[p] = static_cast<char>('A' + soll[p]);
                gesetzt[soll[p]] = true;
            }
        // Keyword places that no occurring letter fixes take the chosen letters left over, in
        // ascending order. drin holds exactly laenge letters, the fixed ones among them, so x
        // finds one for each open place before it runs past Z.
        int x = 0;
        for (int p = 0; p < laenge; ++p)
            if (wort[p] == ' ') {
                while (!drin[x] || gesetzt[x])
                    ++x;
                wort[p] = static_cast<char>('A' + x++);
            }
        return wort;
    }
    return "ABCDEFGHIJKLMNOPQRSTUVWXYZ"; // not reached: 26 letters always fit
}

std::array<std::uint8_t, 26> Entschluesselungsalphabet(const std::string& schluesselwort)
{
    Codealgo::TAlphabet alphabet;
    Codealgo::Alphabet_Erzeugen(schluesselwort, alphabet);
    std::array<std::uint8_t, 26> klar{};
    // Inverts the alphabet: it lists the cipher letter at each plain place, while the result is
    // indexed by cipher letter.
    for (int p = 0; p < 26; ++p)
        klar[alphabet[p] - 'A'] = static_cast<std::uint8_t>(p);
    return klar;
}

// Keeps references to vorlage and bewerter, so both must outlive this object. The size of klar_
// sets how many letters Kosten decodes, and vorlage must hold at least that many.
Schluesselwertung::Schluesselwertung(const Vorlage& vorlage, const Textbewerter& bewerter,
                                     const std::array<bool, 26>& kommt)
    : vorlage_(vorlage), bewerter_(bewerter), kommt_(kommt), klar_(bewerter.Laenge()),
      quad_(Sprachmodell::Von(bewerter.Quadgramme().Modell().Sprache_(), vorlage.Schreibung_(), Form::Woerter).Quad())
{
}

std::uint32_t Schluesselwertung::Preis(const std::string& wort) const
{
    const double zufaellig = JeBuchstabe * static_cast<double>(wort.size());
    // The keyword as written may have held a letter more than once, and only its
    // first place is left: before each letter (and at the end) one letter of those
    // before it may stand again. The cheapest such word, a few contexts kept.
    constexpr std::size_t Behalten = 32;
    // A partial reading of the keyword: its last three symbols as a base-Symbole number, and its
    // cost so far. Two readings with the same context cost the same from here on, so merken keeps
    // just the cheaper one.
    struct Stand {
        std::uint32_t kontext, kosten;
    };
    const auto weiter = [this](const Stand& s, std::uint32_t b) {
        return Stand{(s.kontext % (Symbole * Symbole)) * Symbole + b, s.kosten + quad_[s.kontext * Symbole + b]};
    };
    std::vector<Stand> jetzt{{StartKontext, 0}}, neu;
    const auto merken = [&neu](const Stand& s) {
        for (Stand& t : neu)
            if (t.kontext == s.kontext) {
                t.kosten = std::min(t.kosten, s.kosten);
                return;
            }
        neu.push_back(s);
    };
    // Extends each kept reading by b, once directly and once for each earlier letter put in before
    // it. For "HALO", the step to O also tries a second L and so reaches "HALLO". The added letter
    // pays its own cost, so it stays only where it makes the whole read cheaper.
    const auto schritt = [&](std::size_t i, std::uint32_t b) {
        neu.clear();
        for (const Stand& s : jetzt) {
            // After the closing gap no context is needed any more. Setting it to 0 merges all
            // readings into one entry that holds the lowest total.
            merken(b == Grenze ? Stand{0, s.kosten + quad_[s.kontext * Symbole + Grenze]} : weiter(s, b));
            for (std::size_t j = 0; j < i; ++j) {
                const Stand t = weiter(s, static_cast<std::uint32_t>(wort[j] - 'A'));
                merken(b == Grenze ? Stand{0, t.kosten + quad_[t.kontext * Symbole + Grenze]} : weiter(t, b));
            }
        }
        std::sort(neu.begin(), neu.end(), [](const Stand& a, const Stand& b) { return a.kosten < b.kosten; });
        if (neu.size() > Behalten)
            neu.resize(Behalten);
        std::swap(jetzt, neu);
    };
    for (std::size_t i = 0; i < wort.size(); ++i)
        schritt(i, static_cast<std::uint32_t>(wort[i] - 'A'));
    schritt(wort.size(), Grenze);
    const double sprachlich = jetzt.front().kosten;
    // -log2(2^-a + 2^-b) in 1/8 bits: the halves' one bit is the same for every keyword, and left out.
    const double d = std::abs(zufaellig - sprachlich) / 8;
    // Two equal prices of 120 give 120 - 8 = 112, one bit less; with 80 between them the
    // correction rounds away and the smaller price stands.
    return static_cast<std::uint32_t>(std::lround(std::min(zufaellig, sprachlich) - 8 * std::log2(1 + std::exp2(-d))));
}

// Does not check that wort builds zuordnung: the caller must pass a matching pair, or the price
// belongs to another alphabet.
std::uint32_t Schluesselwertung::Kosten(const std::array<std::uint8_t, 26>& zuordnung, const std::string& wort)
{
    for (std::size_t i = 0; i < klar_.size(); ++i)
        klar_[i] = zuordnung[vorlage_.Buchstaben()[i]];
    return bewerter_.Kosten(klar_.data()) + Preis(wort);
}

std::uint32_t Schluesselwertung::Kosten(const std::array<std::uint8_t, 26>& zuordnung)
{
    return Kosten(zuordnung, KuerzestesSchluesselwort(zuordnung, kommt_));
}

// Each round tries every single letter (a equal to b) and every pair, then takes only the best
// gain. A round must lower the cost strictly to be followed by another, so the loop ends.
// zuordnung is changed in place and matches the returned word.
std::string Schluesselwertung::Verkuerzen(std::array<std::uint8_t, 26>& zuordnung, Ablauf& ablauf)
{
    std::string wort = KuerzestesSchluesselwort(zuordnung, kommt_);
    std::uint32_t jetzt = Kosten(zuordnung, wort);
    std::vector<int> buchstaben;
    for (int c = 0; c < 26; ++c)
        if (kommt_[c])
            buchstaben.push_back(c);
    for (bool besser = true; besser;) {
        besser = false;
        std::string besteWort;
        std::array<std::uint8_t, 26> besteZuordnung{};
        std::uint32_t beste = jetzt;
        for (std::size_t a = 0; a < buchstaben.size(); ++a)
            for (std::size_t b = a; b < buchstaben.size(); ++b) {
                ablauf.Pruefen();
                std::array<bool, 26> ohne = kommt_;
                ohne[buchstaben[a]] = ohne[buchstaben[b]] = false;
                const std::string kuerzer = KuerzestesSchluesselwort(zuordnung, ohne);
                if (kuerzer.size() >= wort.size())
                    continue;
                // The shorter keyword's full alphabet replaces the whole mapping, so the released
                // letters land where that keyword puts them, and the text is scored with them
                // there.
                const auto z = Entschluesselungsalphabet(kuerzer);
                const std::uint32_t k = Kosten(z, kuerzer);
                if (k < beste) {
                    beste = k;
                    besteWort = kuerzer;
                    besteZuordnung = z;
                }
            }
        if (beste < jetzt) {
            jetzt = beste;
            wort = besteWort;
            zuordnung = besteZuordnung;
            besser = true;
        }
    }
    return wort;
}

// A swap that helps is kept at once, and the following pairs are tried from the new mapping. Any
// gain leads back to Verkuerzen, since a swap can open the way to a shorter keyword. The result is
// best only against single swaps and such releases, not against all alphabets.
std::string Schluesselwertung::Verbessern(std::array<std::uint8_t, 26>& zuordnung, Ablauf& ablauf)
{
    for (;;) {
        std::string wort = Verkuerzen(zuordnung, ablauf);
        std::uint32_t jetzt = Kosten(zuordnung, wort);
        bool besser = false;
        for (int a = 0; a < 26; ++a)
            for (int b = a + 1; b < 26; ++b) {
                // Swapping two letters that do not occur changes neither the decoded text nor the
                // keyword, so the cost would be the same.
                if (!kommt_[a] && !kommt_[b])
                    continue;
                ablauf.Pruefen();
                std::swap(zuordnung[a], zuordnung[b]);
                const std::string w = KuerzestesSchluesselwort(zuordnung, kommt_);
                const std::uint32_t k = Kosten(zuordnung, w);
                if (k < jetzt) {
                    jetzt = k;
                    wort = w;
                    besser = true;
                } else {
                    std::swap(zuordnung[a], zuordnung[b]);
                }
            }
        if (!besser)
            return wort;
    }
}

std::uint32_t Schluesselwertung::Vorsprung(const std::array<std::uint8_t, 26>& zuordnung, Ablauf& ablauf,
                                          const std::function<bool(const std::array<std::uint8_t, 26>&)>& istWort,
                                          std::uint32_t nah)
{
    const std::uint32_t jetzt = Kosten(zuordnung);
    // Stays at this maximum if no letter occurs, as there is then no rival to compare.
    std::uint32_t vorsprung = UINT32_MAX;
    std::vector<std::pair<std::uint32_t, std::array<std::uint8_t, 26>>> nahe;
    for (int a = 0; a < 26; ++a)
        for (int b = a + 1; b < 26; ++b) {
            if (!kommt_[a] && !kommt_[b])
                continue;
            ablauf.Pruefen();
            std::array<std::uint8_t, 26> z = zuordnung;
            std::swap(z[a], z[b]);
            const std::uint32_t k = Kosten(z);
            // A rival cheaper than the answer counts as a lead of 0; the plain unsigned difference
            // would wrap round to a huge one.
            const std::uint32_t v = k > jetzt ? k - jetzt : 0;
            if (istWort && v < nah)
                nahe.emplace_back(v, z);
            else
                vorsprung = std::min(vorsprung, v);
        }
    // Only the few rivals that come close are looked up in the word list.
    for (const auto& [v, z] : nahe) {
        ablauf.Pruefen();
        // A rival 30 behind whose alphabet no word builds counts as 30 + 80 = 110, so another
        // rival may then be the nearest and set the result.
        vorsprung = std::min(vorsprung, istWort(z) ? v : v + WortVorsprung);
    }
    return vorsprung;
}

} // namespace Analyse::Intern
