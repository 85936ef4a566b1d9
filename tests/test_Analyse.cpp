#include "Analyse.h"
#include "Codealgo.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Analyse::Chiffre;
using Analyse::Grund;
using Analyse::Sprache;
using Codealgo::Codierrichtung;

bool IstBuchstabe(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Held-out prose (the language tables were not built from it): the piece of
// exactly n letters that starts at the first word at or after byte von.
std::string Prosa(Sprache sprache, std::size_t von, std::size_t n)
{
    const std::string datei = std::string(VEXARO_DATA_DIR) +
                              (sprache == Sprache::Deutsch ? "/test-deutsch.txt" : "/test-englisch.txt");
    std::ifstream f(datei, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    std::size_t i = von;
    while (i < text.size() && !(IstBuchstabe(text[i]) && (i == 0 || !IstBuchstabe(text[i - 1]))))
        ++i;
    std::size_t j = i, zahl = 0;
    while (j < text.size() && zahl < n)
        zahl += IstBuchstabe(text[j++]);
    EXPECT_EQ(zahl, n) << datei;
    return text.substr(i, j - i);
}

// The coded text of the routine Codieren_* run on plain in a scratch folder.
std::string Coded(const std::function<void()>& codieren, const std::string& plain)
{
    return ScratchDir::Encode(codieren, plain);
}

// What the cipher's own Decodieren routine writes into "Klar.tmp" with the key
// found, read as its prompt would read it.
std::string DecodedByTheRoutine(const Analyse::Ergebnis& e, const std::string& code)
{
    const auto verfahren = Analyse::Codealgo_Verfahren(e.Verfahren);
    if (!verfahren)
        return "(no key)";
    const Codealgo::TSchluessel schluessel = Codealgo::Schluessel_Lesen(*verfahren, e.Schluessel);
    return ScratchDir::Decode(
        [&] { Codealgo::Dateien_Umsetzen(*verfahren, Codierrichtung::Decodieren, schluessel); }, code);
}

class AnalyseTest : public ScratchDir {};

// Texts coded with each cipher are broken exactly: the cipher, the key in the
// form its prompt takes, and the plain text that the routine gives with that key.
TEST_F(AnalyseTest, BreaksEachCipherExactly)
{
    struct Case {
        const char* name;
        Sprache sprache;
        std::size_t von, buchstaben;
        std::function<void()> codieren;
        Chiffre verfahren;
        std::string schluessel; // empty: any that decodes (checked through the routine)
    };
    const std::vector<Case> cases = {
        {"Caesar 3", Sprache::Deutsch, 1000, 40, [] { Codealgo::Codieren_Caesar(3); }, Chiffre::Caesar, "3"},
        {"Caesar -1", Sprache::Englisch, 2000, 40, [] { Codealgo::Codieren_Caesar(-1); }, Chiffre::Caesar, "25"},
        {"not coded", Sprache::Deutsch, 3000, 100, [] { Codealgo::Codieren_Caesar(0); }, Chiffre::Caesar, "0"},
        // "XYZ" gives the alphabet shifted by 23: a Caesar, the simpler answer.
        {"keyword like a shift", Sprache::Englisch, 500, 100, [] { Codealgo::Codieren_Schluessel("xyz"); },
         Chiffre::Caesar, "23"},
        {"Schluesselwort", Sprache::Deutsch, 5000, 300, [] { Codealgo::Codieren_Schluessel("Zauberwort"); },
         Chiffre::Schluesselwort, ""},
        {"Schluesselwort", Sprache::Englisch, 7000, 300, [] { Codealgo::Codieren_Schluessel("Wizard"); },
         Chiffre::Schluesselwort, ""},
        {"Vigenere", Sprache::Deutsch, 9000, 150, [] { Codealgo::Codieren_Vigenere("Lampe"); }, Chiffre::Vigenere,
         "LAMPE"},
        // A key that repeats itself is given by its shortest period.
        {"Vigenere repeated", Sprache::Englisch, 11000, 200, [] { Codealgo::Codieren_Vigenere("lemonlemon"); },
         Chiffre::Vigenere, "LEMON"},
        {"Vertauschung", Sprache::Deutsch, 13000, 300, [] { Codealgo::Codieren_Vertauschung("Kartoffel"); },
         Chiffre::Vertauschung, "EAHIGCDBF"},
        {"Vertauschung", Sprache::Englisch, 15000, 300, [] { Codealgo::Codieren_Vertauschung("zebras"); },
         Chiffre::Vertauschung, "FCBDAE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string plain = Prosa(c.sprache, c.von, c.buchstaben);
        const std::string code = Coded(c.codieren, plain);
        const Analyse::Ergebnis e = Analyse::Brechen(code);
        EXPECT_EQ(e.Verfahren, c.verfahren);
        EXPECT_TRUE(e.Gebrochen);
        EXPECT_EQ(e.Grund_, Grund::Keiner);
        EXPECT_EQ(e.Sprache_, c.sprache);
        EXPECT_EQ(e.Klartext, Upper(plain));
        if (!c.schluessel.empty()) {
            EXPECT_EQ(e.Schluessel, c.schluessel);
        }
        EXPECT_EQ(DecodedByTheRoutine(e, code), e.Klartext);
        EXPECT_EQ(e.NichtCodiert, std::string(c.name) == "not coded");
    }
}

// The keyword found is the shortest from which the alphabet is built again: the
// keyword's distinct letters, as far as the text shows them.
TEST_F(AnalyseTest, KeywordIsTheShortestThatBuildsTheAlphabet)
{
    const std::string plain = Prosa(Sprache::Deutsch, 20000, 400) + " " + "Quax jagt Yvonne";
    const std::string code = Coded([] { Codealgo::Codieren_Schluessel("Geheimschrift"); }, plain);
    const Analyse::Ergebnis e = Analyse::Brechen(code);
    ASSERT_EQ(e.Verfahren, Chiffre::Schluesselwort);
    EXPECT_TRUE(e.SchluesselMehrdeutig);
    EXPECT_LE(e.Schluessel.size(), std::string("GEHIMSCRFT").size()) << e.Schluessel;
    EXPECT_EQ(DecodedByTheRoutine(e, code), Upper(plain));
}

TEST_F(AnalyseTest, OneTimePadAndRandomLettersAreNeverBroken)
{
    std::mt19937 zufall(4711);
    const auto buchstaben = [&](std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i)
            s += static_cast<char>('A' + zufall() % 26);
        return s;
    };
    std::vector<std::string> texte;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::string plain = Prosa(i % 2 ? Sprache::Englisch : Sprache::Deutsch, 30000 + 3000 * i, 100 + 100 * i);
        texte.push_back(Codealgo::OneTimePad_Umsetzen(plain, Codierrichtung::Codieren, buchstaben(400)));
        std::string gruppen;
        const std::string b = buchstaben(100 + 100 * i);
        for (std::size_t j = 0; j < b.size(); j += 5)
            gruppen += b.substr(j, 5) + (j % 50 == 45 ? "\r\n" : " ");
        texte.push_back(gruppen);
    }
    for (const auto& t : texte) {
        const Analyse::Ergebnis e = Analyse::Brechen(t);
        EXPECT_FALSE(e.Gebrochen) << t;
        EXPECT_EQ(e.Verfahren, Chiffre::OneTimePad) << t;
        EXPECT_EQ(e.Grund_, Grund::Zufaellig) << t;
    }
}

TEST(Analyse, TextsWithoutEnoughLettersSayWhy)
{
    struct Case {
        std::string text;
        Grund grund;
    };
    const std::vector<Case> cases = {
        {"", Grund::Leer},
        {"123 !?\r\n\xE4\xF6\xFC\xDF", Grund::Leer},
        {"\x1a" "Hallo Welt, wie geht es dir", Grund::Leer}, // a Ctrl-Z ends the text
        {"Hallo", Grund::ZuKurz},
        {"QXZVJ KWPQY ZXVBN MQWKZ JXQVP", Grund::ZuKurz}, // reads as nothing, but too short to say more
    };
    for (const auto& c : cases) {
        const Analyse::Ergebnis e = Analyse::Brechen(c.text);
        EXPECT_EQ(e.Verfahren, Chiffre::Unbekannt);
        EXPECT_FALSE(e.Gebrochen);
        EXPECT_EQ(e.Grund_, c.grund);
        EXPECT_TRUE(e.Klartext.empty());
    }
}

// The same text gives the same result, byte for byte, with or without progress reports.
TEST(Analyse, SameTextSameResult)
{
    const std::string code =
        Codealgo::Vertauschung_Umsetzen(Prosa(Sprache::Englisch, 40000, 250), Codierrichtung::Codieren, "Wardrobe");
    const Analyse::Ergebnis a = Analyse::Brechen(code);
    Analyse::Steuerung steuerung;
    steuerung.Fortschritt = [](double) { std::this_thread::yield(); };
    bool abgebrochen = true;
    const Analyse::Ergebnis b = Analyse::Brechen(code, steuerung, abgebrochen);
    EXPECT_FALSE(abgebrochen);
    EXPECT_EQ(a.Verfahren, b.Verfahren);
    EXPECT_EQ(a.Schluessel, b.Schluessel);
    EXPECT_EQ(a.Klartext, b.Klartext);
    EXPECT_EQ(a.Gebrochen, b.Gebrochen);
    EXPECT_EQ(a.Belege.Bewertung, b.Belege.Bewertung);
}

TEST(Analyse, ProgressRisesToTheEnd)
{
    const std::string code =
        Codealgo::Schluessel_Umsetzen(Prosa(Sprache::Deutsch, 50000, 300), Codierrichtung::Codieren, "Sonnenblume");
    std::vector<double> stand;
    Analyse::Steuerung steuerung;
    steuerung.Fortschritt = [&](double x) { stand.push_back(x); };
    bool abgebrochen = true;
    const Analyse::Ergebnis e = Analyse::Brechen(code, steuerung, abgebrochen);
    EXPECT_FALSE(abgebrochen);
    EXPECT_TRUE(e.Gebrochen);
    ASSERT_GE(stand.size(), 3u);
    EXPECT_TRUE(std::is_sorted(stand.begin(), stand.end()));
    EXPECT_GE(stand.front(), 0.0);
    EXPECT_EQ(stand.back(), 1.0);
}

TEST(Analyse, CancellingEndsTheBreak)
{
    const std::string prosa = Prosa(Sprache::Deutsch, 0, 50000) + "\r\n";
    std::string gross;
    while (gross.size() < (4u << 20))
        gross += prosa;
    const std::string code = Codealgo::Vertauschung_Umsetzen(gross, Codierrichtung::Codieren, "Geheimschrift");

    // Asked before it starts, and from another thread while it runs.
    for (const bool vorher : {true, false}) {
        std::atomic<bool> halt{vorher};
        Analyse::Steuerung steuerung;
        steuerung.Abbrechen = &halt;
        std::atomic<int> meldungen{0};
        steuerung.Fortschritt = [&](double) {
            if (++meldungen == 2)
                halt = true;
        };
        bool abgebrochen = false;
        const Analyse::Ergebnis e = Analyse::Brechen(code, steuerung, abgebrochen);
        EXPECT_TRUE(abgebrochen) << vorher;
        EXPECT_TRUE(e.Klartext.empty());
    }
}

TEST(Analyse, StatisticsForShowingCountTheLettersUpToCtrlZ)
{
    EXPECT_EQ(Analyse::Buchstabenzahl("Ab, c\xE4!\x1a" "def"), 3u);
    const Analyse::Verteilung h = Analyse::Haeufigkeiten("aAb\x1a" "zzz");
    EXPECT_DOUBLE_EQ(h[0], 2.0 / 3);
    EXPECT_DOUBLE_EQ(h[1], 1.0 / 3);
    EXPECT_DOUBLE_EQ(h[25], 0.0);
    EXPECT_DOUBLE_EQ(Analyse::Koinzidenzindex("aab"), 2.0 / 6);
    EXPECT_EQ(Analyse::Koinzidenzindex("a"), 0.0);

    for (const Sprache s : {Sprache::Deutsch, Sprache::Englisch}) {
        const Analyse::Verteilung& v = Analyse::Sprachhaeufigkeiten(s);
        EXPECT_NEAR(std::accumulate(v.begin(), v.end(), 0.0), 1.0, 1e-4);
        EXPECT_GT(v['E' - 'A'], 0.10);
    }
    EXPECT_GT(Analyse::Sprachkoinzidenz(Sprache::Deutsch), Analyse::Sprachkoinzidenz(Sprache::Englisch));
    EXPECT_GT(Analyse::Sprachkoinzidenz(Sprache::Englisch), 0.06);

    // A Vigenère key of five letters shows as a comb at 5, 10, 15, 20.
    const std::string code =
        Codealgo::Vigenere_Umsetzen(Prosa(Sprache::Deutsch, 60000, 1000), Codierrichtung::Codieren, "Sturm");
    const std::vector<double> spalten = Analyse::Spaltenkoinzidenz(code);
    ASSERT_EQ(spalten.size(), 20u);
    for (int k = 1; k <= 20; ++k)
        EXPECT_EQ(spalten[k - 1] > 0.06, k % 5 == 0) << k << ": " << spalten[k - 1];
    EXPECT_LT(Analyse::Spaltenkoinzidenz("abc", 3)[1], 0.0); // columns of fewer than two letters

    const std::string englisch =
        Codealgo::Schluessel_Umsetzen(Prosa(Sprache::Englisch, 70000, 1000), Codierrichtung::Codieren, "Wizard");
    EXPECT_EQ(Analyse::NaechsteSprache(englisch), Sprache::Englisch);
    EXPECT_EQ(Analyse::NaechsteSprache(Prosa(Sprache::Deutsch, 70000, 1000)), Sprache::Deutsch);
    // Flattened letters read as no language; their sorted shares lie closer to
    // English, the flatter one, but German is the reference then.
    const std::string flach =
        Codealgo::Vigenere_Umsetzen(Prosa(Sprache::Englisch, 70000, 1000), Codierrichtung::Codieren, "Kleopatra");
    EXPECT_EQ(Analyse::NaechsteSprache(flach), Sprache::Deutsch);
    EXPECT_EQ(Analyse::Name(Chiffre::Vigenere), "Vigen\xC3\xA8re");
    EXPECT_EQ(Analyse::Name(Chiffre::Unbekannt), "");
    EXPECT_EQ(Analyse::Name(Sprache::Englisch), "Englisch");
}

} // namespace
