#include "Analyse.h"
#include "Codealgo.h"
#include "HeldOutProse.h"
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

// The piece of exactly n letters of a held-out file that starts with anfang.
std::string ProsaAb(const char* datei, const std::string& anfang, std::size_t n)
{
    std::ifstream f(std::string(VEXARO_DATA_DIR) + "/" + datei, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    const std::size_t i = text.find(anfang);
    EXPECT_NE(i, std::string::npos) << anfang;
    std::size_t j = i, zahl = 0;
    while (j < text.size() && zahl < n)
        zahl += IstBuchstabe(text[j++]);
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
    // And as a word of the German word list.
    EXPECT_EQ(e.Wort, "GEHEIMSCHRIFT");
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

// The letters alone, upper case, umlauts written out, in groups of five, ten a line.
std::string FuenferGruppen(const std::string& text)
{
    std::string b;
    for (const char c : text)
        if (IstBuchstabe(c))
            b += static_cast<char>(c & ~0x20);
    std::string g;
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (i && i % 5 == 0)
            g += i % 50 == 0 ? "\r\n" : " ";
        g += b[i];
    }
    return g;
}

std::string Mal(const std::string& s, std::size_t n)
{
    std::string r;
    while (r.size() < n)
        r += s;
    r.resize(n);
    return r;
}

// German as typed on an A-Z keyboard: umlauts written ae, oe, ue, ss.
const std::string Umschrieben =
    "Ueber die Bruecke laeuft ein mueder Baer, waehrend fuenf huebsche Maedchen froehlich Aepfel schaelen und "
    "suesse Gruesse aus Oesterreich schicken. Die Groesse der Strasse ueberrascht uebrigens jeden, der sie zum "
    "ersten Mal ueberquert; Fussgaenger muessen ausserdem frueh aufstehen, denn spaeter wird es hier "
    "fuerchterlich voll.";
// A school paragraph of 296 letters.
const std::string Klassenfahrt =
    "Am Montag fuhr unsere Klasse mit dem Bus in die Stadt. Wir besuchten das Museum fuer Naturkunde und sahen "
    "dort riesige Knochen von Dinosauriern, bunte Schmetterlinge und einen ausgestopften Baeren. Danach assen wir "
    "im Park unsere Brote, und am Nachmittag zeigte uns eine Foersterin, wie man Baeume an ihren Blaettern "
    "erkennt. Alle waren am Abend muede, aber froh.";

// Letters drawn evenly from A to Z.
std::string ZufallsBuchstaben(std::size_t n, unsigned saat)
{
    std::mt19937 zufall(saat);
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s += static_cast<char>('A' + zufall() % 26);
    return s;
}

// Letters drawn one by one with German's shares: no word, but a language's letters.
std::string DeutscheBuchstaben(std::size_t n, unsigned saat)
{
    const Analyse::Verteilung& anteile = Analyse::Sprachhaeufigkeiten(Sprache::Deutsch);
    std::mt19937 zufall(saat);
    std::discrete_distribution<int> wahl(anteile.begin(), anteile.end());
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s += static_cast<char>('A' + wahl(zufall));
    return s;
}

// Short coded texts with the verdict and key they must get: each case stands for
// a way the verdict can go wrong.
TEST(Analyse, VerdictOnShortTexts)
{
    struct Case {
        const char* name;
        std::string code;
        bool gebrochen;
        Chiffre verfahren;         // Unbekannt: any but those in nicht
        std::string schluessel;    // empty: not checked
        int periode = 0;           // the key length the evidence names (0: not checked)
        bool nichtZuKurz = false;  // the reason must not be "too short"
        std::vector<Chiffre> nicht{};
        std::string klar{};        // if set: broken only with exactly this plain text (upper-cased), and broken if gebrochen
    };
    const std::string clientServer =
        ProsaAb("test-deutsch-debian-edu.txt", "bietet. Es implementiert einen Client-Server-Ansatz", 100);
    const std::string drucken = ProsaAb("test-deutsch-gimp.txt", "werden: Datei", 100);
    const std::string heimspiel = ProsaAb("test-deutsch.txt", "Heimspiel in Harvard.", 20);
    const std::string skolelinux = ProsaAb("test-deutsch-debian-edu.txt", "Edu alias Skolelinux ist", 20);
    const std::string hauptserver =
        ProsaAb("test-englisch-debian-edu.txt", "on the main server, and changing the DNS configuration", 150);
    const std::string filter = ProsaAb("test-englisch-gimp.txt", "are not to be confused with the filters", 150);
    const std::string dialog = ProsaAb("test-deutsch-gimp.txt", "Wenn Sie den Dialog aufrufen", 200);
    const std::string webTraffic = ProsaAb("test-englisch-debian-edu.txt", "blocking web-traffic in the router", 150);
    const std::string debianEdu = ProsaAb("test-englisch-debian-edu.txt", "is a Linux distribution based on Debian", 150);
    const std::string bereit = ProsaAb("test-deutsch-debian-edu.txt", "von Debian bereit, die eine gebrauchsfertige", 40);
    const std::string kantenerkennung =
        ProsaAb("test-deutsch-gimp.txt", "verwendet zur Kantenerkennung die zweite Ableitung", 60);
    const std::string clientServer120 =
        ProsaAb("test-deutsch-debian-edu.txt", "bietet. Es implementiert einen Client-Server-Ansatz", 120);
    const std::string serverClients = ProsaAb("test-deutsch-debian-edu.txt", "Server stellen Informationen bereit", 100);
    const std::string basicColors = ProsaAb("test-englisch-libreoffice.txt", "In LibreOffice Basic, colo", 100);
    const std::string schoolNetwork =
        ProsaAb("test-englisch-debian-edu.txt", "ones that can be taken away from the school network", 100);
    const std::string thinClients = ProsaAb("test-deutsch-debian-edu.txt", "oder Thin Clients gebootet werden.", 100);
    const std::string ltsp = ProsaAb("test-englisch-debian-edu.txt", "starting from none to a lot", 100);
    const std::string saintSaens = ProsaAb("test-englisch.txt", "named Camille Saint-Saens wrote", 100);
    const std::string vigenereDe = Prosa(Sprache::Deutsch, 80000, 200);
    const std::string vigenereEn = Prosa(Sprache::Englisch, 80000, 200);
    const std::vector<Case> cases = {
        // Keys whose start comes again at their end: the whole key, not its start.
        {"OTTO", Codealgo::Vigenere_Umsetzen(vigenereDe, Codierrichtung::Codieren, "OTTO"), true, Chiffre::Vigenere,
         "OTTO", 4},
        {"ANNA", Codealgo::Vigenere_Umsetzen(vigenereEn, Codierrichtung::Codieren, "ANNA"), true, Chiffre::Vigenere,
         "ANNA", 4},
        {"KAJAK", Codealgo::Vigenere_Umsetzen(Prosa(Sprache::Deutsch, 84000, 250), Codierrichtung::Codieren, "KAJAK"),
         true, Chiffre::Vigenere, "KAJAK", 5},
        {"repeated key", Codealgo::Vigenere_Umsetzen(vigenereEn, Codierrichtung::Codieren, "LEMONLEMON"), true,
         Chiffre::Vigenere, "LEMON", 5},
        // Umlauts written out, and the letters in five-letter groups.
        {"ae, Caesar 7", Codealgo::Caesar_Umsetzen(Umschrieben, Codierrichtung::Codieren, 7), true, Chiffre::Caesar,
         "7"},
        {"ae, Vigenere", Codealgo::Vigenere_Umsetzen(Umschrieben, Codierrichtung::Codieren, "ZITRONE"), true,
         Chiffre::Vigenere, "ZITRONE", 7},
        {"ae, uncoded", Umschrieben, true, Chiffre::Caesar, "0"},
        {"groups, Caesar 7", Codealgo::Caesar_Umsetzen(FuenferGruppen(Klassenfahrt), Codierrichtung::Codieren, 7),
         true, Chiffre::Caesar, "7"},
        {"groups, Vigenere",
         Codealgo::Vigenere_Umsetzen(FuenferGruppen(Klassenfahrt), Codierrichtung::Codieren, "ZITRONE"), true,
         Chiffre::Vigenere, "ZITRONE", 7},
        {"groups, uncoded", FuenferGruppen(Klassenfahrt), true, Chiffre::Caesar, "0"},
        // Jokes of computer words in groups, which no shift reads as clearly: the
        // substitution's alphabet A..Z, and so the text as it stands.
        {"groups, uncoded, read by the substitution", FuenferGruppen(ProsaAb("test-deutsch.txt", "Eifel", 200)), true,
         Chiffre::Caesar, "0"},
        // What no real text does: one letter, two in turn, one letter mostly.
        {"AAAA, 20", Mal("A", 20), false, Chiffre::Unbekannt, ""},
        {"AAAA, 5000", Mal("A", 5000), false, Chiffre::Unbekannt, "", 0, true},
        {"ABAB, 40", Mal("AB", 40), false, Chiffre::Unbekannt, ""},
        {"ABAB, 10001", Mal("AB", 10001), false, Chiffre::Unbekannt, "", 0, true},
        {"mostly E", "EEEEE EEAEE EEEEE EEEEN EEEEE EEEEE EEEEE ERE EEE", false, Chiffre::Unbekannt, ""},
        {"a word over and over", Mal("TEST ", 300), false, Chiffre::Unbekannt, ""},
        // A transposition keeps a language's shares, short as it is: no pad.
        {"Tomate, 70 letters",
         Codealgo::Vertauschung_Umsetzen(Prosa(Sprache::Deutsch, 88000, 70), Codierrichtung::Codieren, "Tomate"),
         true, Chiffre::Vertauschung, "EDCAFB"},
        // Pangrams: letters far from German's shares, which a transposition keeps all the same.
        {"pangrams, Vertauschung",
         Codealgo::Vertauschung_Umsetzen("Franz jagt im komplett verwahrlosten Taxi quer durch Bayern. Zwei "
                                         "Boxkaempfer jagen Eva quer durch Sylt. Victor jagt zwoelf Boxkaempfer quer "
                                         "ueber den grossen Sylter Deich.",
                                         Codierrichtung::Codieren, "GEHEIM"),
         true, Chiffre::Vertauschung, "CADBEF"},
        // Flat letters whose columns repeat every fifteen: a Vigenère, not a pad.
        {"period found, not broken",
         Codealgo::Vigenere_Umsetzen(DeutscheBuchstaben(400, 3), Codierrichtung::Codieren, "QWERTZUIOPASDFG"), false,
         Chiffre::Vigenere, ""},
        // Words of the language, over and over, or a short cycle of letters coded.
        {"a word over and over, uncoded", Mal("SCHULE ", 350), false, Chiffre::Unbekannt, ""},
        {"a cycle of eight letters", Mal("ABCDEFGH", 320), false, Chiffre::Unbekannt, "", 0, true,
         {Chiffre::OneTimePad}},
        // Keyword texts of 100 letters where a rare letter decides: two may trade
        // places ("Client" read as "Glient"), a letter seen once could be another
        // ("Clients" read as "Hlients"), or the search must go far from the letters'
        // shares. Whole words tell them apart.
        {"keyword, a swap away", Codealgo::Schluessel_Umsetzen(clientServer, Codierrichtung::Codieren, "UBOUNDDIEBE"),
         true, Chiffre::Schluesselwort, "", 0, false, {}, ScratchDir::Upper(clientServer)},
        {"keyword, a letter seen once", Codealgo::Schluessel_Umsetzen(serverClients, Codierrichtung::Codieren, "NACHTISCH"),
         true, Chiffre::Schluesselwort, "", 0, false, {}, ScratchDir::Upper(serverClients)},
        {"keyword, English", Codealgo::Schluessel_Umsetzen(basicColors, Codierrichtung::Codieren, "LQWHDUA"), true,
         Chiffre::Schluesselwort, "", 0, false, {}, ScratchDir::Upper(basicColors)},
        // A swap that reads a little better but asks for a longer keyword, and a
        // rival alphabet that no word of the word list builds, where one does.
        {"keyword, its length decides",
         Codealgo::Schluessel_Umsetzen(schoolNetwork, Codierrichtung::Codieren, "PREDEFINED"), true,
         Chiffre::Schluesselwort, "", 0, false, {}, ScratchDir::Upper(schoolNetwork)},
        {"keyword, a word builds it", Codealgo::Schluessel_Umsetzen(thinClients, Codierrichtung::Codieren, "GOTTHEIT"),
         true, Chiffre::Schluesselwort, "", 0, false, {}, ScratchDir::Upper(thinClients)},
        // "LOT" and "LTSP" read about as well as "DOT" and "DTSP": the keyword decides,
        // which reads as a word one way (INTERSCO) and not the other (INTFRSCO).
        {"keyword, it reads as a word", Codealgo::Schluessel_Umsetzen(ltsp, Codierrichtung::Codieren, "INTERSECTION"),
         true, Chiffre::Schluesselwort, "", 0, false, {}, ScratchDir::Upper(ltsp)},
        // The same in five-letter groups (120 letters): the letters split into words.
        {"keyword in groups",
         Codealgo::Schluessel_Umsetzen(FuenferGruppen(clientServer120), Codierrichtung::Codieren, "UBOUNDDIEBE"), true,
         Chiffre::Schluesselwort, "", 0, false, {}, FuenferGruppen(clientServer120)},
        // A word over and over, transposed: its letters run in a cycle, which an
        // alphabet keeps; short as it is, it reads as words under some alphabet.
        {"a cycle, as a keyword text", "VTRNZ LAKGP CMJPX EEPKY CVTRN ZLAKG PCMJP XEEPK YCVTR NZLAK\r\nGPCMJ PXEEP K",
         false, Chiffre::Unbekannt, ""},
        // Names and a French title: below real text's usual range, but every swap of
        // two plain letters reads far worse.
        {"keyword, below the usual range",
         Codealgo::Schluessel_Umsetzen(saintSaens, Codierrichtung::Codieren, "MILLION"), true,
         Chiffre::Schluesselwort, "", 0, false, {}, ScratchDir::Upper(saintSaens)},
        // A keyword text whose best alphabet has a rival two plain letters away
        // that reads nearly as well: broken only with the true text.
        {"keyword, a near rival", Codealgo::Schluessel_Umsetzen(drucken, Codierrichtung::Codieren, "HEIMKOMMEN"), false,
         Chiffre::Schluesselwort, "", 0, false, {}, ScratchDir::Upper(drucken)},
        // Letters that read as nothing, too few to tell what they are.
        {"45 random letters", "QXZVJ KWPQY ZXVBN MQWKZ JXQVP LMRTS OAEDB YUCWF GHIJN", false, Chiffre::Unbekannt, ""},
        // Twelve letters that a key of two letters reads as something: no further
        // above what it reads in the same letters mixed than chance goes.
        {"12 letters, a short key", "HSDBD LZCDQLK", false, Chiffre::Unbekannt, ""},
        {"12 letters, a short key, once more", "HABALBZOBG TO", false, Chiffre::Unbekannt, ""},
        // As many, with the room for a keyword or a long Vigenère key to fit them.
        {"150 random letters", FuenferGruppen(ZufallsBuchstaben(150, 5)), false, Chiffre::Unbekannt, "", 0, false,
         {Chiffre::Caesar, Chiffre::Schluesselwort, Chiffre::Vertauschung}},
        // A name and a short sentence: below the usual range of real text, but its
        // shift stands far clear of the other 25.
        {"Caesar, below the usual range", Codealgo::Caesar_Umsetzen(heimspiel, Codierrichtung::Codieren, 11), true,
         Chiffre::Caesar, "11"},
        // Names below the usual range whose shift stands 2.6 spreads clear of the
        // others, short of the three asked there, but far over chance.
        {"Caesar, below the usual range, far over chance",
         Codealgo::Caesar_Umsetzen(skolelinux, Codierrichtung::Codieren, 24), true, Chiffre::Caesar, "24"},
        // Without word gaps a transposition turned round by a few columns, or read
        // with twice as many, reads nearly as well: broken only with the true text.
        {"groups, Vertauschung turned round",
         Codealgo::Vertauschung_Umsetzen(FuenferGruppen(hauptserver), Codierrichtung::Codieren, "SLOB"), false,
         Chiffre::Vertauschung, "", 0, false, {}, FuenferGruppen(hauptserver)},
        {"groups, Vertauschung turned round, once more",
         Codealgo::Vertauschung_Umsetzen(FuenferGruppen(filter), Codierrichtung::Codieren, "DKNEYMARVPEWLLROJ"), false,
         Chiffre::Vertauschung, "", 0, false, {}, FuenferGruppen(filter)},
        {"groups, Vertauschung read with twice the columns",
         Codealgo::Vertauschung_Umsetzen(FuenferGruppen(dialog), Codierrichtung::Codieren, "RKTNXMRV"), false,
         Chiffre::Vertauschung, "", 0, false, {}, FuenferGruppen(dialog)},
        // An order turned round whose columns' heights fit reads the very same
        // letters begun a few places later, the cut-off ones at the end: another
        // cut of the same text, which the words tell apart, and no other reading.
        {"groups, Vertauschung, another cut of the same letters",
         Codealgo::Vertauschung_Umsetzen(FuenferGruppen(webTraffic), Codierrichtung::Codieren, "CALENDARSOON"), true,
         Chiffre::Vertauschung, "", 0, false, {}, FuenferGruppen(webTraffic)},
        {"groups, Vertauschung, another cut of the same letters, once more",
         Codealgo::Vertauschung_Umsetzen(FuenferGruppen(debianEdu), Codierrichtung::Codieren, "VJJTFMUI"), true,
         Chiffre::Vertauschung, "", 0, false, {}, FuenferGruppen(debianEdu)},
        // Nineteen columns of three letters, nine of four: many orders read in part.
        {"Vertauschung, columns of three letters",
         Codealgo::Vertauschung_Umsetzen(kantenerkennung, Codierrichtung::Codieren, "WOCHENTAGLETZTESMAL"), false,
         Chiffre::Vertauschung, ""},
        {"Vertauschung, columns of four letters",
         Codealgo::Vertauschung_Umsetzen(bereit, Codierrichtung::Codieren, "XZSBKPGDA"), false, Chiffre::Vertauschung,
         ""},
        // A word over and over, transposed; a letter over and over, coded with a
        // key of seven: cycles, however well a reading scores.
        {"a word over and over, transposed",
         Codealgo::Vertauschung_Umsetzen("DELORES DELORESDELORES DELORESDELORES ", Codierrichtung::Codieren, "TOMATE"),
         false, Chiffre::Unbekannt, ""},
        {"a letter over and over, Vigenere", Codealgo::Vigenere_Umsetzen(Mal("E", 22), Codierrichtung::Codieren, "ZITRONE"),
         false, Chiffre::Unbekannt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Analyse::Ergebnis e = Analyse::Brechen(c.code);
        if (!c.klar.empty()) {
            // Broken only with exactly this plain text; and broken, where so expected.
            if (c.gebrochen) {
                EXPECT_TRUE(e.Gebrochen);
            }
            if (e.Gebrochen) {
                EXPECT_EQ(e.Klartext, c.klar);
            }
        } else {
            EXPECT_EQ(e.Gebrochen, c.gebrochen);
        }
        if (c.verfahren != Chiffre::Unbekannt || c.nicht.empty()) {
            EXPECT_EQ(e.Verfahren, c.verfahren);
        }
        for (const Chiffre n : c.nicht)
            EXPECT_NE(e.Verfahren, n);
        if (!c.schluessel.empty()) {
            EXPECT_EQ(e.Schluessel, c.schluessel);
        }
        if (c.periode) {
            EXPECT_EQ(e.Belege.Periode, c.periode);
        }
        if (c.nichtZuKurz) {
            EXPECT_NE(e.Grund_, Grund::ZuKurz);
        }
        if (e.Gebrochen) {
            const auto v = Analyse::Codealgo_Verfahren(e.Verfahren);
            ASSERT_TRUE(v);
            EXPECT_EQ(Codealgo::Umsetzen(*v, Codierrichtung::Decodieren, c.code, Codealgo::Schluessel_Lesen(*v, e.Schluessel)),
                      e.Klartext);
        }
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

// Progress rises through every stage of the break, in steps, not in one jump at
// the end: each report higher than the one before, none more than a third of the
// way past it, and 1 at the end. On a long text, where reading, decoding and the
// checks that follow take most of the time, every stage reports as it goes (both
// languages' searches, the pass that finds the simplest cipher, the word list):
// small steps only, up to the very end.
TEST(Analyse, ProgressRisesInStepsToTheEnd)
{
    std::string lang;
    while (lang.size() < (4u << 20))
        lang += Prosa(Sprache::Deutsch, 0, 50000) + "\r\n";
    struct Case {
        std::string klar;
        double schritt;  // the largest step allowed
        double zuletzt;  // the least report before the final 1
    };
    const std::vector<Case> cases = {
        {Prosa(Sprache::Deutsch, 50000, 300), 0.34, 0},
        {lang, 0.04, 0.99},
    };
    for (const Case& c : cases) {
        const std::string code = Codealgo::Schluessel_Umsetzen(c.klar, Codierrichtung::Codieren, "Sonnenblume");
        std::vector<double> stand;
        Analyse::Steuerung steuerung;
        steuerung.Fortschritt = [&](double x) { stand.push_back(x); };
        bool abgebrochen = true;
        const Analyse::Ergebnis e = Analyse::Brechen(code, steuerung, abgebrochen);
        EXPECT_FALSE(abgebrochen);
        EXPECT_TRUE(e.Gebrochen);
        ASSERT_GE(stand.size(), 10u);
        EXPECT_LT(stand.front(), 0.1);
        for (std::size_t i = 1; i < stand.size(); ++i) {
            EXPECT_GT(stand[i], stand[i - 1]) << i;
            EXPECT_LE(stand[i] - stand[i - 1], c.schritt) << i << ": " << stand[i - 1] << " -> " << stand[i];
        }
        EXPECT_EQ(stand.back(), 1.0);
        EXPECT_GE(stand[stand.size() - 2], c.zuletzt);
    }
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
