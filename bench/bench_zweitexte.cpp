// "Zwei Texte, ein Block" on held-out prose (data/analyse/test-*.txt): pairs of
// texts coded with one fresh pad, German, English and mixed (text 1 German, text 2
// English); per row how often both texts came back right enough, how often a pair
// was called broken, and with how few letters right; pairs that share no pad (two
// pads, a text and random letters, two identical coded texts), which must never be
// called broken; the times, 10,000 letters, how soon a search stops when cancelled,
// and how long the letter-group models and the words take to unpack on first use.
//
//   build/bench/bench_zweitexte [--rows=TEXT] [--count=N] [--lang=de,en,mix] [--seed=N] [--show] [--dump] [--wrong]
//
// --count sets the pairs per cell (default 200; the rows without a shared pad run
// twice as many), --show prints the pairs called broken with fewer than 90 % right,
// --wrong the pairs that miss their row's share, the wrong letters in lower case,
// --dump a line per pair ("pair", row, language, letters, Beleg, Sicherheit, share
// right, broken) for setting the verdict's thresholds.
// The times are those of the thread that searches (CPU time), and on the clock.
#include "Analyse.h"
#include "Codealgo.h"
#include "Gruppenmodell.h"
#include "Paarwoerter.h"
#include "Probestrom.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <time.h>

namespace {

using Codealgo::Codierrichtung;
using Clock = std::chrono::steady_clock;

bool zeigen = false;
bool auflisten = false;
bool falsche = false;

// CPU seconds of the calling thread alone. Only the difference of two readings taken on the same
// thread means anything, and work done on another thread does not show in it.
double Rechenzeit()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

using Codealgo::IstBuchstabe;

// The held-out prose of one language, its passages one after the other.
using Korpus = Probestrom;

// Keeps the letters and makes them capitals by clearing bit 0x20, so 'a' (0x61) becomes 'A'
// (0x41). The filter must come first, since clearing that bit would turn other characters into
// different ones.
std::string Buchstaben(const std::string& s)
{
    std::string b;
    for (const char c : s)
        if (IstBuchstabe(c))
            b += static_cast<char>(c & ~0x20);
    return b;
}

std::string Zufallsbuchstaben(std::mt19937_64& zufall, std::size_t n)
{
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s += static_cast<char>('A' + zufall() % 26);
    return s;
}

// The share of the first n letters of plain found right in found.
double Richtig(const std::string& klar, const std::string& gefunden, std::size_t n)
{
    // Both texts are reduced to bare capitals, so case, blanks and punctuation do not count. The
    // sum is divided by n and not by the letters compared, so letters missing from a short answer
    // count as wrong: 80 right with n = 100 gives 0.8 even if only 80 came back. With n = 0 the
    // result is 1.
    const std::string a = Buchstaben(klar), b = Buchstaben(gefunden);
    std::size_t gleich = 0;
    for (std::size_t i = 0; i < n && i < a.size() && i < b.size(); ++i)
        gleich += a[i] == b[i];
    return n ? static_cast<double>(gleich) / static_cast<double>(n) : 1;
}

// The plain text with the letters found wrong (among the first n) in lower case.
std::string Markiert(const std::string& klar, const std::string& gefunden, std::size_t n)
{
    std::string aus;
    std::size_t k = 0, b = 0;
    for (const char c : klar) {
        if (!IstBuchstabe(c)) {
            aus += c == '\r' || c == '\n' ? ' ' : c;
            continue;
        }
        while (k < gefunden.size() && !IstBuchstabe(gefunden[k]))
            ++k;
        const char g = k < gefunden.size() ? gefunden[k++] : '?';
        const char u = static_cast<char>(c & ~0x20);
        aus += b++ < n && g != u ? static_cast<char>(u | 0x20) : u;
    }
    return aus;
}

std::string Codieren(const std::string& klar, const std::string& block)
{
    return Codealgo::OneTimePad_Umsetzen(klar, Codierrichtung::Codieren, block);
}

// A whole word of at least six letters A-Z of the text: the letters before it and the word.
bool LangesWort(const std::string& text, std::mt19937_64& zufall, Analyse::Festlegung& f)
{
    std::vector<std::pair<std::size_t, std::string>> woerter;
    // Counts letters, not bytes, over every run passed, including those too short to choose. In
    // "Der Garten" the word "Garten" is at 3, although its byte offset is 4.
    std::size_t vorher = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (!IstBuchstabe(text[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < text.size() && IstBuchstabe(text[j]))
            ++j;
        // A run next to a byte of 128 or more is only a piece of a word, because an umlaut is not
        // taken as a letter here: "Glückwunsch" would otherwise offer "ckwunsch".
        const bool ganz = (i == 0 || static_cast<unsigned char>(text[i - 1]) < 128) &&
                          (j == text.size() || static_cast<unsigned char>(text[j]) < 128);
        if (ganz && j - i >= 6)
            woerter.push_back({vorher, text.substr(i, j - i)});
        vorher += j - i;
        i = j;
    }
    // Must precede the choice below, which takes a remainder by the number of words. On false, f
    // is left as it was; on true, only Stelle and Wort are set, and f.Text stays the caller's
    // business.
    if (woerter.empty())
        return false;
    const auto& [stelle, wort] = woerter[zufall() % woerter.size()];
    f.Stelle = stelle;
    f.Wort = wort;
    return true;
}

// The streams for text 1 and text 2 of a cell. The pointers do not own them: the streams live in
// main, and "mix" shares its two with the "de" and "en" cells.
struct Sprachen {
    const char* name;
    Korpus* eins;
    Korpus* zwei;
};

// Derselbe is the only kind measured for letters right; Reihe treats the other three as pairs
// without a shared pad and only counts how many are called broken.
enum class Art { Derselbe, ZweiBloecke, TextUndZufall, Gleich };

struct Zeile {
    const char* name;
    const char* ziel;
    Art art;
    // For Derselbe the lengths of the two texts; for the other kinds the smallest and largest
    // length, from which one common length is drawn per pair.
    std::size_t n1, n2;
    double anteil;    // letters right in each text
    double paare;     // share of pairs
    bool gebrochen;   // the pairs must be called broken to count
    bool wortFest;    // a right word of 6+ letters fixed
};

const std::vector<Zeile> Zeilen = {
    {"300 letters each", ">= 95 % right in each, broken, in >= 90 %", Art::Derselbe, 300, 300, 0.95, 0.90, true, false},
    {"100 letters each", ">= 80 % right in each, in >= 80 %", Art::Derselbe, 100, 100, 0.80, 0.80, false, false},
    {"300 and 150 letters", ">= 90 % of the common right, in >= 90 %", Art::Derselbe, 300, 150, 0.90, 0.90, false,
     false},
    {"100 letters, word fixed", ">= 90 % right in each, in >= 90 %", Art::Derselbe, 100, 100, 0.90, 0.90, false, true},
    {"two pads 100-400", "never broken", Art::ZweiBloecke, 100, 400, 0, 0, false, false},
    {"text and random 100-400", "never broken", Art::TextUndZufall, 100, 400, 0, 0, false, false},
    {"identical 100-400", "never broken", Art::Gleich, 100, 400, 0, 0, false, false},
};

// Takes a copy because it sorts. For an even count it gives the upper of the two middle values, so
// the 101st of 200; for none it gives 0.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Totals over the rows with a shared pad only, for the closing line of main.
struct Summe {
    int gebrochen = 0, gebrochenSchlecht = 0;
};

void Reihe(const Zeile& z, const Sprachen& s, int anzahl, std::uint64_t saat, Summe& summe)
{
    std::mt19937_64 zufall(saat);
    int erfuellt = 0, gebrochen = 0, schlecht = 0;
    std::vector<double> zeiten, rechenzeiten, anteile;
    const bool ohneBlock = z.art != Art::Derselbe;
    if (ohneBlock)
        anzahl *= 2;  // 400 a cell: 1,200 pairs a row in the three cells
    for (int k = 0; k < anzahl; ++k) {
        std::size_t n1 = z.n1, n2 = z.n2;
        if (ohneBlock)
            n1 = n2 = z.n1 + zufall() % (z.n2 - z.n1 + 1);
        const std::string klar1 = s.eins->Stueck(n1), klar2 = s.zwei->Stueck(n2);
        const std::string block = Zufallsbuchstaben(zufall, std::max(n1, n2));
        std::string code1 = Codieren(klar1, block), code2 = Codieren(klar2, block);
        switch (z.art) {
        case Art::Derselbe:
            break;
        case Art::ZweiBloecke:
            code2 = Codieren(klar2, Zufallsbuchstaben(zufall, n2));
            break;
        case Art::TextUndZufall: {
            const std::string b = Zufallsbuchstaben(zufall, n2);
            code2.clear();
            for (std::size_t i = 0; i < b.size(); ++i)
                code2 += (i && i % 5 == 0 ? (i % 50 == 0 ? "\r\n" : " ") : "") + b.substr(i, 1);
            break;
        }
        case Art::Gleich:
            code2 = code1;
            break;
        }
        std::vector<Analyse::Festlegung> fest;
        if (z.wortFest) {
            Analyse::Festlegung f;
            f.Text = 1 + k % 2;
            if (LangesWort(f.Text == 1 ? klar1 : klar2, zufall, f))
                fest.push_back(f);
        }
        const auto start = Clock::now();
        const double rechnen = Rechenzeit();
        bool abgebrochen = false;
        const Analyse::Paar p = Analyse::ZweiTexteEinBlock(code1, code2, fest, {}, abgebrochen);
        rechenzeiten.push_back(Rechenzeit() - rechnen);
        zeiten.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        gebrochen += p.Gebrochen;
        const std::size_t gemeinsam = std::min(n1, n2);
        const double r = ohneBlock ? 0
                                   : std::min(Richtig(klar1, p.Klartext1, gemeinsam), Richtig(klar2, p.Klartext2, gemeinsam));
        if (auflisten)
            std::printf("pair\t%s\t%s\t%zu\t%.2f\t%.5f\t%.4f\t%d\n", z.name, s.name, gemeinsam, p.Beleg, p.Sicherheit, r,
                        p.Gebrochen ? 1 : 0);
        if (falsche && !ohneBlock && r < z.anteil) {
            std::printf("---- %.1f %% right\n", 100 * r);
            for (const auto& [klar, gefunden] : {std::pair{klar1, p.Klartext1}, std::pair{klar2, p.Klartext2}})
                std::printf("%s\n", Markiert(klar, gefunden, gemeinsam).c_str());
        }
        if (ohneBlock)
            continue;
        anteile.push_back(r);
        erfuellt += r >= z.anteil && (p.Gebrochen || !z.gebrochen);
        if (p.Gebrochen && r < 0.90) {
            ++schlecht;
            if (zeigen)
                std::printf("---- broken with %.1f %% right (Sicherheit %.3f, Beleg %.0f)\n%s\n%s\n", 100 * r,
                            p.Sicherheit, p.Beleg, p.Klartext1.c_str(), p.Klartext2.c_str());
        }
    }
    summe.gebrochen += ohneBlock ? 0 : gebrochen;
    summe.gebrochenSchlecht += schlecht;
    const double n = anzahl;
    if (ohneBlock)
        std::printf("%-26s %-4s %5d  %8s  %6d  %8s  %7.3f s %7.3f s %7.3f s  (goal: %s)\n", z.name, s.name, anzahl, "-",
                    gebrochen, "-", Median(rechenzeiten), Median(zeiten), *std::max_element(zeiten.begin(), zeiten.end()),
                    z.ziel);
    else
        std::printf("%-26s %-4s %5d  %6.1f %%  %6d  %6.1f %%  %7.3f s %7.3f s %7.3f s  (goal: %s)\n", z.name, s.name,
                    anzahl, 100 * erfuellt / n, gebrochen, 100 * Median(anteile), Median(rechenzeiten), Median(zeiten),
                    *std::max_element(zeiten.begin(), zeiten.end()), z.ziel);
    std::fflush(stdout);
}

// 10,000 letters each, and cancelling it at several moments.
void Lang(Korpus& korpus)
{
    // A fixed seed, so --seed does not change this pad.
    std::mt19937_64 zufall(7);
    const std::string klar1 = korpus.Stueck(10000), klar2 = korpus.Stueck(10000);
    const std::string block = Zufallsbuchstaben(zufall, 10000);
    const std::string code1 = Codieren(klar1, block), code2 = Codieren(klar2, block);
    auto start = Clock::now();
    const double rechnen = Rechenzeit();
    const Analyse::Paar p = Analyse::ZweiTexteEinBlock(code1, code2);
    const double sekunden = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("10,000 letters each: %.2f s CPU, %.2f s on the clock, %.1f %% / %.1f %% right, %s (goal: <= 5 s)\n",
                Rechenzeit() - rechnen, sekunden,
                100 * Richtig(klar1, p.Klartext1, 10000), 100 * Richtig(klar2, p.Klartext2, 10000),
                p.Gebrochen ? "broken" : "not broken");
    double laengste = 0;
    for (const int ms : {20, 100, 300, 1000}) {
        // Declared inside the loop, so each delay starts with a fresh flag. The search reads it
        // through the pointer in steuerung, so it has to outlive the thread, which the join below
        // ensures.
        std::atomic<bool> halt{false};
        Analyse::Steuerung steuerung;
        steuerung.Abbrechen = &halt;
        bool abgebrochen = false;
        std::thread t([&] { Analyse::ZweiTexteEinBlock(code1, code2, {}, steuerung, abgebrochen); });
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        const auto gestoppt = Clock::now();
        halt = true;
        // abgebrochen is a plain bool written by the other thread, so it may be read only after
        // this join.
        t.join();
        // A search that ended by itself before the stop says nothing about cancelling and is left
        // out; if that happens at every delay, 0 ms is printed.
        if (abgebrochen)
            laengste = std::max(laengste, std::chrono::duration<double>(Clock::now() - gestoppt).count());
    }
    std::printf("Cancel: the search returns at most %.1f ms after cancelling (goal: <= 50 ms)\n", laengste * 1e3);
}

} // namespace

int main(int argc, char** argv)
{
    std::string reihen, sprachen = "de,en,mix";
    int anzahl = 200;
    std::uint64_t saat = 20261215;
    bool lang = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--rows=", 0) == 0)
            reihen = a.substr(7);
        else if (a.rfind("--count=", 0) == 0)
            anzahl = std::atoi(a.c_str() + 8);
        else if (a.rfind("--lang=", 0) == 0)
            sprachen = a.substr(7);
        else if (a.rfind("--seed=", 0) == 0)
            saat = std::strtoull(a.c_str() + 7, nullptr, 10);
        else if (a == "--show")
            zeigen = true;
        else if (a == "--dump")
            auflisten = true;
        else if (a == "--wrong")
            falsche = true;
        else if (a == "--no-long")
            lang = false;
        else {
            std::fprintf(stderr, "usage: %s [--rows=TEXT] [--count=N] [--lang=de,en,mix] [--seed=N] [--show] [--dump] [--wrong] [--no-long]\n",
                         argv[0]);
            return 2;
        }
    }
    Korpus de1(VEXARO_DATA_DIR "/test-deutsch.txt"), en1(VEXARO_DATA_DIR "/test-englisch.txt");
    Korpus de2 = de1, en2 = en1;
    de2.pos = de2.strom.size() / 2;
    en2.pos = en2.strom.size() / 2;
    std::vector<Sprachen> teile;
    if (sprachen.find("de") != std::string::npos)
        teile.push_back({"de", &de1, &de2});
    if (sprachen.find("en") != std::string::npos)
        teile.push_back({"en", &en1, &en2});
    if (sprachen.find("mix") != std::string::npos)
        teile.push_back({"mix", &de1, &en2});

    // The letter-group models and the words are unpacked on their first use, here.
    for (const Analyse::Sprache sprache : {Analyse::Sprache::Deutsch, Analyse::Sprache::Englisch}) {
        auto start = Clock::now();
        (void)Analyse::Intern::Gruppenmodell::Von(sprache);
        const double gruppen = std::chrono::duration<double>(Clock::now() - start).count();
        start = Clock::now();
        (void)Analyse::Intern::Paarwoerter::Von(sprache);
        std::printf("letter groups of %s unpacked on first use: %.0f ms, its words %.0f ms\n",
                    Analyse::Name(sprache).c_str(), 1e3 * gruppen,
                    1e3 * std::chrono::duration<double>(Clock::now() - start).count());
    }
    if (lang)
        Lang(de1);
    std::printf("\n%-26s %-4s %5s  %8s  %6s  %8s  %9s %9s %9s\n", "row", "lang", "pairs", "goal met", "broken",
                "median", "cpu med", "median", "max");
    std::printf("  (goal met: share of pairs meeting the row's goal; broken: pairs called broken;\n"
                "   median: of the share right in the worse of the two texts; then the times: CPU, clock, clock)\n");
    Summe summe;
    for (const Zeile& z : Zeilen) {
        if (!reihen.empty() && std::string(z.name).find(reihen) == std::string::npos)
            continue;
        for (const Sprachen& s : teile)
            Reihe(z, s, anzahl, saat, summe);
    }
    std::printf("called broken with fewer than 90 %% right: %d of %d broken (goal: <= 1 %%)\n", summe.gebrochenSchlecht,
                summe.gebrochen);
    return 0;
}
