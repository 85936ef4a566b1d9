// Breaking coded held-out text (data/analyse/test-*.txt: passages the language
// tables were not built from, of every kind, the kind kept out of the tables
// included), German and English, as people write it: running text, five-letter
// groups, and German with its umlauts written ae, oe, ue, ss. Keys are drawn at
// random: half of them random letters or phrases, the rest words of held-out text.
// Prints a line per cell (row, language, form) with how often the answer was
// exactly right and called broken, right but not called broken, called broken
// though wrong, and the times; then 1 MiB of each cipher broken whole, and how
// soon a 16 MiB break answers a cancel and how often its progress rises.
//
//   build/bench/bench_analyse [--data=DIR] [--rows=TEXT] [--forms=TEXT] [--lang=de,en]
//                             [--count=N] [--random=N] [--jobs=N] [--seed=N]
//                             [--no-large] [--only-large] [--details] [--show]
//
// --rows runs the rows whose name contains TEXT (or any of TEXT,TEXT,...), --forms the forms (laufend,
// Gruppen, ae), --count the texts per cell (default 200), --random those per
// cell of One Time Pad, random and degenerate texts (default 700), --jobs runs
// cells in that many processes at once. "right" means: Klartext is the plain text
// upper-cased and the key decodes the coded text through the named cipher's rule
// to that Klartext. It uses only what the analysis declared from the start, so
// that the same file measures an older analysis on the same texts
// (scripts/bench-analyse-old).
#include "Analyse.h"
#include "Codealgo.h"
#include "Probestrom.h"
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
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Both switches are set in main before it forks, so the child processes that run Zelle inherit
// them.
bool einzeln = false; // --details
bool zeigen = false;  // --show

using Analyse::Chiffre;
using Codealgo::Codierrichtung;
using Clock = std::chrono::steady_clock;

using Codealgo::IstBuchstabe;

// Changes a to z and no other byte, so umlauts in Windows-1252 keep their case. The expected
// Klartext in Richtig and the key words in Quelle both pass through here.
std::string Gross(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return s;
}

// ---- The forms people write in ----

enum class Form { Laufend, Gruppen, Umschrieben };
// These strings serve twice: main prints them in the table and looks for them in the value of
// --forms, so a changed name changes the option too.
const char* Name(Form f)
{
    return f == Form::Laufend ? "laufend" : f == Form::Gruppen ? "Gruppen" : "ae";
}

// German umlauts and sharp s (Windows-1252) written out.
std::string Umschreiben(const std::string& s)
{
    std::string o;
    for (const char c : s) {
        // Where char is signed, a byte such as 0xE4 is negative and would match none of the cases;
        // the cast brings it back to 128..255.
        switch (static_cast<unsigned char>(c)) {
        case 0xE4: o += "ae"; break;
        case 0xF6: o += "oe"; break;
        case 0xFC: o += "ue"; break;
        case 0xC4: o += "Ae"; break;
        case 0xD6: o += "Oe"; break;
        case 0xDC: o += "Ue"; break;
        case 0xDF: o += "ss"; break;
        default: o += c;
        }
    }
    return o;
}

// The letters alone, upper case, in groups of five, ten groups a line.
std::string Gruppieren(const std::string& buchstaben)
{
    std::string o;
    for (std::size_t i = 0; i < buchstaben.size(); ++i) {
        // The separator goes in front of a character, never after the last one: a space before the
        // characters at 5, 10 and so on, a line break instead before those at 50 and 100. It
        // counts whatever characters it is given, so callers that want letters alone must filter
        // first.
        if (i && i % 5 == 0)
            o += i % 50 == 0 ? "\r\n" : " ";
        o += buchstaben[i];
    }
    return o;
}

// ---- Held-out text ----

std::string Zufallsbuchstaben(std::mt19937_64& zufall, std::size_t n)
{
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s += static_cast<char>('A' + zufall() % 26);
    return s;
}


// The held-out passages of one kind, as they stand or with umlauts written out.
struct Korpus : Probestrom {
    Korpus(const std::string& datei, Form form) : Probestrom(datei)
    {
        // The base has already joined the passages here and no piece has been drawn yet, so pos is
        // still 0. Rewriting before drawing matters because an umlaut becomes two letters, and the
        // pieces are measured in letters of the rewritten text.
        if (form != Form::Laufend)
            strom = Umschreiben(strom);
    }
};

// Words for keys are kept with 3 to this many letters.
constexpr std::size_t LaengstesWort = 15;

// Every kind of one language, pieces drawn from each in turn, and words for keys.
struct Quelle {
    // Each of them keeps its own reading position, so consecutive pieces of one kind follow one
    // another in its text.
    std::vector<Korpus> arten;
    std::vector<std::string> woerter;  // of plain letters A-Z, 3 to 15 long
    std::size_t naechste = 0;
    Form form;

    Quelle(const std::string& data, const std::string& sprache, Form f) : form(f)
    {
        for (const char* art : {"", "-gimp", "-libreoffice", "-debian-edu"})
            arten.emplace_back(data + "/test-" + sprache + art + ".txt", f == Form::Gruppen ? Form::Umschrieben : f);
        std::set<std::string> gesehen;
        for (const Korpus& k : arten) {
            const std::string& s = k.strom;
            for (std::size_t i = 0; i < s.size();) {
                std::size_t j = i;
                while (j < s.size() && IstBuchstabe(s[j]))
                    ++j;
                const bool sauber = j > i && (i == 0 || static_cast<unsigned char>(s[i - 1]) < 128) &&
                                    (j == s.size() || static_cast<unsigned char>(s[j]) < 128);
                if (sauber && j - i >= 3 && j - i <= LaengstesWort && gesehen.insert(Gross(s.substr(i, j - i))).second)
                    woerter.push_back(Gross(s.substr(i, j - i)));
                i = j + 1;
            }
        }
    }

    std::string Stueck(std::size_t n)
    {
        // The counter runs on over the whole cell, so the texts take the kinds in rotation.
        // Drawing changes both this counter and the position in the passage, which is why the
        // order of calls decides which text a case gets.
        Korpus& k = arten[naechste++ % arten.size()];
        const std::string s = k.Stueck(n);
        if (form != Form::Gruppen)
            return s;
        std::string b;
        // The piece holds exactly n letters among spaces and signs, so the filtered text still has
        // n letters when it is grouped.
        for (const char c : s)
            if (IstBuchstabe(c))
                b += c;
        return Gruppieren(b);
    }

    // A word of von..bis letters (at least 3: no shorter words are kept).
    std::string Wort(std::mt19937_64& z, std::size_t von, std::size_t bis) const
    {
        // No kept word is that short, so random letters stand in. A key of length 2, which the row
        // "Vertauschung 2-12" can ask for, ends up here.
        if (bis < 3)
            return Zufallsbuchstaben(z, von);
        von = std::max<std::size_t>(von, 3);
        for (;;) {
            const std::string& w = woerter[z() % woerter.size()];
            if (w.size() >= von && w.size() <= bis)
                return w;
        }
    }
};

// A key of von..bis letters: half of them a word of held-out text, a quarter
// random letters, a quarter a phrase of two words (as long as they come). Words
// are kept up to LaengstesWort letters: a longer key is a phrase.
std::string Schluessel(const Quelle& q, std::mt19937_64& z, std::size_t von, std::size_t bis)
{
    const std::size_t laenge = von + z() % (bis - von + 1);
    const auto phrase = [&] {
        const std::string a = q.Wort(z, std::max<std::size_t>(3, laenge - std::min(laenge - 3, LaengstesWort)),
                                     std::min(laenge - 3, LaengstesWort));
        return a + q.Wort(z, laenge - a.size(), laenge - a.size());
    };
    switch (z() % 4) {
    case 0:
        return Zufallsbuchstaben(z, laenge);
    case 1:
        return laenge >= 6 ? phrase() : Zufallsbuchstaben(z, laenge);
    default:
        return laenge <= LaengstesWort ? q.Wort(z, laenge, laenge) : phrase();
    }
}

std::string Entschluesseln(const std::string& code, Chiffre c, const std::string& key)
{
    const auto verfahren = Analyse::Codealgo_Verfahren(c);
    // Failures come back as a text that starts with the control byte 1, which does not match an
    // ordinary Klartext, so Richtig turns them into "not right".
    if (!verfahren)
        return "\x01 no key";
    // A key that is refused throws; catching it here lets the cell go on with its next text
    // instead of ending the process.
    try {
        return Codealgo::Umsetzen(*verfahren, Codierrichtung::Decodieren, code,
                                  Codealgo::Schluessel_Lesen(*verfahren, key));
    } catch (const std::exception&) {
        return "\x01 refused";
    }
}

// ---- The rows ----

enum class Art { Genau, Nie };  // exactly right expected; never broken expected

// code is what the analysis gets to see and klar what its answer is held against. schluessel is
// shown with --show but takes no part in the judgement, and the rows of kind Nie leave it empty.
struct Fall {
    std::string klar, code, schluessel;
};

struct Zeile {
    std::string name;
    // A share from 0 to 1. Zelle compares it for rows of kind Genau that are not short, so the 0
    // of the other rows has no effect.
    double ziel;    // share exactly right and broken (Genau), or 0
    Art art;
    bool kurz;      // a short cell: only "broken but wrong" counts
    // Makes one text per call. It draws from both the passages and the generator, so an extra draw
    // inside it shifts all later texts of the cell.
    std::function<Fall(Quelle&, std::mt19937_64&)> erzeugen;
};

// main calls this to choose rows and again in the child to fetch one by its index, so for the same
// form it must return the same rows in the same order.
std::vector<Zeile> Zeilen(Form form)
{
    const bool gruppen = form == Form::Gruppen;
    const auto caesar = [](std::size_t n) {
        // The lengths are captured by value because this function is stored in a Zeile and
        // outlives the call that made it.
        return [n](Quelle& q, std::mt19937_64& z) {
            // Shifts run from 1 to 25; a shift of 0 would leave the text uncoded, which has a row
            // of its own. The members in braces are evaluated from left to right, so the text is
            // drawn before the key.
            Fall f{q.Stueck(n), {}, std::to_string(1 + z() % 25)};
            f.code = Codealgo::Caesar_Umsetzen(f.klar, Codierrichtung::Codieren, std::stoi(f.schluessel));
            return f;
        };
    };
    const auto wort = [](std::size_t n) {
        return [n](Quelle& q, std::mt19937_64& z) {
            Fall f{q.Stueck(n), {}, Schluessel(q, z, 5, 12)};
            f.code = Codealgo::Schluessel_Umsetzen(f.klar, Codierrichtung::Codieren, f.schluessel);
            return f;
        };
    };
    const auto vigenere = [](std::size_t von, std::size_t bis, std::size_t je, std::size_t mindestens) {
        return [=](Quelle& q, std::mt19937_64& z) {
            // The key comes first here, unlike in the other rows, because its length sets the
            // length of the text.
            const std::string key = Schluessel(q, z, von, bis);
            // Letters per key letter, with a floor for short keys. With 6 per key letter and a
            // floor of 40, a key of 4 gets 40 letters instead of 24, and a key of 8 gets 48.
            Fall f{q.Stueck(std::max(mindestens, je * key.size())), {}, key};
            f.code = Codealgo::Vigenere_Umsetzen(f.klar, Codierrichtung::Codieren, key);
            return f;
        };
    };
    const auto vertauschung = [](std::size_t von, std::size_t bis, std::size_t n) {
        return [=](Quelle& q, std::mt19937_64& z) {
            // The text length is fixed whatever the key: 150 letters are at least 12 per key
            // letter for keys up to 12, while 60 letters are just 3 per key letter for a key of
            // 20.
            Fall f{q.Stueck(n), {}, Schluessel(q, z, von, bis)};
            f.code = Codealgo::Vertauschung_Umsetzen(f.klar, Codierrichtung::Codieren, f.schluessel);
            return f;
        };
    };
    std::vector<Zeile> zeilen = {
        {gruppen ? "Caesar 30" : "Caesar 20", gruppen ? 0.98 : 0.99, Art::Genau, false, caesar(gruppen ? 30 : 20)},
        {"Caesar 10", 0, Art::Genau, true, caesar(10)},
        {gruppen ? "Schluesselwort 150" : "Schluesselwort 100", 0.90, Art::Genau, false, wort(gruppen ? 150 : 100)},
        {"Schluesselwort 50", 0, Art::Genau, true, wort(50)},
    };
    // Three bands of key length, three rows each. The suffix gives the letters per key letter, so
    // "Vigenere 6-10 x12" has texts of 72 to 120 letters.
    for (const auto& [von, bis] : {std::pair<std::size_t, std::size_t>{3, 5}, {6, 10}, {11, 15}}) {
        const std::string r = "Vigenere " + std::to_string(von) + "-" + std::to_string(bis);
        zeilen.push_back({r + (gruppen ? " x10" : " x6"), 0.90, Art::Genau, false,
                          vigenere(von, bis, gruppen ? 10 : 6, gruppen ? 60 : 40)});
        zeilen.push_back({r + " x12", 0.98, Art::Genau, false, vigenere(von, bis, 12, gruppen ? 60 : 40)});
        // The floor of 12 lifts keys of 3 letters alone: 9 letters become 12, while a key of 4
        // already gives 12.
        zeilen.push_back({r + " x3", 0, Art::Genau, true, vigenere(von, bis, 3, 12)});
    }
    zeilen.push_back({"Vertauschung 2-12 150", 0.95, Art::Genau, false, vertauschung(2, 12, 150)});
    zeilen.push_back({"Vertauschung 13-20 300", 0.90, Art::Genau, false, vertauschung(13, 20, 300)});
    zeilen.push_back({"Vertauschung 13-20 60", 0, Art::Genau, true, vertauschung(13, 20, 60)});
    zeilen.push_back({"uncoded 50-300", 0.995, Art::Genau, false, [](Quelle& q, std::mt19937_64& z) {
                          // 50 to 300 letters, left as they are.
                          Fall f{q.Stueck(50 + z() % 251), {}, "0"};
                          f.code = f.klar;
                          return f;
                      }});
    zeilen.push_back({"One Time Pad 20-400", 0, Art::Nie, false, [](Quelle& q, std::mt19937_64& z) {
                          // At most 20 + 380 = 400 letters, and the random key below has 400, so
                          // it covers the longest text without being repeated.
                          Fall f{q.Stueck(20 + z() % 381), {}, {}};
                          f.code = Codealgo::OneTimePad_Umsetzen(f.klar, Codierrichtung::Codieren,
                                                                 Zufallsbuchstaben(z, 400));
                          return f;
                      }});
    zeilen.push_back({"random letters 20-400", 0, Art::Nie, false, [gruppen](Quelle& q, std::mt19937_64& z) {
                          // Random letters in the layout of held-out text, or in groups.
                          Fall f{q.Stueck(20 + z() % 381), {}, {}};
                          f.code = f.klar;
                          // Spaces and punctuation stay where they were and letters become random
                          // capitals. klar keeps the readable text, which does no harm because
                          // Zelle does not compare it in rows of kind Nie.
                          for (char& c : f.code)
                              if (IstBuchstabe(c))
                                  c = static_cast<char>('A' + z() % 26);
                          (void)gruppen;
                          return f;
                      }});
    zeilen.push_back({"degenerate 20-2000", 0, Art::Nie, false, [](Quelle& q, std::mt19937_64& z) {
                          // One letter, a short cycle, one letter mostly, a word over and
                          // over: coded with a random cipher, or not at all.
                          const std::size_t n = 20 + z() % 1981;
                          std::string b;
                          // One to four letters. The cycle and the word are drawn even when the
                          // chosen kind does not use them, so a later case depends on these draws
                          // as well.
                          const std::string zyklus = Zufallsbuchstaben(z, 1 + z() % 4);
                          const std::string wort = q.Wort(z, 3, 8);
                          const int art = static_cast<int>(z() % 4);
                          // The test is on characters reached, not on steps, since the last kind
                          // adds a whole word per step and may end a little past n.
                          for (std::size_t i = 0; b.size() < n; ++i) {
                              if (art == 0)
                                  b += zyklus[0];
                              else if (art == 1)
                                  b += zyklus[i % zyklus.size()];
                              else if (art == 2)
                                  b += z() % 5 ? 'E' : static_cast<char>('A' + z() % 26);
                              else
                                  b += wort + (i % 2 ? "" : " ");
                          }
                          Fall f{Gruppieren(b), {}, {}};
                          // The repeated word keeps its own spaces instead of the grouping made
                          // above, which would count those spaces as letters.
                          if (art == 3)
                              f.klar = b;
                          switch (z() % 4) {
                          case 0: f.code = Codealgo::Caesar_Umsetzen(f.klar, Codierrichtung::Codieren, 7); break;
                          case 1: f.code = Codealgo::Vigenere_Umsetzen(f.klar, Codierrichtung::Codieren, "ZITRONE"); break;
                          case 2: f.code = Codealgo::Vertauschung_Umsetzen(f.klar, Codierrichtung::Codieren, "TOMATE"); break;
                          default: f.code = f.klar;
                          }
                          return f;
                      }});
    return zeilen;
}

double Median(std::vector<double> v)
{
    // An empty list gives 0. With an even count the upper of the two middle values is returned, so
    // 1, 2, 3, 4 gives 3; the list is a copy, and the caller's order survives the sorting.
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The evidence behind a verdict, where the analysis measured it (an older one did not).
template <typename E>
std::string Beweis(const E& e)
{
    // The choice is made while compiling. It has to sit in a template: there the branch not taken
    // is not instantiated, so a result type without these fields still compiles and yields an
    // empty text.
    if constexpr (requires { e.Belege.Vorsprung; e.Belege.Rivale; }) {
        char s[160];
        std::snprintf(s, sizeof s, " over chance %.1f bits (needs %.1f), rival %.1f bits, range %.2f .. %.2f",
                      e.Belege.Vorsprung, e.Belege.Schwelle, e.Belege.Rivale, e.Belege.BereichVon, e.Belege.BereichBis);
        return s;
    } else {
        return {};
    }
}

// Where a plain text found first differs from the true one, and how many letters differ.
std::string Abweichung(const Fall& f, const Analyse::Ergebnis& e)
{
    const std::string soll = Gross(f.klar);
    if (e.Klartext.empty() || e.Klartext == soll)
        return {};
    std::size_t erste = std::string::npos, anders = 0, buchstaben = 0;
    for (std::size_t i = 0; i < std::max(soll.size(), e.Klartext.size()); ++i) {
        const char a = i < soll.size() ? soll[i] : '\0', b = i < e.Klartext.size() ? e.Klartext[i] : '\0';
        buchstaben += IstBuchstabe(a);
        if (a != b) {
            anders += 1;
            if (erste == std::string::npos)
                erste = i;
        }
    }
    const std::size_t von = erste < 20 ? 0 : erste - 20;
    return "   differs in " + std::to_string(anders) + " of " + std::to_string(buchstaben) + " letters, first at byte " +
           std::to_string(erste) + ": true \"" + soll.substr(von, 60) + "\"\n                                found \"" +
           e.Klartext.substr(von, 60) + "\"\n";
}

bool Richtig(const Fall& f, const Analyse::Ergebnis& e)
{
    // Both halves are needed: the right text with a key that does not lead to it fails, and so
    // does a key that decodes to some other text. The key is not compared with the one used for
    // coding, so an equivalent one passes, such as ABAB for AB in Vigenere.
    return e.Klartext == Gross(f.klar) && Entschluesseln(f.code, e.Verfahren, e.Schluessel) == e.Klartext;
}

// One cell: its line of the table.
std::string Zelle(const Zeile& zeile, const char* sprache, const char* form, Quelle& quelle, int anzahl,
                  std::uint64_t saat)
{
    std::mt19937_64 zufall(saat);
    int richtig = 0, richtigNicht = 0, falschGebrochen = 0;
    std::vector<double> zeiten;
    std::vector<double> zeiten300;
    std::map<std::string, int> falsch;
    std::string gezeigt;
    for (int i = 0; i < anzahl; ++i) {
        const Fall f = zeile.erzeugen(quelle, zufall);
        const auto start = Clock::now();
        const Analyse::Ergebnis e = Analyse::Brechen(f.code);
        const double t = std::chrono::duration<double>(Clock::now() - start).count();
        zeiten.push_back(t);
        const bool exakt = zeile.art == Art::Genau && Richtig(f, e);
        richtig += exakt && e.Gebrochen;
        richtigNicht += exakt && !e.Gebrochen;
        const bool falschB = e.Gebrochen && !exakt;
        falschGebrochen += falschB;
        if (falschB || (exakt && !e.Gebrochen) || (!exakt && zeile.art == Art::Genau && !zeile.kurz))
            ++falsch[std::string(falschB ? "broken but wrong: " : exakt ? "right, not broken: " : "not right: ") +
                     Analyse::Name(e.Verfahren) + " grund " + std::to_string(static_cast<int>(e.Grund_))];
        if (zeigen && (falschB || (exakt && !e.Gebrochen) || (!exakt && !zeile.kurz && zeile.art == Art::Genau)))
            gezeigt += "---- " + std::string(falschB ? "BROKEN BUT WRONG" : exakt ? "right, not broken" : "not right") +
                       ": coded with " + f.schluessel + ", answer " + Analyse::Name(e.Verfahren) + " " +
                       e.Schluessel.substr(0, 30) + " score " + std::to_string(e.Belege.Bewertung) + Beweis(e) + "\n" +
                       f.code.substr(0, 400) + "\n>> " + e.Klartext.substr(0, 200) + "\n" + Abweichung(f, e);
    }
    const double n = anzahl;
    const double anteil = zeile.art == Art::Genau ? richtig / n : 1 - falschGebrochen / n;
    const bool verfehlt = (zeile.art == Art::Genau && !zeile.kurz && anteil < zeile.ziel) ||
                          (zeile.art == Art::Genau && !zeile.kurz && richtigNicht / n > 0.02) ||
                          (zeile.art == Art::Nie && falschGebrochen > 0);
    char z[512];
    std::snprintf(z, sizeof z, "%-24s %-3s %-8s %4d  %6.1f %%  %6.1f %%  %6.2f %%  %6.3f s %6.3f s  %s%s\n",
                  zeile.name.c_str(), sprache, form, anzahl, 100 * (zeile.art == Art::Genau ? richtig / n : 0.0),
                  100 * richtigNicht / n, 100 * falschGebrochen / n, Median(zeiten),
                  *std::max_element(zeiten.begin(), zeiten.end()),
                  zeile.kurz ? "(short: wrong+b counts)"
                  : zeile.art == Art::Nie
                      ? "(goal: never broken)"
                      : ("(goal: >= " + std::to_string(static_cast<int>(zeile.ziel * 1000 + 0.5) / 10.0).substr(0, 4) +
                         " %, right not broken <= 2 %)")
                            .c_str(),
                  verfehlt ? "  MISS" : "");
    std::string s = z;
    if (einzeln)
        for (const auto& [was, wie] : falsch)
            s += "      " + std::to_string(wie) + " x " + was + "\n";
    return s + gezeigt;
}

// ---- Large texts ----

std::string Gross1MiB(const std::string& strom, std::size_t groesse)
{
    // The size comes from the argument, and Abbrechen asks for 16 MiB. The loop needs a text that
    // is not empty, which Probestrom ensures by adding at least one line break.
    std::string s;
    while (s.size() < groesse)
        s += strom;
    s.resize(groesse);
    // The result ends in a letter and can therefore be a few bytes shorter than asked for.
    while (!s.empty() && !IstBuchstabe(s.back()))
        s.pop_back();
    return s;
}

void GrosseTexte(Quelle& quelle, const char* sprache)
{
    constexpr std::size_t Groesse = 1u << 20;
    const std::vector<std::pair<const char*, std::function<std::string(const std::string&)>>> arten = {
        {"Caesar", [](const std::string& t) { return Codealgo::Caesar_Umsetzen(t, Codierrichtung::Codieren, 11); }},
        {"Schluesselwort",
         [](const std::string& t) { return Codealgo::Schluessel_Umsetzen(t, Codierrichtung::Codieren, "Zauberwort"); }},
        {"Vigenere",
         [](const std::string& t) { return Codealgo::Vigenere_Umsetzen(t, Codierrichtung::Codieren, "Geheimschrift"); }},
        {"Vertauschung", [](const std::string& t) {
             return Codealgo::Vertauschung_Umsetzen(t, Codierrichtung::Codieren, "Kartoffelsalat");
         }},
    };
    (void)Analyse::Brechen("Vorher einmal die Tabellen laden, damit sie nicht mitzaehlen.");
    for (const auto& [name, codieren] : arten) {
        // The passages are read directly and not through Stueck, so no reading position moves and
        // all four ciphers get the same plain text.
        const std::string klar = Gross1MiB(quelle.arten[0].strom, Groesse);
        const std::string code = codieren(klar);
        // On Linux, writing 5 here sets the peak VmHWM back to the present memory use. Without it
        // a later cipher would report the peak of an earlier one. The temporary stream closes at
        // the end of the statement, so the reset is done before the next line reads.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long vorher = StatusKiB("VmRSS");
        const auto start = Clock::now();
        const Analyse::Ergebnis e = Analyse::Brechen(code);
        const double sekunden = std::chrono::duration<double>(Clock::now() - start).count();
        const long spitze = StatusKiB("VmHWM");
        // The coded text is already part of the memory measured at the start, so its size is added
        // back to the peak. With 50 MiB before, a peak of 62 MiB and a text of 1 MiB the line says
        // 13.0 MiB.
        std::printf("%-14s %-3s %6.2f s  %s  peak %6.1f MiB above the start (text %.1f MiB)\n", name, sprache,
                    sekunden, e.Gebrochen && e.Klartext == Gross(klar) ? "right" : "WRONG",
                    (spitze - vorher) / 1024.0 + code.size() / 1048576.0, code.size() / 1048576.0);
        std::fflush(stdout);
    }
}

// A 16 MiB break: how soon it returns once cancelled at many moments, and the
// longest time its progress stays still.
void Abbrechen(Quelle& quelle, const char* name, const std::function<std::string(const std::string&)>& codieren)
{
    const std::string code = codieren(Gross1MiB(quelle.arten[0].strom, 16u << 20));
    // A whole run first, for its length and the pauses of its progress.
    std::vector<Clock::time_point> meldungen;
    std::vector<double> werte;
    // Below any real progress, so that a first report of 0 counts as a rise too.
    double letzter = -1;
    Analyse::Steuerung steuerung;
    steuerung.Fortschritt = [&](double x) {
        // A repeated or lower value does not count, so the pauses measured below are times without
        // a visible advance.
        if (x > letzter) {
            meldungen.push_back(Clock::now());
            werte.push_back(x);
            letzter = x;
        }
    };
    bool abgebrochen = false;
    const auto start = Clock::now();
    Analyse::Brechen(code, steuerung, abgebrochen);
    const auto ende = Clock::now();
    // The longest pause, and how far the progress stood when it began.
    double stille = 0, stand = 0;
    Clock::time_point vorher = start;
    // One step more than there are reports: the last one measures from the final rise to the
    // return of the analysis. For rises at 0.1 s and 0.5 s and an end at 0.6 s the pauses are 0.1,
    // 0.4 and 0.1 s.
    for (std::size_t i = 0; i <= meldungen.size(); ++i) {
        const Clock::time_point t = i < meldungen.size() ? meldungen[i] : ende;
        if (std::chrono::duration<double>(t - vorher).count() > stille) {
            stille = std::chrono::duration<double>(t - vorher).count();
            // The pause before report i began at report i - 1, or at the start, where the progress
            // is 0.
            stand = i == 0 ? 0 : werte[i - 1];
        }
        vorher = t;
    }
    const double dauer = std::chrono::duration<double>(ende - start).count();
    // Then cancelled at 20 moments spread over that run.
    double laengste = 0;
    for (int i = 0; i < 20; ++i) {
        // The thread uses halt, s and ab by reference, so it must be joined before they go out of
        // scope at the end of this round.
        std::atomic<bool> halt{false};
        Analyse::Steuerung s;
        s.Abbrechen = &halt;
        bool ab = false;
        std::thread t([&] { Analyse::Brechen(code, s, ab); });
        // Round 0 cancels at once and round 19 at 95 % of the measured time; for a run of 2 s the
        // moments lie 0.1 s apart.
        std::this_thread::sleep_for(std::chrono::duration<double>(dauer * i / 20.0));
        const auto gestoppt = Clock::now();
        halt = true;
        t.join();
        // Read after the join, so the thread no longer writes it. If the run was over before it
        // saw the cancel, ab stays false and the round does not count.
        if (ab)
            laengste = std::max(laengste, std::chrono::duration<double>(Clock::now() - gestoppt).count());
    }
    std::printf("16 MiB %-14s %5.2f s: progress still for at most %4.0f ms (from %3.0f %%); a cancel answered "
                "within %5.1f ms\n",
                name, dauer, stille * 1e3, 100 * stand, laengste * 1e3);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    std::string reihen, formen = "laufend,Gruppen,ae", sprachen = "de,en", data = VEXARO_DATA_DIR;
    int anzahl = 200, zufallsAnzahl = 700, jobs = 1;
    bool gross = true, nurGross = false;
    std::uint64_t saat = 20261215;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Cuts off as many characters as the option name has, so it may be called only after the
        // matching test for that beginning.
        const auto wert = [&](const char* name) { return a.substr(std::strlen(name)); };
        if (a.rfind("--rows=", 0) == 0)
            reihen = wert("--rows=");
        else if (a.rfind("--forms=", 0) == 0)
            formen = wert("--forms=");
        else if (a.rfind("--data=", 0) == 0)
            data = wert("--data=");
        else if (a.rfind("--count=", 0) == 0)
            anzahl = std::atoi(wert("--count=").c_str());
        else if (a.rfind("--random=", 0) == 0)
            zufallsAnzahl = std::atoi(wert("--random=").c_str());
        else if (a.rfind("--jobs=", 0) == 0)
            jobs = std::max(1, std::atoi(wert("--jobs=").c_str()));
        else if (a.rfind("--lang=", 0) == 0)
            sprachen = wert("--lang=");
        else if (a == "--no-large")
            gross = false;
        else if (a == "--only-large")
            nurGross = true;
        else if (a.rfind("--seed=", 0) == 0)
            saat = std::strtoull(wert("--seed=").c_str(), nullptr, 10);
        else if (a == "--details")
            einzeln = true;
        else if (a == "--show")
            zeigen = true;
        else {
            std::fprintf(stderr, "usage: %s [--data=DIR] [--rows=TEXT] [--forms=TEXT] [--lang=de,en] [--count=N] "
                                 "[--random=N] [--jobs=N] [--seed=N] [--no-large] [--only-large] [--details] [--show]\n",
                         argv[0]);
            return 2;
        }
    }
    const auto start = Clock::now();
    // --only-large wins over --no-large when both are given.
    if (gross || nurGross) {
        std::printf("1 MiB of each cipher, broken and decoded whole (one core)\n");
        for (const char* s : {"de", "en"})
            if (sprachen.find(s) != std::string::npos) {
                Quelle q(data, s[0] == 'd' ? "deutsch" : "englisch", Form::Laufend);
                GrosseTexte(q, s);
            }
        // The cancel runs use German text whatever --lang says. They can share one source because
        // they read its first passages without moving its position.
        Quelle q(data, "deutsch", Form::Laufend);
        Abbrechen(q, "Caesar", [](const std::string& t) {
            return Codealgo::Caesar_Umsetzen(t, Codierrichtung::Codieren, 11);
        });
        Abbrechen(q, "Schluesselwort", [](const std::string& t) {
            return Codealgo::Schluessel_Umsetzen(t, Codierrichtung::Codieren, "Zauberwort");
        });
        Abbrechen(q, "Vertauschung", [](const std::string& t) {
            return Codealgo::Vertauschung_Umsetzen(t, Codierrichtung::Codieren, "Kartoffelsalat");
        });
        Abbrechen(q, "Vigenere", [](const std::string& t) {
            return Codealgo::Vigenere_Umsetzen(t, Codierrichtung::Codieren, "Geheimschrift");
        });
        if (nurGross)
            return 0;
    }

    // The cells, each a job of its own: (form, row, language).
    struct Auftrag {
        Form form;
        std::size_t zeile;
        const char* sprache;
    };
    std::vector<Auftrag> auftraege;
    for (const Form f : {Form::Laufend, Form::Gruppen, Form::Umschrieben}) {
        if (formen.find(Name(f)) == std::string::npos)
            continue;
        const std::vector<Zeile> zeilen = Zeilen(f);
        for (std::size_t z = 0; z < zeilen.size(); ++z) {
            // --rows: any of its comma-separated parts.
            bool gewaehlt = reihen.empty();
            // For "Caesar,Pad" the parts are 0 to 6 and 7 to 10; a then becomes 11, past the end,
            // and the loop stops. min turns "no further comma" into the end of the text. An empty
            // part, as after a trailing comma, is found in every name and so selects all rows.
            for (std::size_t a = 0; !gewaehlt && a <= reihen.size();) {
                const std::size_t e = std::min(reihen.find(',', a), reihen.size());
                gewaehlt = zeilen[z].name.find(reihen.substr(a, e - a)) != std::string::npos;
                a = e + 1;
            }
            if (!gewaehlt)
                continue;
            for (const char* s : {"de", "en"})
                if (sprachen.find(s) != std::string::npos && !(f == Form::Umschrieben && s[0] == 'e'))
                    auftraege.push_back({f, z, s});
        }
    }
    std::printf("\n%-24s %-3s %-8s %4s  %8s  %8s  %8s  %8s %8s\n", "row", "", "", "n", "right", "right-nb",
                "wrong+b", "median", "max");
    std::printf("  (right: broken and exactly right; right-nb: exactly right but not called broken;\n"
                "   wrong+b: called broken but not exactly right)\n");
    // Each job in a child process; their lines are printed in the order of the jobs.
    std::vector<std::string> ausgaben(auftraege.size());
    // Maps a running child to the index of its job and the file it writes to.
    std::map<pid_t, std::pair<std::size_t, std::FILE*>> laufend;
    std::size_t naechster = 0, gedruckt = 0;
    Form letzteForm = Form::Laufend;
    bool erste = true;
    const auto drucken = [&] {
        // An empty output means not finished yet. A job that ends early waits here until those
        // before it are done, which keeps the table in order with several jobs.
        while (gedruckt < auftraege.size() && !ausgaben[gedruckt].empty()) {
            // letzteForm starts as a real form, so erste is needed to get the heading printed when
            // the first job has that same form.
            if (erste || auftraege[gedruckt].form != letzteForm)
                std::printf("---- %s\n", Name(auftraege[gedruckt].form));
            erste = false;
            letzteForm = auftraege[gedruckt].form;
            std::fputs(ausgaben[gedruckt].c_str(), stdout);
            std::fflush(stdout);
            ++gedruckt;
        }
    };
    // A child inherits a copy of whatever is still buffered. Should it end through std::exit, as
    // Probestrom does when a sample is missing, it would print the headings a second time.
    std::fflush(stdout);
    while (naechster < auftraege.size() || !laufend.empty()) {
        // jobs is at least 1, since main raises smaller values; with 0 no child would ever start
        // and the outer loop would not end.
        while (naechster < auftraege.size() && static_cast<int>(laufend.size()) < jobs) {
            // Opened before the fork so that parent and child share it: the child writes, the
            // parent reads after the child has ended. The file disappears by itself when closed.
            std::FILE* datei = std::tmpfile();
            if (!datei)
                return 1;
            const Auftrag a = auftraege[naechster];
            const pid_t pid = ::fork();
            if (pid == 0) {
                // The child loads its own source and starts at the beginning of the passages, so
                // its texts are the same whatever the number of jobs.
                Quelle q(data, a.sprache[0] == 'd' ? "deutsch" : "englisch", a.form);
                const Zeile zeile = Zeilen(a.form)[a.zeile];
                const int n = zeile.art == Art::Nie ? zufallsAnzahl : anzahl;
                // The seed depends on the row's index in the full list, so choosing rows with
                // --rows does not change their texts. With the default seed the row at index 2
                // gets 20261215 + 15838 = 20277053 for German and one more for English.
                const std::string s =
                    Zelle(zeile, a.sprache, Name(a.form), q, n, saat + a.zeile * 7919 + (a.sprache[0] == 'e'));
                // _exit does not flush stdio buffers, so the text must be flushed by hand or the
                // parent would find the file short. Leaving through _exit also keeps the child
                // from running the parent's exit handlers.
                const bool ok = std::fwrite(s.data(), 1, s.size(), datei) == s.size() && std::fflush(datei) == 0;
                ::_exit(ok ? 0 : 1);
            }
            laufend[pid] = {naechster++, datei};
        }
        // Collect any child that has finished.
        for (auto it = laufend.begin(); it != laufend.end();) {
            int status = 0;
            // With WNOHANG a result of 0 means that the child is still running, so the loop goes
            // on to the next one without waiting.
            if (::waitpid(it->first, &status, WNOHANG) == 0) {
                ++it;
                continue;
            }
            std::FILE* datei = it->second.second;
            // The read position is shared across the fork and stands at the end of what the child
            // wrote.
            std::rewind(datei);
            std::string s;
            char puffer[4096];
            std::size_t r;
            while ((r = std::fread(puffer, 1, sizeof puffer, datei)) > 0)
                s.append(puffer, r);
            std::fclose(datei);
            // A cell that wrote nothing still gets a text here; an empty one would hold up drucken
            // and all the jobs behind it.
            ausgaben[it->second.first] = s.empty() ? "(a cell failed)\n" : s;
            it = laufend.erase(it);
        }
        drucken();
        // A short rest between rounds, so that waiting does not itself use up a core while the
        // children are being timed.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The clock was started before the large texts, so their time is included.
    std::printf("whole run: %.0f s\n", std::chrono::duration<double>(Clock::now() - start).count());
    return 0;
}
