// "Zwei Texte, ein Block": two texts coded with one pad, on held-out prose.
#include "Analyse.h"
#include "Codealgo.h"
#include "HeldOutProse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Analyse::Paar;
using Analyse::Sprache;
using Codealgo::Codierrichtung;

std::string Zufallsbuchstaben(std::mt19937& zufall, std::size_t n)
{
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s += static_cast<char>('A' + zufall() % 26);
    return s;
}

// The text with its i-th letter moved forward by the i-th pad letter, worked out by hand.
std::string Codiert(const std::string& text, const std::string& block)
{
    std::string s = text;
    std::size_t i = 0;
    for (char& c : s)
        if (IstBuchstabe(c))
            c = static_cast<char>('A' + ((c & ~0x20) - 'A' + block.at(i++) - 'A') % 26);
    return s;
}

std::string Gross(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return s;
}

// The share of the first n letters that agree.
double Gleich(const std::string& a, const std::string& b, std::size_t n)
{
    std::string x, y;
    for (char c : a)
        if (IstBuchstabe(c))
            x += c;
    for (char c : b)
        if (IstBuchstabe(c))
            y += c;
    std::size_t gleich = 0;
    for (std::size_t i = 0; i < n && i < x.size() && i < y.size(); ++i)
        gleich += x[i] == y[i];
    return static_cast<double>(gleich) / static_cast<double>(n);
}

struct Paarfall {
    std::string klar1, klar2, block, code1, code2;
};

Paarfall EinBlock(Sprache s1, std::size_t von1, std::size_t n1, Sprache s2, std::size_t von2, std::size_t n2,
                  unsigned saat)
{
    std::mt19937 zufall(saat);
    Paarfall f;
    f.klar1 = Prosa(s1, von1, n1);
    f.klar2 = Prosa(s2, von2, n2);
    f.block = Zufallsbuchstaben(zufall, std::max(n1, n2));
    f.code1 = Codiert(f.klar1, f.block);
    f.code2 = Codiert(f.klar2, f.block);
    return f;
}

// Two texts of one pad: the difference is recognised, most letters come back (a
// pair called broken has nearly all), and the texts and the pad fit together as the
// One Time Pad's own rule has it.
TEST(ZweiTexte, RecoversTwoTextsOfOnePad)
{
    struct Fall {
        const char* name;
        Sprache s1, s2;
        std::size_t n1, n2;
    };
    const Fall faelle[] = {
        {"German", Sprache::Deutsch, Sprache::Deutsch, 300, 300},
        {"English", Sprache::Englisch, Sprache::Englisch, 300, 300},
        {"mixed, text 2 shorter", Sprache::Deutsch, Sprache::Englisch, 300, 150},
        {"text 1 shorter", Sprache::Deutsch, Sprache::Deutsch, 250, 300},
    };
    unsigned saat = 1;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const Paarfall p = EinBlock(f.s1, 1000 * saat, f.n1, f.s2, 60000 + 1000 * saat, f.n2, saat);
        ++saat;
        const Paar e = Analyse::ZweiTexteEinBlock(p.code1, p.code2);
        const std::size_t n = std::min(f.n1, f.n2);
        EXPECT_EQ(e.Buchstaben1, f.n1);
        EXPECT_EQ(e.Buchstaben2, f.n2);
        EXPECT_GE(e.Beleg, 22.0);
        EXPECT_TRUE(e.Grund_ == Paar::Grund::Keiner || e.Grund_ == Paar::Grund::Unsicher);
        EXPECT_EQ(e.Gebrochen, e.Grund_ == Paar::Grund::Keiner);
        EXPECT_EQ(e.Sprache1, f.s1);
        EXPECT_EQ(e.Sprache2, f.s2);
        const double richtig = std::min(Gleich(e.Klartext1, Gross(p.klar1), n), Gleich(e.Klartext2, Gross(p.klar2), n));
        EXPECT_GE(richtig, 0.85);
        // Called broken only when it is: at least 90 % of the letters right.
        EXPECT_TRUE(!e.Gebrochen || richtig >= 0.9) << richtig;
        // The pad found decodes each coded text to its plain text found, as the One
        // Time Pad's own rule does; letters past the common ones have no partner and
        // stay as coded (a pad letter A leaves them).
        ASSERT_EQ(e.Block.size(), n);
        EXPECT_EQ(e.Klartext1, Codealgo::OneTimePad_Umsetzen(p.code1, Codierrichtung::Decodieren,
                                                             e.Block + std::string(f.n1 - n, 'A')));
        EXPECT_EQ(e.Klartext2, Codealgo::OneTimePad_Umsetzen(p.code2, Codierrichtung::Decodieren,
                                                             e.Block + std::string(f.n2 - n, 'A')));
    }
}

// Pairs that share no pad are never called broken, and say why.
TEST(ZweiTexte, NeverBreaksPairsWithoutOnePad)
{
    std::mt19937 zufall(4711);
    const std::string klar1 = Prosa(Sprache::Deutsch, 3000, 250), klar2 = Prosa(Sprache::Deutsch, 9000, 250);
    const std::string code1 = Codiert(klar1, Zufallsbuchstaben(zufall, 250));
    const std::string zweiterBlock = Codiert(klar2, Zufallsbuchstaben(zufall, 250));
    std::string zufaellig;
    for (int i = 0; i < 250; ++i)
        zufaellig += (i && i % 5 == 0 ? " " : "") + Zufallsbuchstaben(zufall, 1);
    const std::string englisch = Codiert(Prosa(Sprache::Englisch, 3000, 250), Zufallsbuchstaben(zufall, 250));
    struct Fall {
        const char* name;
        std::string code1, code2;
        Paar::Grund grund;
    };
    const Fall faelle[] = {
        {"two pads", code1, zweiterBlock, Paar::Grund::NichtDerselbeBlock},
        {"two pads, two languages", code1, englisch, Paar::Grund::NichtDerselbeBlock},
        {"a text and random letters", code1, zufaellig, Paar::Grund::NichtDerselbeBlock},
        {"random letters and a text", zufaellig, code1, Paar::Grund::NichtDerselbeBlock},
        {"identical coded texts", code1, code1, Paar::Grund::Gleich},
        {"the same letters, other gaps", code1, code1.substr(0, 40) + "\r\n" + code1.substr(40), Paar::Grund::Gleich},
        {"a text without letters", code1, "123 ... !", Paar::Grund::Leer},
        {"too few letters", "QWERT ZUIOP ASD", "MNBVC XYLKJ HGF", Paar::Grund::ZuKurz},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const Paar e = Analyse::ZweiTexteEinBlock(f.code1, f.code2);
        EXPECT_FALSE(e.Gebrochen);
        EXPECT_EQ(e.Grund_, f.grund);
        if (f.grund == Paar::Grund::NichtDerselbeBlock) {
            EXPECT_LT(e.Beleg, 0.0);
        }
        if (f.grund == Paar::Grund::Gleich || f.grund == Paar::Grund::Leer) {
            EXPECT_EQ(e.Klartext1, "");
            EXPECT_EQ(e.Block, "");
        }
    }
}

// The same texts give the same answer, and the progress rises to 1.
TEST(ZweiTexte, SameTextsSameAnswerAndProgress)
{
    const Paarfall p = EinBlock(Sprache::Deutsch, 30000, 200, Sprache::Deutsch, 40000, 220, 9);
    std::vector<double> stand;
    Analyse::Steuerung steuerung;
    steuerung.Fortschritt = [&stand](double x) { stand.push_back(x); };
    bool abgebrochen = true;
    const Paar a = Analyse::ZweiTexteEinBlock(p.code1, p.code2, {}, steuerung, abgebrochen);
    EXPECT_FALSE(abgebrochen);
    const Paar b = Analyse::ZweiTexteEinBlock(p.code1, p.code2);
    EXPECT_EQ(a.Klartext1, b.Klartext1);
    EXPECT_EQ(a.Klartext2, b.Klartext2);
    EXPECT_EQ(a.Block, b.Block);
    EXPECT_EQ(a.Beleg, b.Beleg);
    EXPECT_EQ(a.Sicherheit, b.Sicherheit);
    ASSERT_GE(stand.size(), 10u);
    EXPECT_TRUE(std::is_sorted(stand.begin(), stand.end()));
    EXPECT_EQ(stand.back(), 1.0);
}

// Cancelling ends the search soon, with nothing to show.
TEST(ZweiTexte, CancellingEndsTheSearch)
{
    const Paarfall p = EinBlock(Sprache::Deutsch, 0, 3000, Sprache::Deutsch, 70000, 3000, 3);
    std::atomic<bool> halt{false};
    Analyse::Steuerung steuerung;
    steuerung.Abbrechen = &halt;
    bool abgebrochen = false;
    Paar e;
    std::chrono::steady_clock::time_point gestoppt;
    std::thread t([&] { e = Analyse::ZweiTexteEinBlock(p.code1, p.code2, {}, steuerung, abgebrochen); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    gestoppt = std::chrono::steady_clock::now();
    halt = true;
    t.join();
    EXPECT_TRUE(abgebrochen);
    EXPECT_LT(std::chrono::steady_clock::now() - gestoppt, std::chrono::milliseconds(500));
    EXPECT_EQ(e.Klartext1, "");
    EXPECT_FALSE(e.Gebrochen);
}

// A word fixed in text 1 or text 2 stands there, the other text shows what the
// difference gives at its place, and the places where it fits list the right one.
TEST(ZweiTexte, FixedWordAndItsPlaces)
{
    // German, 100 letters each; the words fixed are whole words of their text.
    const std::string klar1 = "Der Bauer pflanzte im Fruehjahr Kartoffeln auf dem langen Acker hinter dem Hof, "
                              "und im Herbst holte er sie wieder heraus.";
    const std::string klar2 = "Am Abend sassen die Kinder am warmen Ofen und hoerten der Grossmutter zu, die "
                              "Maerchen aus alten Zeiten erzaehlte.";
    std::mt19937 zufall(5);
    const std::string block = Zufallsbuchstaben(zufall, 200);
    const std::string code1 = Codiert(klar1, block), code2 = Codiert(klar2, block);
    // "Kartoffeln" stands after 27 letters of text 1, "Grossmutter" after 47 of text 2.
    struct Fall {
        Analyse::Festlegung fest;
        std::string ueber1, ueber2;  // both texts' letters at the word's place
    };
    const Fall faelle[] = {
        {{1, 27, "Kartoffeln"}, "KARTOFFELN", "MENOFENUND"},
        {{2, 47, "Grossmutter"}, "ENACKERHINT", "GROSSMUTTER"},
    };
    const auto buchstaben = [](const std::string& s) {
        std::string b;
        for (char c : s)
            if (IstBuchstabe(c))
                b += c;
        return b;
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.fest.Wort);
        bool abgebrochen = true;
        const Paar e = Analyse::ZweiTexteEinBlock(code1, code2, {f.fest}, {}, abgebrochen);
        EXPECT_FALSE(abgebrochen);
        EXPECT_EQ(buchstaben(e.Klartext1).substr(f.fest.Stelle, f.ueber1.size()), f.ueber1);
        EXPECT_EQ(buchstaben(e.Klartext2).substr(f.fest.Stelle, f.ueber2.size()), f.ueber2);

        const std::vector<Analyse::Wortstelle> stellen = Analyse::WortStellen(code1, code2, f.fest.Wort);
        const auto richtig = std::find_if(stellen.begin(), stellen.end(), [&](const Analyse::Wortstelle& w) {
            return w.Text == f.fest.Text && w.Stelle == f.fest.Stelle;
        });
        ASSERT_NE(richtig, stellen.end());
        EXPECT_EQ(buchstaben(richtig->Gegenueber), f.fest.Text == 1 ? f.ueber2 : f.ueber1);
        EXPECT_TRUE(std::is_sorted(stellen.begin(), stellen.end(), [](const auto& a, const auto& b) {
            return a.Bewertung > b.Bewertung;
        }));
        // Only whole words of the same length: every place listed is one.
        for (const Analyse::Wortstelle& w : stellen)
            EXPECT_EQ(buchstaben(w.Gegenueber).size(), f.fest.Wort.size());
    }
    // The other text's gaps show as blanks: under "Kartoffeln" text 2 reads "men Ofen und".
    const auto stellen = Analyse::WortStellen(code1, code2, "Kartoffeln");
    const auto richtig = std::find_if(stellen.begin(), stellen.end(),
                                      [](const auto& w) { return w.Text == 1 && w.Stelle == 27; });
    ASSERT_NE(richtig, stellen.end());
    EXPECT_EQ(richtig->Gegenueber, "MEN OFEN UND");
    EXPECT_TRUE(Analyse::WortStellen(code1, code2, "").empty());
    EXPECT_TRUE(Analyse::WortStellen(code1, code2, "Donaudampfschifffahrtsgesellschaftskapitaen").empty());
}

} // namespace
