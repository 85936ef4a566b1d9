// "Von Hand" without its window: the numbers its pages show and its hints.
#include "Analyse.h"
#include "Codealgo.h"
#include "HeldOutProse.h"
#include "VonHand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using Analyse::Chiffre;
using Analyse::Sprache;
using Codealgo::Codierrichtung;
namespace VH = Analyse::VonHand;
using Art = VH::Tipp::Art;

std::string Gross(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return s;
}

std::vector<std::uint8_t> Werte(const std::string& buchstaben)
{
    std::vector<std::uint8_t> w;
    for (const char c : buchstaben)
        w.push_back(static_cast<std::uint8_t>(c - 'A'));
    return w;
}

// Held-out prose, which the language tables were not built from: its passages
// one after the other, and its plain words for keywords.
struct Prosa {
    std::string strom;
    std::map<std::size_t, std::vector<std::string>> woerter;  // by length
    std::size_t pos = 0;

    explicit Prosa(Sprache sprache)
    {
        std::ifstream f(std::string(VEXARO_DATA_DIR) +
                            (sprache == Sprache::Deutsch ? "/test-deutsch.txt" : "/test-englisch.txt"),
                        std::ios::binary);
        const std::string roh{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
        for (std::size_t a = 0; a < roh.size();) {
            const std::size_t e = std::min(roh.find("\r\n%\r\n", a), roh.size());
            strom += roh.substr(a, e - a) + "\r\n";
            a = e + 5;
        }
        std::set<std::string> gesehen;
        for (std::size_t i = 0; i < strom.size();) {
            std::size_t j = i;
            while (j < strom.size() && IstBuchstabe(strom[j]))
                ++j;
            const bool sauber = j > i + 2 && (i == 0 || static_cast<unsigned char>(strom[i - 1]) < 128) &&
                                (j == strom.size() || static_cast<unsigned char>(strom[j]) < 128);
            if (sauber && gesehen.insert(Gross(strom.substr(i, j - i))).second)
                woerter[j - i].push_back(Gross(strom.substr(i, j - i)));
            i = j + 1;
        }
    }

    // The next piece of exactly n letters, from the start of a word.
    std::string Stueck(std::size_t n)
    {
        std::size_t i = pos;
        while (i < strom.size() && !(IstBuchstabe(strom[i]) && (i == 0 || !IstBuchstabe(strom[i - 1]))))
            ++i;
        std::size_t j = i, zahl = 0;
        while (j < strom.size() && zahl < n)
            zahl += IstBuchstabe(strom[j++]);
        EXPECT_EQ(zahl, n);
        pos = j;
        return strom.substr(i, j - i);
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

std::string Decodiert(Codealgo::Verfahren verfahren, const std::string& code, const std::string& schluessel)
{
    return Codealgo::Umsetzen(verfahren, Codierrichtung::Decodieren, code, Codealgo::Schluessel_Lesen(verfahren, schluessel));
}

// ---- The text the pages work on --------------------------------------------------

TEST(VonHand, WorkingTextIsTheStartOfALongText)
{
    const VH::Arbeitstext kurz = VH::Arbeitstext_von("Ab, c!\r\n\x1A" "def");
    EXPECT_EQ(kurz.Anfang, "Ab, c!\r\n");
    EXPECT_EQ(kurz.Buchstaben, Werte("ABC"));
    EXPECT_FALSE(kurz.Gekuerzt());

    std::string lang;
    for (int i = 0; i < 5000; ++i)
        lang += "abcde ";  // 25,000 letters
    const VH::Arbeitstext a = VH::Arbeitstext_von(lang);
    EXPECT_TRUE(a.Gekuerzt());
    EXPECT_EQ(a.Buchstaben.size(), VH::Arbeitsbuchstaben);
    EXPECT_EQ(a.Alle.size(), 25000u);
    EXPECT_EQ(a.Anfang, lang.substr(0, 4000 * 6 - 1));  // up to the 20,000th letter, an "e"

    // Bytes without letters do not make the start longer than its limit.
    const VH::Arbeitstext ziffern = VH::Arbeitstext_von(std::string(200000, '7') + "xyz");
    EXPECT_TRUE(ziffern.Buchstaben.empty());
    EXPECT_TRUE(ziffern.Gekuerzt());
    EXPECT_LE(ziffern.Anfang.size(), VH::Arbeitsbytes);
}

// ---- Cäsar -------------------------------------------------------------------------

// A text of nothing but E: moving it back by v makes every letter E - v, so the
// fits rank the shifts as the language ranks its letters (German: E, N, I, ...).
TEST(VonHand, ShiftsRankAsTheLanguageRanksItsLetters)
{
    for (const Sprache sprache : {Sprache::Deutsch, Sprache::Englisch}) {
        Analyse::Verteilung nur_e{};
        nur_e['E' - 'A'] = 1;
        const auto passung = VH::Verschiebungspassung(nur_e, sprache);
        const Analyse::Verteilung& anteile = Analyse::Sprachhaeufigkeiten(sprache);
        std::vector<int> buchstaben(26);
        for (int i = 0; i < 26; ++i)
            buchstaben[std::size_t(i)] = i;
        std::stable_sort(buchstaben.begin(), buchstaben.end(),
                         [&](int a, int b) { return anteile[std::size_t(a)] > anteile[std::size_t(b)]; });
        std::array<int, 26> erwartet{};
        for (int r = 0; r < 26; ++r)
            erwartet[std::size_t(r)] = (4 - buchstaben[std::size_t(r)] + 26) % 26;
        EXPECT_EQ(VH::Beste_zuerst(passung), erwartet);
    }
    Analyse::Verteilung nur_e{};
    nur_e['E' - 'A'] = 1;
    const auto deutsch = VH::Beste_zuerst(VH::Verschiebungspassung(nur_e, Sprache::Deutsch));
    EXPECT_EQ(std::vector<int>(deutsch.begin(), deutsch.begin() + 3), (std::vector<int>{0, 17, 22}));  // E, N, I

    // Equal fits keep the order of the shifts.
    Analyse::Verteilung gleich{};
    gleich.fill(1.0 / 26);
    const auto folge = VH::Beste_zuerst(VH::Verschiebungspassung(gleich, Sprache::Deutsch));
    for (int v = 0; v < 26; ++v)
        EXPECT_EQ(folge[std::size_t(v)], v);
}

// On coded prose the right shift fits as the language fits itself, the others far worse.
TEST(VonHand, TheRightShiftFitsAboutAHundredPerCent)
{
    Prosa prosa(Sprache::Deutsch);
    const std::string code = Codealgo::Caesar_Umsetzen(prosa.Stueck(2000), Codierrichtung::Codieren, 7);
    const auto passung = VH::Verschiebungspassung(Analyse::Haeufigkeiten(code), Sprache::Deutsch);
    EXPECT_EQ(VH::Beste_zuerst(passung)[0], 7);
    EXPECT_NEAR(passung[7], 100, 10);
    for (int v = 0; v < 26; ++v) {
        if (v != 7) {
            EXPECT_LT(passung[std::size_t(v)], 75) << v;
        }
    }
}

// ---- Groups of letters ----------------------------------------------------------------

TEST(VonHand, GroupsAreCountedInsideWords)
{
    // "Über" is "BER" to the ciphers: the umlaut stands inside the word and is left out.
    const std::string text = "Hallo, Ball! \xDC" "ber 1x";
    const auto paare = VH::Textgruppen(text, 2, 3);
    ASSERT_EQ(paare.size(), 3u);
    EXPECT_EQ(paare[0].Buchstaben, "AL");  // HA AL LL LO BA AL LL BE ER: AL and LL twice, then in order
    EXPECT_EQ(paare[0].Anzahl, 2u);
    EXPECT_DOUBLE_EQ(paare[0].Anteil, 2.0 / 9);
    EXPECT_EQ(paare[1].Buchstaben, "LL");
    EXPECT_EQ(paare[2].Buchstaben, "BA");
    const auto dreier = VH::Textgruppen(text, 3, 1);
    ASSERT_EQ(dreier.size(), 1u);
    EXPECT_EQ(dreier[0].Buchstaben, "ALL");
    EXPECT_DOUBLE_EQ(dreier[0].Anteil, 2.0 / 6);
    const auto doppelte = VH::Textdoppelte(text, 5);
    ASSERT_EQ(doppelte.size(), 1u);
    EXPECT_EQ(doppelte[0].Buchstaben, "LL");
    EXPECT_DOUBLE_EQ(doppelte[0].Anteil, 2.0 / 9);
    const auto buchstaben = VH::Textgruppen(text, 1, 2);
    EXPECT_EQ(buchstaben[0].Buchstaben, "L");
    EXPECT_EQ(buchstaben[0].Anzahl, 4u);
    EXPECT_EQ(buchstaben[1].Buchstaben, "A");
}

// The language's groups as every frequency table of these languages has them
// (for instance Beutelspacher, "Kryptologie", for German; Lewand, "Cryptological
// Mathematics", for English): the most frequent first.
TEST(VonHand, LanguageGroupsAreTheKnownOnes)
{
    const auto namen = [](const std::vector<VH::Gruppe>& gruppen) {
        std::vector<std::string> n;
        for (const auto& g : gruppen)
            n.push_back(g.Buchstaben);
        return n;
    };
    const auto enthaelt = [](const std::vector<std::string>& liste, const std::string& was) {
        return std::find(liste.begin(), liste.end(), was) != liste.end();
    };
    EXPECT_EQ(VH::Sprachgruppen(Sprache::Deutsch, 1, 1)[0].Buchstaben, "E");
    const auto paare = namen(VH::Sprachgruppen(Sprache::Deutsch, 2, 5));
    for (const char* p : {"EN", "ER", "CH"})
        EXPECT_TRUE(enthaelt(paare, p)) << p;
    const auto dreier = namen(VH::Sprachgruppen(Sprache::Deutsch, 3, 6));
    for (const char* d : {"EIN", "ICH", "SCH", "DER"})
        EXPECT_TRUE(enthaelt(dreier, d)) << d;
    const auto doppelte = namen(VH::Sprachdoppelte(Sprache::Deutsch, 4));
    for (const char* d : {"NN", "LL", "SS"})
        EXPECT_TRUE(enthaelt(doppelte, d)) << d;

    EXPECT_EQ(VH::Sprachgruppen(Sprache::Englisch, 2, 1)[0].Buchstaben, "TH");
    EXPECT_EQ(VH::Sprachgruppen(Sprache::Englisch, 3, 1)[0].Buchstaben, "THE");
    const auto englisch = namen(VH::Sprachdoppelte(Sprache::Englisch, 4));
    for (const char* d : {"LL", "EE", "SS"})
        EXPECT_TRUE(enthaelt(englisch, d)) << d;
    double summe = 0;
    for (const auto& g : VH::Sprachgruppen(Sprache::Englisch, 2, 26 * 26))
        summe += g.Anteil;
    EXPECT_NEAR(summe, 1.0, 1e-9);
}

// ---- The keyword's table --------------------------------------------------------------

// "ZEBRA" gives the alphabet ZEBRACDFGH...: the coded Z stands for A, E for B,
// B for C, R for D, A for E, C for F. "ZEBR" gives the same alphabet, and is shorter.
TEST(VonHand, KeywordAndTableGiveEachOther)
{
    const VH::Zuordnung z = VH::Zuordnung_aus_Schluesselwort("zeb ra");
    EXPECT_EQ(z['Z' - 'A'], 0);
    EXPECT_EQ(z['E' - 'A'], 1);
    EXPECT_EQ(z['B' - 'A'], 2);
    EXPECT_EQ(z['R' - 'A'], 3);
    EXPECT_EQ(z['A' - 'A'], 4);
    EXPECT_EQ(z['C' - 'A'], 5);
    EXPECT_EQ(z['Y' - 'A'], 25);
    VH::Vorkommen alle;
    alle.fill(true);
    EXPECT_EQ(VH::Schluesselwort_aus_Zuordnung(z, alle), "ZEBR");

    // Only the letters of the text count: these four decode as with "ZEBRA" or "ZEBR" alike,
    // and the letters after R in the alphabet's tail have no say.
    VH::Vorkommen vier{};
    VH::Zuordnung teil;
    teil.fill(-1);
    for (const char c : std::string("ZEBR")) {
        vier[std::size_t(c - 'A')] = true;
        teil[std::size_t(c - 'A')] = z[std::size_t(c - 'A')];
    }
    EXPECT_EQ(VH::Schluesselwort_aus_Zuordnung(teil, vier), "ZEBR");

    // A letter of the text without a plain letter, or one plain letter given twice: no key.
    VH::Zuordnung offen = z;
    offen['Q' - 'A'] = -1;
    EXPECT_EQ(VH::Schluesselwort_aus_Zuordnung(offen, alle), std::nullopt);
    VH::Zuordnung doppelt = z;
    doppelt['Q' - 'A'] = z['Z' - 'A'];
    EXPECT_EQ(VH::Schluesselwort_aus_Zuordnung(doppelt, alle), std::nullopt);
    const VH::Vorkommen markiert = VH::Doppelt_vergeben(doppelt, alle);
    for (int c = 0; c < 26; ++c)
        EXPECT_EQ(markiert[std::size_t(c)], c == 'Q' - 'A' || c == 'Z' - 'A') << char('A' + c);
    // Doubled among letters that the text does not hold does not count.
    VH::Vorkommen ohne_q = alle;
    ohne_q['Q' - 'A'] = false;
    EXPECT_FALSE(VH::Doppelt_vergeben(doppelt, ohne_q)['Z' - 'A']);

    // Every letter as it stands: the empty keyword.
    VH::Zuordnung gleich;
    for (int c = 0; c < 26; ++c)
        gleich[std::size_t(c)] = c;
    EXPECT_EQ(VH::Schluesselwort_aus_Zuordnung(gleich, alle), "");
}

// ---- Repeated groups ----------------------------------------------------------------------

// THEFOXTHEDOGTHEFOX: "THEFOX" at 0 and 12; "THE" at 0, 6 and 12, once followed
// by D; "HEF", "EFO", "FOX" only ever inside THEFOX, so not listed.
TEST(VonHand, RepeatsWithTheirDistancesAndFactors)
{
    const auto liste = VH::Wiederholungen(Werte("THEFOXTHEDOGTHEFOX"));
    ASSERT_EQ(liste.size(), 2u);
    EXPECT_EQ(liste[0].Gruppe, "THEFOX");
    EXPECT_EQ(liste[0].Stellen, (std::vector<std::size_t>{0, 12}));
    EXPECT_EQ(liste[0].Abstaende, (std::vector<std::size_t>{12}));
    EXPECT_EQ(liste[0].Teiler, (std::vector<int>{2, 3, 4, 6, 12}));
    EXPECT_EQ(liste[1].Gruppe, "THE");
    EXPECT_EQ(liste[1].Stellen, (std::vector<std::size_t>{0, 6, 12}));
    EXPECT_EQ(liste[1].Abstaende, (std::vector<std::size_t>{6, 6}));
    EXPECT_EQ(liste[1].Teiler, (std::vector<int>{2, 3, 6}));
    const auto zahl = VH::Teilerzahlen(liste);
    for (int t = 2; t <= 20; ++t)
        EXPECT_EQ(zahl[std::size_t(t)], t == 2 || t == 3 || t == 6 ? 3 : t == 4 || t == 12 ? 1 : 0) << t;

    // Overlapping places count; a distance of 1 has no factor.
    const auto a = VH::Wiederholungen(Werte("AAAAA"));
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].Gruppe, "AAAA");
    EXPECT_EQ(a[0].Stellen, (std::vector<std::size_t>{0, 1}));
    EXPECT_TRUE(a[0].Teiler.empty());
    EXPECT_EQ(a[1].Gruppe, "AAA");
    EXPECT_EQ(a[1].Abstaende, (std::vector<std::size_t>{1, 1}));

    EXPECT_TRUE(VH::Wiederholungen(Werte("ABCDEFGHIJ")).empty());
    EXPECT_TRUE(VH::Wiederholungen({}).empty());
    // A text that repeats itself throughout is listed in reasonable time, its groups cut at 40 letters.
    const auto lang = VH::Wiederholungen(std::vector<std::uint8_t>(20000, 0), 5);
    ASSERT_FALSE(lang.empty());
    EXPECT_EQ(lang[0].Gruppe.size(), 40u);
}

// In a Vigenère text most distances of repeated groups are multiples of the key length.
TEST(VonHand, TheKeyLengthDividesMostDistances)
{
    Prosa prosa(Sprache::Englisch);
    const std::string code = Codealgo::Vigenere_Umsetzen(prosa.Stueck(6000), Codierrichtung::Codieren, "lemon");
    const auto liste = VH::Wiederholungen(VH::Arbeitstext_von(code).Buchstaben);
    const auto zahl = VH::Teilerzahlen(liste);
    std::size_t abstaende = 0;
    for (const auto& w : liste)
        abstaende += w.Abstaende.size();
    EXPECT_GE(zahl[5], int(abstaende * 3 / 4));
    for (int t = 2; t <= 20; ++t) {
        if (t % 5 != 0) {
            EXPECT_LT(zahl[std::size_t(t)], zahl[5]) << t;
        }
    }
}

TEST(VonHand, ColumnShares)
{
    const auto v = VH::Spaltenanteile(Werte("ABCABD"), 3, 2);  // C and D
    EXPECT_DOUBLE_EQ(v[2], 0.5);
    EXPECT_DOUBLE_EQ(v[3], 0.5);
}

// ---- Columns ----------------------------------------------------------------------------

// The order of a keyword: its letters in the alphabet's order, equal ones from
// the left. "ZEBRAS": A is read first (place 4), then B (2), E (1), R (3), S (5), Z (0).
TEST(VonHand, OrderFromAKeyword)
{
    EXPECT_EQ(VH::Anordnung_aus_Schluessel("ZEBRAS"), (std::vector<int>{5, 2, 1, 3, 0, 4}));
    EXPECT_EQ(VH::Gitter(100, VH::Anordnung_aus_Schluessel("zeb ras")).Schluessel(), "FCBDAE");
    EXPECT_EQ(VH::Anordnung_aus_Schluessel("BAA"), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(VH::Anordnung_aus_Schluessel("AAB"), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(VH::Anordnung_aus_Schluessel("A").empty());
    EXPECT_TRUE(VH::Anordnung_aus_Schluessel("AB1").empty());
    EXPECT_TRUE(VH::Anordnung_aus_Schluessel("").empty());
}

// "ABCDEFGHIJ" under "CAB": rows ABC, DEF, GHI, J. The column under A (B E H) is
// read first, then B's (C F I), then C's (A D G J): "BEHCFIADGJ".
TEST(VonHand, ColumnsOfAGrid)
{
    ASSERT_EQ(Codealgo::Vertauschung_Umsetzen("ABCDEFGHIJ", Codierrichtung::Codieren, "CAB"), "BEHCFIADGJ");
    const VH::Gitter richtig(10, VH::Anordnung_aus_Schluessel("CAB"));
    const std::string code = "BEHCFIADGJ";
    std::string zeilen;
    for (std::size_t z = 0; z < richtig.Zeilen(); ++z)
        for (int g = 0; g < 3; ++g)
            if (richtig.Stelle(z, g) < 10)
                zeilen += code[richtig.Stelle(z, g)];
    EXPECT_EQ(zeilen, "ABCDEFGHIJ");
    EXPECT_EQ(richtig.Zeilen(), 4u);
    EXPECT_EQ(richtig.Hoehe(0), 4u);
    EXPECT_EQ(richtig.Hoehe(1), 3u);
    EXPECT_EQ(richtig.Stelle(3, 1), 10u);

    // In reading order the first stretch stands at the long place: it is four letters now.
    const VH::Gitter gelesen(10, {0, 1, 2});
    EXPECT_EQ(code[gelesen.Stelle(3, 0)], 'C');
    EXPECT_EQ(gelesen.Stelle(0, 1), 4u);
}

// The neighbour fits of a coded text: about 100 % in the right order, where each
// column stands beside its neighbour in the plain text; near 0 % for columns
// that were never neighbours.
TEST(VonHand, NeighbourFitsOfAKnownCodedText)
{
    Prosa prosa(Sprache::Deutsch);
    const std::string code = Codealgo::Vertauschung_Umsetzen(prosa.Stueck(1200), Codierrichtung::Codieren, "ZEBRAS");
    const VH::Arbeitstext text = VH::Arbeitstext_von(code);
    const VH::Gitter richtig(text.Alle.size(), VH::Anordnung_aus_Schluessel("ZEBRAS"));
    for (const double p : VH::Nachbarpassung(text.Alle, richtig, Sprache::Deutsch, 200))
        EXPECT_GT(p, 60);
    // Places 0..5 hold the stretches 5, 2, 1, 3, 0, 4; put them so that no two neighbours meet.
    const VH::Gitter fremd(text.Alle.size(), {5, 1, 0, 2, 4, 3});
    const auto passung = VH::Nachbarpassung(text.Alle, fremd, Sprache::Deutsch, 200);
    ASSERT_EQ(passung.size(), 5u);
    double summe = 0;
    for (const double p : passung)
        summe += p;
    EXPECT_LT(summe / 5, 30);
    EXPECT_LT(*std::max_element(passung.begin(), passung.end()), 55);
}

// ---- Hints ---------------------------------------------------------------------------------

VH::Befund Gefunden(Chiffre verfahren, const std::string& schluessel, bool gebrochen = true)
{
    Analyse::Ergebnis e;
    e.Verfahren = verfahren;
    e.Schluessel = schluessel;
    e.Gebrochen = gebrochen;
    return VH::Befund_von(e, VH::Arbeitstext_von("Der Text"));
}

TEST(VonHand, HintsOnAPageThatBrechenDidNotFind)
{
    const VH::Befund caesar = Gefunden(Chiffre::Caesar, "3");
    VH::Zuordnung leer;
    leer.fill(-1);
    const VH::Tipp t = VH::Schluesselwort_Tipp(caesar, leer);
    EXPECT_EQ(t.art, Art::Satz);
    EXPECT_EQ(t.Satz, "„Brechen“ hält den Text für Cäsar, nicht für Schlüsselwort: Die Seite „Cäsar“ hilft weiter.");
    EXPECT_EQ(VH::Vigenere_Tipp(Gefunden(Chiffre::Vigenere, "", false), "?", 0).Satz,
              "„Brechen“ hält den Text für Vigenère, findet aber keinen sicheren Schlüssel: Hier hilft nur Ausprobieren.");
    EXPECT_EQ(VH::Caesar_Tipp(Gefunden(Chiffre::OneTimePad, "", false), 0).Satz,
              "„Brechen“ hält den Text für ein One Time Pad: Das lässt sich ohne den Block nicht brechen, auch nicht "
              "von Hand.");
    EXPECT_EQ(VH::Vertauschung_Tipp(Gefunden(Chiffre::Unbekannt, "", false), {0, 1}).art, Art::Satz);

    const VH::Tipp schritt = VH::Caesar_Tipp(caesar, 0);
    EXPECT_EQ(schritt.art, Art::Verschiebung);
    EXPECT_EQ(schritt.A, 3);
    EXPECT_EQ(schritt.Satz, "Die Verschiebung ist 3.");
    EXPECT_EQ(VH::Caesar_Tipp(caesar, 3).art, Art::Stimmt);
}

TEST(VonHand, VigenereHintsTheLengthFirstThenTheChosenColumn)
{
    const VH::Befund b = Gefunden(Chiffre::Vigenere, "LEMON");
    VH::Tipp t = VH::Vigenere_Tipp(b, "???", 0);
    EXPECT_EQ(t.art, Art::Schluessellaenge);
    EXPECT_EQ(t.A, 5);
    EXPECT_EQ(t.Satz, "Die Schlüssellänge ist 5.");
    t = VH::Vigenere_Tipp(b, "L?M??", 3);
    EXPECT_EQ(t.art, Art::Spaltenbuchstabe);
    EXPECT_EQ(t.A, 3);
    EXPECT_EQ(t.B, 'O' - 'A');
    EXPECT_EQ(t.Satz, "In Spalte 4 ist der Schlüsselbuchstabe O.");
    // The chosen column is right: the first one still open.
    EXPECT_EQ(VH::Vigenere_Tipp(b, "L?M??", 0).A, 1);
    // A multiple of the key length serves as well.
    EXPECT_EQ(VH::Vigenere_Tipp(b, "LEMONLEMO?", 9).B, 'N' - 'A');
    EXPECT_EQ(VH::Vigenere_Tipp(b, "LEMON", 0).art, Art::Stimmt);
    // A key longer than the page's longest says so instead.
    const VH::Tipp lang = VH::Vigenere_Tipp(Gefunden(Chiffre::Vigenere, std::string(25, 'K')), "?", 0);
    EXPECT_EQ(lang.art, Art::Satz);
    EXPECT_EQ(lang.Satz, "„Brechen“ findet einen Schlüssel aus 25 Buchstaben; diese Seite reicht nur bis 20: „Brechen“ im "
                         "Menü „Analyse“ zeigt ihn.");
}

TEST(VonHand, TranspositionHintsTheColumnsThenNeighbours)
{
    const VH::Befund b = Gefunden(Chiffre::Vertauschung, "CAB");  // places hold stretches 2, 0, 1
    VH::Tipp t = VH::Vertauschung_Tipp(b, {0, 1});
    EXPECT_EQ(t.art, Art::Spaltenzahl);
    EXPECT_EQ(t.A, 3);
    t = VH::Vertauschung_Tipp(b, {0, 1, 2});
    EXPECT_EQ(t.art, Art::Nachbarn);
    EXPECT_EQ(t.A, 2);
    EXPECT_EQ(t.B, 0);
    EXPECT_EQ(t.Satz, "Spalte A gehört rechts neben Spalte C.");
    EXPECT_EQ(VH::Vertauschung_Tipp(b, {1, 2, 0}).B, 1);  // C, A joined: B right of A
    EXPECT_EQ(VH::Vertauschung_Tipp(b, {2, 0, 1}).art, Art::Stimmt);
}

// ---- Hints against what Brechen found, on many coded texts ------------------------------

// A learner who starts from nothing and does what each hint says: every hint
// agrees with the key that Brechen found, and the key reached decodes as that one.
struct Lernender {
    const VH::Befund& befund;
    const std::string& code;
    int schritte = 0;
    std::string fehler;

    void Pruefen(bool gut, const VH::Tipp& t)
    {
        if (!gut && fehler.empty())
            fehler = "hint against the key " + befund.Schluessel + ": " + t.Satz;
    }

    std::string Caesar()
    {
        int v = 0;
        for (VH::Tipp t; (t = VH::Caesar_Tipp(befund, v)).art != Art::Stimmt && ++schritte < 100;) {
            Pruefen(t.art == Art::Verschiebung && std::to_string(t.A) == befund.Schluessel, t);
            v = t.A;
        }
        return std::to_string(v);
    }

    std::string Schluesselwort()
    {
        VH::Zuordnung z;
        z.fill(-1);
        for (VH::Tipp t; (t = VH::Schluesselwort_Tipp(befund, z)).art != Art::Stimmt && ++schritte < 100;) {
            const VH::Zuordnung richtig = VH::Zuordnung_aus_Schluesselwort(befund.Schluessel);
            Pruefen(t.art == Art::Zuordnung && richtig[std::size_t(t.A)] == t.B, t);
            z[std::size_t(t.A)] = t.B;
        }
        return VH::Schluesselwort_aus_Zuordnung(z, VH::Vorkommen_in(VH::Arbeitstext_von(code).Alle)).value_or("?");
    }

    std::string Vigenere()
    {
        std::string s = "?";
        for (VH::Tipp t; (t = VH::Vigenere_Tipp(befund, s, 0)).art != Art::Stimmt && ++schritte < 100;) {
            if (t.art == Art::Schluessellaenge) {
                Pruefen(std::size_t(t.A) == befund.Schluessel.size(), t);
                s.assign(std::size_t(t.A), '?');
            } else {
                Pruefen(t.art == Art::Spaltenbuchstabe && befund.Schluessel[std::size_t(t.A)] == 'A' + t.B, t);
                s[std::size_t(t.A)] = char('A' + t.B);
            }
        }
        return s;
    }

    std::string Vertauschung()
    {
        std::vector<int> folge{0, 1};
        for (VH::Tipp t; (t = VH::Vertauschung_Tipp(befund, folge)).art != Art::Stimmt && ++schritte < 100;) {
            if (t.art == Art::Spaltenzahl) {
                Pruefen(std::size_t(t.A) == befund.Schluessel.size(), t);
                folge.resize(std::size_t(t.A));
                for (std::size_t i = 0; i < folge.size(); ++i)
                    folge[i] = int(i);
                continue;
            }
            const auto& r = befund.Anordnung;
            const auto links = std::find(r.begin(), r.end(), t.A);
            Pruefen(t.art == Art::Nachbarn && links + 1 != r.end() && *(links + 1) == t.B, t);
            folge.erase(std::find(folge.begin(), folge.end(), t.B));
            folge.insert(std::find(folge.begin(), folge.end(), t.A) + 1, t.B);
        }
        return VH::Gitter(1, folge).Schluessel();
    }
};

TEST(VonHand, NoHintContradictsTheKeyThatBrechenFound)
{
    struct Reihe {
        const char* name;
        Codealgo::Verfahren verfahren;
        std::function<std::pair<std::string, std::string>(Prosa&, std::mt19937_64&)> erzeugen;  // plain, key
    };
    const std::vector<Reihe> reihen = {
        {"Caesar 50", Codealgo::Verfahren::Caesar,
         [](Prosa& p, std::mt19937_64& z) { return std::pair{p.Stueck(50), std::to_string(1 + z() % 25)}; }},
        {"Schluesselwort 300", Codealgo::Verfahren::Schluesselwort,
         [](Prosa& p, std::mt19937_64& z) { return std::pair{p.Stueck(300), p.Wort(z, 5, 12)}; }},
        {"Vigenere 3-15 x15", Codealgo::Verfahren::Vigenere,
         [](Prosa& p, std::mt19937_64& z) {
             const std::size_t laenge = 3 + z() % 13;
             std::string key = p.woerter[laenge].size() >= 5 ? p.Wort(z, laenge, laenge) : std::string(laenge, 'Q');
             return std::pair{p.Stueck(std::max<std::size_t>(60, 15 * laenge)), key};
         }},
        {"Vertauschung 6-12 300", Codealgo::Verfahren::Vertauschung,
         [](Prosa& p, std::mt19937_64& z) { return std::pair{p.Stueck(300), p.Wort(z, 6, 12)}; }},
    };
    constexpr int JeReihe = 3;
    int gebrochen = 0;
    for (const Sprache sprache : {Sprache::Deutsch, Sprache::Englisch}) {
        Prosa prosa(sprache);
        prosa.pos = 30000;
        std::mt19937_64 zufall(sprache == Sprache::Deutsch ? 23 : 42);
        for (const Reihe& reihe : reihen)
            for (int i = 0; i < JeReihe; ++i) {
                const auto [klar, key] = reihe.erzeugen(prosa, zufall);
                const std::string code =
                    Codealgo::Umsetzen(reihe.verfahren, Codierrichtung::Codieren, klar, Codealgo::Schluessel_Lesen(reihe.verfahren, key));
                const Analyse::Ergebnis e = Analyse::Brechen(code);
                if (!e.Gebrochen)
                    continue;
                ++gebrochen;
                SCOPED_TRACE(std::string(reihe.name) + ", key " + key + ", found " + Analyse::Name(e.Verfahren) + " " +
                             e.Schluessel);
                const VH::Befund b = VH::Befund_von(e, VH::Arbeitstext_von(code));
                Lernender l{b, code, 0, {}};
                std::string erreicht;
                switch (e.Verfahren) {
                case Chiffre::Caesar:
                    erreicht = l.Caesar();
                    break;
                case Chiffre::Schluesselwort:
                    erreicht = l.Schluesselwort();
                    break;
                case Chiffre::Vigenere:
                    erreicht = l.Vigenere();
                    break;
                case Chiffre::Vertauschung:
                    erreicht = l.Vertauschung();
                    break;
                default:
                    ADD_FAILURE() << "broken without a key";
                    continue;
                }
                EXPECT_EQ(l.fehler, "");
                EXPECT_LT(l.schritte, 100);
                const auto verfahren = *Analyse::Codealgo_Verfahren(e.Verfahren);
                EXPECT_EQ(Decodiert(verfahren, code, erreicht), e.Klartext);
                // The other pages say in a sentence that their cipher was not found.
                VH::Zuordnung leer;
                leer.fill(-1);
                for (const VH::Tipp& t : {VH::Caesar_Tipp(b, 0), VH::Schluesselwort_Tipp(b, leer),
                                          VH::Vigenere_Tipp(b, "?", 0), VH::Vertauschung_Tipp(b, {0, 1})}) {
                    if (t.art == Art::Satz) {
                        EXPECT_NE(t.Satz.find(Analyse::Name(e.Verfahren)), std::string::npos) << t.Satz;
                    }
                }
            }
    }
    EXPECT_GE(gebrochen, 20);  // of 24: the break works on these texts, so the hints were put to the test
}

} // namespace
