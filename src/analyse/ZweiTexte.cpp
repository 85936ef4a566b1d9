// "Zwei Texte, ein Block": the verdict on two coded texts, the texts and the pad
// found, and the places where a guessed word fits.
#include "Analyse.h"

#include "Codealgo.h"
#include "Paarsuche.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

namespace Analyse {

using namespace Intern;

namespace {

// Below this many common letters nothing can be told.
constexpr std::size_t MindestBuchstaben = 20;
// When at least this share of the places hold the same letter in both coded
// texts, the plain texts are (nearly) the same there, and any text fits them.
// Two texts of a language agree at about 7 % of their places.
constexpr double GleichAnteil = 0.5;
// The odds (log2) that the difference needs before the pair is taken for one pad:
// Paar::BelegSchwelle. Two pads give a difference of random letters; the sum over
// all pairs of texts is a likelihood ratio whose mean under random letters is 1
// (each context's 26 letters sum to 1 in the model), so it reaches 2^20 in fewer
// than one of 2^20 pairs (Markov's inequality); 2 bits more for choosing among four
// pairs of languages. The search sums over the histories it keeps only, so the
// odds it gives are never more than the true ones. Measured on 1,200 held-out
// pairs without one pad (two pads, a text and random letters; 100 to 400 letters),
// the highest was -66 bits: the bound is far from reached. Pairs of one pad give
// what their two texts' letters have over random letters together: 300 letters
// each a median of 134 bits, 100 letters 48, with one in ten below 37 and 7 bits
// (texts of names, lists or code read like no language and fall short).
constexpr double BelegSchwelle = Paar::BelegSchwelle;
// Histories kept per place, and for choosing the languages on the first letters.
// With the letter groups alone, 300 to 3,000 histories found the same share of
// letters right. With the words, the likeliest history of a place may lose to one
// that ends in a known word a few letters later, and more histories pay: on 600
// held-out pairs of 300 letters each, 1,000 histories read 418 with 95 % of their
// letters right and 2,000 histories 70 in 100, against 394 with 500 (5,000 did no
// better than 2,000). A search takes time with the histories times the letters:
// 2,000 up to 2,500 letters, then fewer, down to 500 for 10,000 letters and more.
// Fewer histories are surer of themselves: Paar::SicherheitSchwelle.
constexpr std::size_t BreiteHoechstens = 2000, BreiteWenigstens = 500;
std::size_t Breite(std::size_t n)
{
    return std::clamp<std::size_t>(BreiteHoechstens * Paar::VolleSucheBis / std::max<std::size_t>(n, 1),
                                   BreiteWenigstens, BreiteHoechstens);
}
constexpr std::size_t SprachProbe = 200, SprachBreite = 200;

constexpr Sprache Sprachen[] = {Sprache::Deutsch, Sprache::Englisch};

struct Abbruch {};

// Progress over the work units of one run, and the test for cancelling.
class Fortgang {
public:
    Fortgang(const Steuerung& steuerung, double einheiten) : steuerung_(steuerung), einheiten_(einheiten) {}

    void Einheit()
    {
        if (steuerung_.Abbrechen && steuerung_.Abbrechen->load(std::memory_order_relaxed))
            throw Abbruch{};
        const double stand = std::min(1.0, ++fertig_ / einheiten_);
        if (steuerung_.Fortschritt && stand >= gemeldet_ + 0.01) {
            gemeldet_ = stand;
            steuerung_.Fortschritt(stand);
        }
    }

private:
    const Steuerung& steuerung_;
    double einheiten_, fertig_ = 0, gemeldet_ = 0;
};

// The letter of text 1 that a letter w of text t at place i stands for.
int AlsText1(const Buchstabenfolge& t1, const Buchstabenfolge& t2, int text, std::size_t i, int w)
{
    return text == 1 ? w : (w - t2.buchstaben[i] + t1.buchstaben[i] + 26) % 26;
}

std::vector<std::int8_t> Festgelegt(const Buchstabenfolge& t1, const Buchstabenfolge& t2, std::size_t n,
                                    const std::vector<Festlegung>& festgelegt)
{
    std::vector<std::int8_t> fest;
    for (const Festlegung& f : festgelegt) {
        const Buchstabenfolge wort = Buchstaben_lesen(f.Wort);
        for (std::size_t j = 0; j < wort.Anzahl(); ++j) {
            const std::size_t i = f.Stelle + j;
            if (i >= n || (f.Text != 1 && f.Text != 2))
                continue;
            fest.resize(n, -1);
            fest[i] = static_cast<std::int8_t>(AlsText1(t1, t2, f.Text, i, wort.buchstaben[j]));
        }
    }
    return fest;
}

// The text up to its first Ctrl-Z with its first n letters replaced.
std::string Einsetzen(std::string_view text, const Buchstabenfolge& f, const std::vector<std::uint8_t>& buchstaben)
{
    std::string s(Codealgo::BisCtrlZ(text));
    for (std::size_t i = 0; i < buchstaben.size(); ++i)
        s[f.stelle[i]] = static_cast<char>('A' + buchstaben[i]);
    return s;
}

Paar Suchen_und_urteilen(const std::string& code1, const std::string& code2, const std::vector<Festlegung>& festgelegt,
                         const Steuerung& steuerung)
{
    Paar p;
    const Buchstabenfolge t1 = Buchstaben_lesen(code1), t2 = Buchstaben_lesen(code2);
    p.Buchstaben1 = t1.Anzahl();
    p.Buchstaben2 = t2.Anzahl();
    const std::size_t n = std::min(t1.Anzahl(), t2.Anzahl());
    for (std::size_t i = 0; i < n; ++i)
        p.GleicheStellen += t1.buchstaben[i] == t2.buchstaben[i];
    if (n == 0) {
        p.Grund_ = Paar::Grund::Leer;
        return p;
    }
    if (static_cast<double>(p.GleicheStellen) >= GleichAnteil * static_cast<double>(n)) {
        p.Grund_ = Paar::Grund::Gleich;
        return p;
    }

    const std::size_t probe = std::min(n, SprachProbe);
    Fortgang fortgang(steuerung, static_cast<double>(4 * probe + 2 * n));
    Suchauftrag auftrag;
    auftrag.text1 = &t1;
    auftrag.text2 = &t2;
    auftrag.fest = Festgelegt(t1, t2, n, festgelegt);
    auftrag.schritt = [&fortgang] { fortgang.Einheit(); };

    // The languages: the pair under which the first letters and gaps are likeliest.
    Suchauftrag wahl = auftrag;
    wahl.n = probe;
    wahl.breite = SprachBreite;
    wahl.rueckwaerts = false;
    if (!wahl.fest.empty())
        wahl.fest.resize(probe);
    double bester = -1e300;
    for (const Sprache s1 : Sprachen)
        for (const Sprache s2 : Sprachen) {
            wahl.modell1 = &Gruppenmodell::Von(s1);
            wahl.modell2 = &Gruppenmodell::Von(s2);
            wahl.woerter1 = &Paarwoerter::Von(s1);
            wahl.woerter2 = &Paarwoerter::Von(s2);
            const double verbund = Suchen(wahl).verbund;
            if (verbund > bester) {
                bester = verbund;
                p.Sprache1 = s1;
                p.Sprache2 = s2;
            }
        }

    auftrag.n = n;
    auftrag.breite = Breite(n);
    auftrag.modell1 = &Gruppenmodell::Von(p.Sprache1);
    auftrag.modell2 = &Gruppenmodell::Von(p.Sprache2);
    auftrag.woerter1 = &Paarwoerter::Von(p.Sprache1);
    auftrag.woerter2 = &Paarwoerter::Von(p.Sprache2);
    const Suchergebnis e = Suchen(auftrag);
    p.Beleg = e.beleg;
    p.Sicherheit = e.sicherheit;

    std::vector<std::uint8_t> klar2(n);
    p.Block.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        klar2[i] = Gegenbuchstabe(t1, t2, i, e.klar1[i]);
        p.Block[i] = static_cast<char>('A' + (t1.buchstaben[i] - e.klar1[i] + 26) % 26);
    }
    p.Klartext1 = Einsetzen(code1, t1, e.klar1);
    p.Klartext2 = Einsetzen(code2, t2, klar2);

    if (n < MindestBuchstaben)
        p.Grund_ = Paar::Grund::ZuKurz;
    else if (p.Beleg < BelegSchwelle)
        p.Grund_ = Paar::Grund::NichtDerselbeBlock;
    else if (p.Sicherheit < Paar::SicherheitSchwelle(n))
        p.Grund_ = Paar::Grund::Unsicher;
    else
        p.Gebrochen = true;
    return p;
}

// -log2 of the probability of a piece of text (letters 0..25, Grenze for a gap)
// after word gaps, under a language.
double Kosten(const std::vector<int>& symbole, const Gruppenmodell& modell)
{
    std::uint8_t kontext[Gruppenmodell::Kontextlaenge];
    std::fill(std::begin(kontext), std::end(kontext), static_cast<std::uint8_t>(Grenze));
    double bits = 0;
    for (const int s : symbole) {
        bits -= std::log2(modell.Wahrscheinlichkeit(kontext, s));
        std::copy(std::begin(kontext) + 1, std::end(kontext), std::begin(kontext));
        kontext[Gruppenmodell::Kontextlaenge - 1] = static_cast<std::uint8_t>(s);
    }
    return bits;
}

} // namespace

Paar ZweiTexteEinBlock(const std::string& Codetext1, const std::string& Codetext2)
{
    bool abgebrochen = false;
    return ZweiTexteEinBlock(Codetext1, Codetext2, {}, Steuerung{}, abgebrochen);
}

Paar ZweiTexteEinBlock(const std::string& Codetext1, const std::string& Codetext2,
                       const std::vector<Festlegung>& festgelegt, const Steuerung& steuerung, bool& Abgebrochen)
{
    Abgebrochen = false;
    try {
        Paar p = Suchen_und_urteilen(Codetext1, Codetext2, festgelegt, steuerung);
        if (steuerung.Fortschritt)
            steuerung.Fortschritt(1.0);
        return p;
    } catch (const Abbruch&) {
        Abgebrochen = true;
        return {};
    }
}

std::vector<Wortstelle> WortStellen(const std::string& Codetext1, const std::string& Codetext2,
                                    const std::string& Wort, std::size_t hoechstens)
{
    const Buchstabenfolge t[2] = {Buchstaben_lesen(Codetext1), Buchstaben_lesen(Codetext2)};
    const Buchstabenfolge wort = Buchstaben_lesen(Wort);
    const std::size_t n = std::min(t[0].Anzahl(), t[1].Anzahl());
    const std::size_t k = wort.Anzahl();
    std::vector<Wortstelle> stellen;
    if (k == 0 || k > n)
        return stellen;
    for (int text = 1; text <= 2; ++text) {
        const Buchstabenfolge& hier = t[text - 1];
        const Buchstabenfolge& dort = t[2 - text];
        for (std::size_t s = 0; s + k <= n; ++s) {
            // The word fits where the text has a word (or words) of its length and gaps.
            bool passt = s == 0 || hier.luecke[s];
            for (std::size_t j = 1; j < k && passt; ++j)
                passt = hier.luecke[s + j] == wort.luecke[j];
            passt = passt && (s + k == hier.Anzahl() || hier.luecke[s + k]);
            if (!passt)
                continue;
            Wortstelle w;
            w.Text = text;
            w.Stelle = s;
            std::vector<int> symbole;
            for (std::size_t j = 0; j < k; ++j) {
                const int a = AlsText1(t[0], t[1], text, s + j, wort.buchstaben[j]);
                const int gegen = text == 1 ? Gegenbuchstabe(t[0], t[1], s + j, a) : a;
                if (j > 0 && dort.luecke[s + j]) {
                    symbole.push_back(Grenze);
                    w.Gegenueber += ' ';
                }
                symbole.push_back(gegen);
                w.Gegenueber += static_cast<char>('A' + gegen);
            }
            if (s + k < dort.Anzahl() && dort.luecke[s + k])
                symbole.push_back(Grenze);
            double bits = 1e300;
            for (const Sprache sprache : Sprachen)
                bits = std::min(bits, Kosten(symbole, Gruppenmodell::Von(sprache)));
            w.Bewertung = -bits / static_cast<double>(k);
            stellen.push_back(w);
        }
    }
    std::stable_sort(stellen.begin(), stellen.end(),
                     [](const Wortstelle& a, const Wortstelle& b) { return a.Bewertung > b.Bewertung; });
    if (stellen.size() > hoechstens)
        stellen.resize(hoechstens);
    return stellen;
}

} // namespace Analyse
