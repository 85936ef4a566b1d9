// Breaking coded held-out prose (data/analyse/test-*.txt, texts the language tables
// were not built from), German and English, with random keys; prints per row how
// often the answer was right, how often it was called broken while wrong, and the
// times; then 1 MiB of each cipher broken and decoded whole, with its peak memory,
// and how soon a break stops after cancelling.
//
//   build/bench/bench_analyse [--rows=TEXT] [--count=N] [--lang=de|en] [--no-large] [--seed=N]
//                             [--details] [--show]
//
// --rows runs only the rows whose name contains TEXT (e.g. --rows=Vertauschung),
// --count sets the texts per row (default 200), --no-large leaves out the 1 MiB part,
// --details counts the kinds of wrong answers per row, --show prints the texts called
// broken though wrong, and those not called broken.
// "right" means: called broken, Klartext is the plain text upper-cased, and the key
// decodes the coded text through the named cipher's rule to that Klartext.
#include "Analyse.h"
#include "Codealgo.h"
#include "ProcStatus.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

bool einzeln = false; // --details
bool zeigen = false;  // --show

using Analyse::Chiffre;
using Analyse::Sprache;
using Codealgo::Codierrichtung;
using Clock = std::chrono::steady_clock;

bool IstBuchstabe(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string Gross(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return s;
}

// The held-out prose of one language: its passages one after the other, and its
// words of plain letters A-Z for keywords.
struct Korpus {
    std::string strom;
    std::map<std::size_t, std::vector<std::string>> woerter; // by length
    std::size_t pos = 0;

    explicit Korpus(const std::string& datei)
    {
        std::ifstream f(datei, std::ios::binary);
        const std::string roh{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
        if (roh.empty()) {
            std::fprintf(stderr, "%s is missing\n", datei.c_str());
            std::exit(1);
        }
        const std::string trenner = "\r\n%\r\n";
        for (std::size_t a = 0; a < roh.size();) {
            std::size_t e = roh.find(trenner, a);
            if (e == std::string::npos)
                e = roh.size();
            strom += roh.substr(a, e - a) + "\r\n";
            a = e + trenner.size();
        }
        std::set<std::string> gesehen;
        for (std::size_t i = 0; i < strom.size();) {
            std::size_t j = i;
            while (j < strom.size() && IstBuchstabe(strom[j]))
                ++j;
            // Only words between blanks or punctuation: none that an umlaut cuts apart.
            const bool sauber = j > i && (i == 0 || static_cast<unsigned char>(strom[i - 1]) < 128) &&
                                (j == strom.size() || static_cast<unsigned char>(strom[j]) < 128);
            if (sauber) {
                const std::string w = Gross(strom.substr(i, j - i));
                if (w.size() >= 3 && gesehen.insert(w).second)
                    woerter[w.size()].push_back(w);
            }
            i = j + 1;
        }
    }

    // The next piece of exactly n letters, from the start of a word; wraps around.
    std::string Stueck(std::size_t n)
    {
        for (int runde = 0; runde < 2; ++runde) {
            std::size_t i = pos;
            while (i < strom.size() && !(IstBuchstabe(strom[i]) && (i == 0 || !IstBuchstabe(strom[i - 1]))))
                ++i;
            std::size_t j = i, zahl = 0;
            while (j < strom.size() && zahl < n)
                zahl += IstBuchstabe(strom[j++]);
            if (zahl == n) {
                pos = j;
                return strom.substr(i, j - i);
            }
            pos = 0;
        }
        std::fprintf(stderr, "the sample is too small for %zu letters\n", n);
        std::exit(1);
    }

    std::string Wort(std::mt19937_64& zufall, std::size_t von, std::size_t bis)
    {
        std::vector<const std::string*> wahl;
        for (std::size_t l = von; l <= bis; ++l)
            for (const auto& w : woerter[l])
                wahl.push_back(&w);
        return *wahl[zufall() % wahl.size()];
    }
};

std::string Zufallsbuchstaben(std::mt19937_64& zufall, std::size_t n)
{
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s += static_cast<char>('A' + zufall() % 26);
    return s;
}

std::string Entschluesseln(const std::string& code, Chiffre c, const std::string& key)
{
    const auto verfahren = Analyse::Codealgo_Verfahren(c);
    if (!verfahren)
        return "\x01 no key";
    try {
        return Codealgo::Umsetzen(*verfahren, Codierrichtung::Decodieren, code, Codealgo::Schluessel_Lesen(*verfahren, key));
    } catch (const std::exception&) {
        return "\x01 refused";
    }
}

enum class Art { Genau, Anteil95, Zufall };

struct Fall {
    std::string klar, code;
    std::string schluessel; // the key it was coded with
};

struct Zeile {
    std::string name;
    std::string ziel;
    Art art;
    double goal;  // share of texts
    std::function<Fall(Korpus&, std::mt19937_64&)> erzeugen;
};

std::vector<Zeile> Zeilen()
{
    const auto caesar = [](std::size_t n) {
        return [n](Korpus& k, std::mt19937_64& z) {
            Fall f{k.Stueck(n), {}, {}};
            f.code = Codealgo::Caesar_Umsetzen(f.klar, Codierrichtung::Codieren, static_cast<int>(1 + z() % 25));
            return f;
        };
    };
    const auto schluessel = [](std::size_t n) {
        return [n](Korpus& k, std::mt19937_64& z) {
            Fall f{k.Stueck(n), {}, k.Wort(z, 5, 12)};
            f.code = Codealgo::Schluessel_Umsetzen(f.klar, Codierrichtung::Codieren, f.schluessel);
            return f;
        };
    };
    return {
        {"Caesar 20", "right shift >= 95 %", Art::Genau, 0.95, caesar(20)},
        {"Caesar 50", "right shift >= 97 %", Art::Genau, 0.97, caesar(50)},
        {"Schluesselwort 150", ">= 95 % letters right in >= 90 %", Art::Anteil95, 0.90, schluessel(150)},
        {"Schluesselwort 300", "exactly right >= 90 %", Art::Genau, 0.90, schluessel(300)},
        {"Vigenere 3-15 x15", "exactly right >= 95 %", Art::Genau, 0.95,
         [](Korpus& k, std::mt19937_64& z) {
             const std::size_t laenge = 3 + z() % 13;
             const std::string key =
                 k.woerter[laenge].size() >= 5 ? k.Wort(z, laenge, laenge) : Zufallsbuchstaben(z, laenge);
             Fall f{k.Stueck(std::max<std::size_t>(60, 15 * laenge)), {}, key};
             f.code = Codealgo::Vigenere_Umsetzen(f.klar, Codierrichtung::Codieren, key);
             return f;
         }},
        {"Vertauschung 6-12 300", "exactly right >= 90 %", Art::Genau, 0.90,
         [](Korpus& k, std::mt19937_64& z) {
             Fall f{k.Stueck(300), {}, k.Wort(z, 6, 12)};
             f.code = Codealgo::Vertauschung_Umsetzen(f.klar, Codierrichtung::Codieren, f.schluessel);
             return f;
         }},
        {"One Time Pad 100-400", "never broken, OneTimePad >= 90 %", Art::Zufall, 0.90,
         [](Korpus& k, std::mt19937_64& z) {
             Fall f{k.Stueck(100 + z() % 301), {}, {}};
             f.code = Codealgo::OneTimePad_Umsetzen(f.klar, Codierrichtung::Codieren, Zufallsbuchstaben(z, 400));
             return f;
         }},
        {"random letters 100-400", "never broken, OneTimePad >= 90 %", Art::Zufall, 0.90,
         [](Korpus&, std::mt19937_64& z) {
             const std::string b = Zufallsbuchstaben(z, 100 + z() % 301);
             Fall f;
             for (std::size_t i = 0; i < b.size(); ++i)
                 f.code += (i && i % 5 == 0 ? (i % 50 == 0 ? "\r\n" : " ") : "") + b.substr(i, 1);
             return f;
         }},
        {"uncoded 100", "broken, the text upper-cased", Art::Genau, 1.0,
         [](Korpus& k, std::mt19937_64&) {
             Fall f{k.Stueck(100), {}, {}};
             f.code = f.klar;
             return f;
         }},
    };
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The share of letters of a that equal those at the same places of b.
double Gleich(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return 0;
    std::size_t n = 0, gleich = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (IstBuchstabe(b[i])) {
            ++n;
            gleich += a[i] == b[i];
        }
    return n ? static_cast<double>(gleich) / n : 1;
}

bool Richtig(const Fall& f, const Analyse::Ergebnis& e)
{
    return e.Klartext == Gross(f.klar) && Entschluesseln(f.code, e.Verfahren, e.Schluessel) == e.Klartext;
}

void Reihe(const Zeile& zeile, Sprache sprache, Korpus& korpus, int anzahl, std::uint64_t saat)
{
    std::mt19937_64 zufall(saat);
    int richtig = 0, gebrochenFalsch = 0, gebrochen = 0, richtigOhneUrteil = 0, otp = 0;
    std::vector<double> zeiten;
    std::map<std::string, int> falsch; // what the wrong answers were
    for (int i = 0; i < anzahl; ++i) {
        const Fall f = zeile.erzeugen(korpus, zufall);
        const auto start = Clock::now();
        const Analyse::Ergebnis e = Analyse::Brechen(f.code);
        zeiten.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        gebrochen += e.Gebrochen;
        otp += e.Verfahren == Chiffre::OneTimePad;
        bool gut = false;
        switch (zeile.art) {
        case Art::Genau:
            gut = Richtig(f, e);
            break;
        case Art::Anteil95:
            gut = Entschluesseln(f.code, e.Verfahren, e.Schluessel) == e.Klartext &&
                  Gleich(e.Klartext, Gross(f.klar)) >= 0.95;
            break;
        case Art::Zufall:
            gut = !e.Gebrochen && e.Verfahren == Chiffre::OneTimePad;
            break;
        }
        const bool exakt = zeile.art != Art::Zufall && Richtig(f, e);
        richtigOhneUrteil += gut;
        richtig += gut && (e.Gebrochen || zeile.art == Art::Zufall);
        if (gut && !e.Gebrochen && zeile.art != Art::Zufall && zeigen)
            std::printf("---- right, not broken: score %.3f, range %.3f .. %.3f, grund %d\n%s\n", e.Belege.Bewertung,
                        e.Belege.BereichVon, e.Belege.BereichBis, static_cast<int>(e.Grund_), e.Klartext.c_str());
        if (!gut && !e.Gebrochen && zeile.art != Art::Zufall && zeigen)
            std::printf("---- not right, not broken: %s, score %.3f, range %.3f .. %.3f\n%s\n",
                        Analyse::Name(e.Verfahren).c_str(), e.Belege.Bewertung, e.Belege.BereichVon,
                        e.Belege.BereichBis, f.code.c_str());
        if (e.Gebrochen && !exakt && zeigen)
            std::printf("---- %s\n%s\n---- %s\n%s\n", f.schluessel.c_str(), Gross(f.klar).c_str(), e.Schluessel.c_str(),
                        e.Klartext.c_str());
        if (e.Gebrochen && !exakt) {
            ++gebrochenFalsch;
            ++falsch[Analyse::Name(e.Verfahren) + " " + e.Schluessel.substr(0, 20) + " (coded with " + f.schluessel +
                     ")"];
        }
        if (!gut)
            ++falsch["not right: " + Analyse::Name(e.Verfahren) + (e.Gebrochen ? " broken" : "") + " grund " +
                     std::to_string(static_cast<int>(e.Grund_))];
    }
    const double n = anzahl;
    std::printf("%-24s %-8s %4d  %6.1f %%  %6.1f %%  %5.1f %%  %5.1f %%  %6.3f s %6.3f s  (goal: %s)\n",
                zeile.name.c_str(), sprache == Sprache::Deutsch ? "Deutsch" : "Englisch", anzahl,
                100 * richtig / n, 100 * richtigOhneUrteil / n, 100 * gebrochenFalsch / n,
                100 * (zeile.art == Art::Zufall ? otp : gebrochen) / n, Median(zeiten),
                *std::max_element(zeiten.begin(), zeiten.end()), zeile.ziel.c_str());
    if (einzeln)
        for (const auto& [was, wie] : falsch)
            std::printf("      %4d x %s\n", wie, was.c_str());
    std::fflush(stdout);
}

// ---- 1 MiB ----

std::string Gross1MiB(Korpus& korpus, std::size_t groesse)
{
    std::string s;
    while (s.size() < groesse)
        s += korpus.strom;
    s.resize(groesse);
    while (!s.empty() && !IstBuchstabe(s.back()))
        s.pop_back();
    return s;
}

void GrosseTexte(Korpus& korpus, Sprache sprache)
{
    constexpr std::size_t Groesse = 1u << 20;
    struct Art {
        const char* name;
        std::function<std::string(const std::string&)> codieren;
    };
    const std::vector<Art> arten = {
        {"Caesar", [](const std::string& t) { return Codealgo::Caesar_Umsetzen(t, Codierrichtung::Codieren, 11); }},
        {"Schluesselwort",
         [](const std::string& t) { return Codealgo::Schluessel_Umsetzen(t, Codierrichtung::Codieren, "Zauberwort"); }},
        {"Vigenere",
         [](const std::string& t) { return Codealgo::Vigenere_Umsetzen(t, Codierrichtung::Codieren, "Geheimschrift"); }},
        {"Vertauschung",
         [](const std::string& t) { return Codealgo::Vertauschung_Umsetzen(t, Codierrichtung::Codieren, "Kartoffelsalat"); }},
    };
    (void)Analyse::Sprachhaeufigkeiten(Sprache::Deutsch);
    (void)Analyse::Sprachhaeufigkeiten(Sprache::Englisch);
    for (const auto& art : arten) {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            std::string code;
            std::size_t pruef = 0;
            {
                const std::string klar = Gross1MiB(korpus, Groesse);
                code = art.codieren(klar);
                pruef = std::hash<std::string>()(Gross(klar));
            }
            std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts anew here
            const long vorher = StatusKiB("VmRSS");
            const auto start = Clock::now();
            const Analyse::Ergebnis e = Analyse::Brechen(code);
            const double sekunden = std::chrono::duration<double>(Clock::now() - start).count();
            const long spitze = StatusKiB("VmHWM");
            const bool recht = e.Gebrochen && std::hash<std::string>()(e.Klartext) == pruef;
            char zeile[256];
            std::snprintf(zeile, sizeof zeile,
                          "%-14s %-8s %6.2f s  %s  peak %6.1f MiB above the start (text %.1f MiB; "
                          "goal: 3 x text + 16 MiB = %.1f MiB)\n",
                          art.name, sprache == Sprache::Deutsch ? "Deutsch" : "Englisch", sekunden,
                          recht ? "right" : "WRONG", (spitze - vorher) / 1024.0 + code.size() / 1048576.0,
                          code.size() / 1048576.0, 3 * code.size() / 1048576.0 + 16);
            const bool ok = ::write(fds[1], zeile, std::strlen(zeile)) > 0;
            ::_exit(ok ? 0 : 1);
        }
        ::close(fds[1]);
        char puffer[512] = {};
        const ssize_t n = ::read(fds[0], puffer, sizeof puffer - 1);
        ::close(fds[0]);
        ::waitpid(pid, nullptr, 0);
        std::printf("%s", n > 0 ? puffer : "failed\n");
        std::fflush(stdout);
    }
}

// How soon a break returns once cancelled: 16 MiB of a transposition, cancelled
// at several moments.
void Abbrechen(Korpus& korpus)
{
    const std::string code =
        Codealgo::Vertauschung_Umsetzen(Gross1MiB(korpus, 16u << 20), Codierrichtung::Codieren, "Kartoffelsalat");
    double laengste = 0;
    for (const int ms : {50, 200, 500, 1000, 1500}) {
        std::atomic<bool> halt{false};
        Analyse::Steuerung steuerung;
        steuerung.Abbrechen = &halt;
        Clock::time_point gestoppt;
        bool abgebrochen = false;
        std::thread t([&] { Analyse::Brechen(code, steuerung, abgebrochen); });
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        gestoppt = Clock::now();
        halt = true;
        t.join();
        const double dauer = std::chrono::duration<double>(Clock::now() - gestoppt).count();
        if (abgebrochen)
            laengste = std::max(laengste, dauer);
    }
    std::printf("Cancel: a 16 MiB break returns at most %.1f ms after cancelling\n", laengste * 1e3);
}

} // namespace

int main(int argc, char** argv)
{
    std::string reihen, sprachen = "de,en";
    int anzahl = 200;
    bool gross = true;
    std::uint64_t saat = 20261215;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--rows=", 0) == 0)
            reihen = a.substr(7);
        else if (a.rfind("--count=", 0) == 0)
            anzahl = std::atoi(a.c_str() + 8);
        else if (a.rfind("--lang=", 0) == 0)
            sprachen = a.substr(7);
        else if (a == "--no-large")
            gross = false;
        else if (a.rfind("--seed=", 0) == 0)
            saat = std::strtoull(a.c_str() + 7, nullptr, 10);
        else if (a == "--details")
            einzeln = true;
        else if (a == "--show")
            zeigen = true;
        else {
            std::fprintf(stderr, "usage: %s [--rows=TEXT] [--count=N] [--lang=de|en] [--no-large] [--seed=N] [--details] [--show]\n",
                         argv[0]);
            return 2;
        }
    }
    struct Teil {
        Sprache sprache;
        const char* kurz;
        Korpus korpus;
    };
    std::vector<Teil> teile;
    if (sprachen.find("de") != std::string::npos)
        teile.push_back({Sprache::Deutsch, "de", Korpus(VEXARO_DATA_DIR "/test-deutsch.txt")});
    if (sprachen.find("en") != std::string::npos)
        teile.push_back({Sprache::Englisch, "en", Korpus(VEXARO_DATA_DIR "/test-englisch.txt")});

    if (gross) {
        std::printf("1 MiB of each cipher, broken and decoded whole (one core)\n");
        for (auto& t : teile)
            GrosseTexte(t.korpus, t.sprache);
        if (!teile.empty())
            Abbrechen(teile.front().korpus);
    }
    std::printf("\n%-24s %-8s %4s  %8s  %8s  %7s  %7s  %8s %8s\n", "row", "language", "n", "right", "right*",
                "wrong+b", "broken", "median", "max");
    std::printf("  (right: broken and right; right*: right whether broken or not; wrong+b: called broken "
                "but not exactly right;\n   broken: called broken, for random texts: called One Time Pad)\n");
    for (const Zeile& z : Zeilen()) {
        if (!reihen.empty() && z.name.find(reihen) == std::string::npos)
            continue;
        for (auto& t : teile) {
            t.korpus.pos = 0;
            Reihe(z, t.sprache, t.korpus, anzahl, saat);
        }
    }
    return 0;
}
