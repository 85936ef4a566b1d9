#include "Analyse.h"

#include "Codealgo.h"
#include "Angriffe.h"
#include "Schluesselwort.h"
#include "Sprachmodell.h"
#include "Urteil.h"
#include "Vorlage.h"
#include "Wortliste.h"
#include "Wortmodell.h"

#include <algorithm>
#include <functional>
#include <cmath>
#include <numeric>
#include <optional>

namespace Analyse {

using namespace Intern;

namespace {

// The letters that a candidate is scored on; a few thousand are plenty.
constexpr std::size_t ProbeBuchstaben = 4000;
// What chance reaches is measured on at most this many letters.
constexpr std::size_t ZufallsProbe = 600;
// A Vigenère's chance is measured on mixings of about this many letters in all.
constexpr std::size_t VigenereMischbuchstaben = 600;
// The substitution's search scores every swap on its sample: fewer letters, still plenty.
constexpr std::size_t SubstitutionsProbe = 1500;
// Below this, no cipher can be told from chance.
constexpr std::size_t MindestBuchstaben = 12;
// Below this, letters that read as nothing may as well be a short text of any kind.
constexpr std::size_t MindestUrteil = 60;
// The least letters for breaking each cipher (Vigenère: per key letter).
constexpr std::size_t MindestSubstitution = 50;
constexpr std::size_t MindestTransposition = 40;
constexpr std::size_t MindestJeSchluesselbuchstabe = 5;
constexpr int HoechstePeriode = 30;
constexpr int HoechsteSpalten = 20;
// Between the index of coincidence of random letters (0.038) and of running text
// (German 0.076, English 0.064): below it the letters look random.
constexpr double FlacherIndex = 0.050;

constexpr Sprache Sprachen[] = {Sprache::Deutsch, Sprache::Englisch};

std::string Rangbuchstaben(const std::vector<std::uint8_t>& rang)
{
    std::string s;
    for (const std::uint8_t r : rang)
        s += static_cast<char>('A' + r);
    return s;
}

// ---- The simplest answer ----

// The shortest period of a Vigenère key over a text of n letters: the shortest
// start of the key that gives every letter the same shift as the whole key.
std::string KuerzestePeriode(const std::string& s, std::size_t n)
{
    for (std::size_t p = 1; p < s.size(); ++p) {
        bool gleich = true;
        for (std::size_t i = 0; i < std::min(n, s.size() * p) && gleich; ++i)
            gleich = s[i % s.size()] == s[i % p];
        if (gleich)
            return s.substr(0, p);
    }
    return s;
}

// The letters of the coded text and of its decoding stand at the same places;
// reduces an answer to the simplest cipher and shortest key that decode the same.
// The code is the text as the analysis holds it, up to its first Ctrl-Z; the
// evidence already counts its letters.
void Vereinfachen(std::string_view code, const std::string& klar, Ergebnis& e, Ablauf& ablauf)
{
    // Only a decoding of the whole text stands letter for letter beside it.
    if (klar.size() != code.size())
        return;
    int verschiebung = -1;
    bool caesar = true, substitution = true;
    std::array<std::uint8_t, 26> zu{};
    std::array<bool, 26> kommt{}, belegt{};
    for (std::size_t i = 0; i < code.size() && (caesar || substitution); ++i) {
        if (i % Codealgo::Stueckweise == 0)
            ablauf.Stand(static_cast<double>(i) / static_cast<double>(code.size()));
        if (!Codealgo::IstBuchstabe(code[i]))
            continue;
        const int c = Codealgo::Buchstabenwert(code[i]), p = Codealgo::Buchstabenwert(klar[i]);
        const int v = (c - p + 26) % 26;
        if (verschiebung < 0)
            verschiebung = v;
        caesar = caesar && v == verschiebung;
        if (kommt[c]) {
            substitution = substitution && zu[c] == p;
        } else {
            substitution = substitution && !belegt[p];
            kommt[c] = belegt[p] = true;
            zu[c] = static_cast<std::uint8_t>(p);
        }
    }
    if (caesar) {
        e.Verfahren = Chiffre::Caesar;
        e.Schluessel = std::to_string(std::max(verschiebung, 0));
        e.NichtCodiert = verschiebung <= 0;
        e.SchluesselMehrdeutig = false;
    } else if (substitution && e.Verfahren == Chiffre::Vigenere) {
        e.Verfahren = Chiffre::Schluesselwort;
        e.Schluessel = KuerzestesSchluesselwort(zu, kommt);
    }
    // Every keyword with this alphabet, or with this order of its letters, decodes alike.
    if (e.Verfahren == Chiffre::Schluesselwort || e.Verfahren == Chiffre::Vertauschung)
        e.SchluesselMehrdeutig = true;
}

std::string Entschluesseln(std::string_view code, Chiffre verfahren, const std::string& schluessel,
                           const Codealgo::Zwischendurch& zwischendurch)
{
    const auto v = Codealgo_Verfahren(verfahren);
    if (!v)
        return {};
    return Codealgo::Umsetzen(*v, Codealgo::Codierrichtung::Decodieren, code, Codealgo::Schluessel_Lesen(*v, schluessel),
                              zwischendurch);
}

// ---- The break ----

struct Statistik {
    double index = 0;                    // of the sample
    std::array<double, 2> chiOhne{};     // the letters as they stand against each language
    int periode = 0;                     // a period whose columns stand out, 0 if none
    double periodenIndex = 0;
};

// The period whose columns' index of coincidence stands out most, among those
// with enough letters per column.
void PeriodeSuchen(const Vorlage& vorlage, std::size_t m, Statistik& s)
{
    for (int k = 2; k <= HoechstePeriode && m / static_cast<std::size_t>(k) >= 15; ++k) {
        const double index = Spaltenindex(vorlage.Buchstaben(), m, k);
        if (index > s.periodenIndex + 0.004 && index >= FlacherIndex + 0.005) {
            s.periode = k;
            s.periodenIndex = index;
        }
    }
}

class Brecher {
public:
    Brecher(const std::string& codetext, const Steuerung& steuerung)
        : ablauf_(steuerung), anteile_(Anteile(BisCtrlZ(codetext).size())),
          vorlage_(codetext, ProbeBuchstaben, Lesefortschritt(BisCtrlZ(codetext).size()))
    {
    }

    Ergebnis Los()
    {
        Ergebnis e;
        const std::size_t n = vorlage_.Anzahl();
        e.Belege.Buchstaben = n;
        e.Belege.Koinzidenzindex = Index(vorlage_.Anzahlen());
        if (n == 0)
            return Ohne(e, Chiffre::Unbekannt, Grund::Leer);
        if (n < MindestBuchstaben)
            return Ohne(e, Chiffre::Unbekannt, Grund::ZuKurz);

        // No language repeats its letters like this: one letter, two in turn, a
        // word over and over. Whatever key gives it, it is no language.
        if (e.Belege.Koinzidenzindex > HoechsterIndex || Zyklisch(vorlage_.Buchstaben(), vorlage_.Probe()))
            return Ohne(e, Chiffre::Unbekannt, n < MindestUrteil ? Grund::ZuKurz : Grund::KeinePassung);

        const std::size_t m = vorlage_.Probe();
        // The language tables, unpacked on first use (each language half of the stage).
        ablauf_.Stufe(0.02 * anteile_.suche);
        for (std::size_t s = 0; s < 2; ++s) {
            const auto teil = static_cast<double>(s);
            const Sprachmodell& modell = Sprachmodell::Laden(Sprachen[s], vorlage_.Schreibung_(), vorlage_.Form_(),
                                                             [this, teil](double x) { ablauf_.Stand((teil + x) / 2); });
            bewerter_.emplace_back(vorlage_, modell, m);
        }

        // Caesar first: the simplest, and the cheapest.
        ablauf_.Stufe(0.03 * anteile_.suche);
        std::optional<Versuch> caesar;
        for (std::size_t s = 0; s < 2; ++s) {
            Versuch v = CaesarBrechen(vorlage_, bewerter_[s], ablauf_);
            v.sprache = Sprachen[s];
            Merken(caesar, v);
        }
        Zufallsmessen(*caesar);
        if (Sprachlich(*caesar) && Eindeutig(*caesar, n, vorlage_.Form_()))
            return Fertig(e, *caesar);

        const Statistik statistik = Messen(m);
        chiOhne_ = statistik.chiOhne;
        e.Belege.Periode = statistik.periode;
        e.Belege.PeriodenIndex = statistik.periodenIndex;
        const double chiOhne = std::min(statistik.chiOhne[0], statistik.chiOhne[1]);
        const bool sprachgleich = chiOhne < ChiSchwelle(m);
        // Flat letters: random, unless they keep a language's shares as they stand
        // (a transposition keeps them, whatever the index of a short text says).
        const bool flach = statistik.index < FlacherIndex && !sprachgleich;

        // The ciphers that keep the letters' statistics: a transposition keeps their
        // shares too, so it comes first when they fit the language as they stand.
        // A substitution whose alphabet is close to A..Z may fit as well, so the other
        // one is tried next, unless the shares lie far from the language.
        const bool transposition = !flach && chiOhne < 3 * ChiSchwelle(m) && n >= MindestTransposition;
        const bool substitution = !flach && n >= MindestSubstitution;
        const int perioden = static_cast<int>(std::min<std::size_t>(HoechstePeriode, m / MindestJeSchluesselbuchstabe));
        const bool vigenere = perioden >= 2;
        const double teile = (transposition ? 4 : 0) + (substitution ? 4 : 0) + (vigenere ? 1 : 0);

        std::optional<Versuch> bester = caesar, unsicher;
        std::array<std::optional<Versuch>, 6> jeVerfahren; // the best attempt of each cipher
        jeVerfahren[static_cast<std::size_t>(Chiffre::Caesar)] = caesar;
        std::vector<std::function<Versuch()>> angriffe;
        const double suche = anteile_.suche;
        const auto transponieren = [&, suche] { ablauf_.Stufe(0.85 * suche * 4 / teile); return Transposition(); };
        const auto substituieren = [&, suche] { ablauf_.Stufe(0.85 * suche * 4 / teile); return Substitution(); };
        if (transposition && sprachgleich)
            angriffe.push_back(transponieren);
        if (substitution)
            angriffe.push_back(substituieren);
        if (transposition && !sprachgleich)
            angriffe.push_back(transponieren);
        if (vigenere)
            angriffe.push_back([&, suche] { ablauf_.Stufe(0.85 * suche * 1 / teile); return Vigenere(perioden); });
        for (const auto& angriff : angriffe) {
            Versuch v = angriff();
            Zufallsmessen(v);
            // A key that reads a cycle out of the text (a transposed word over and
            // over) shows the text is no language: no other cipher's reading of it
            // is language either, however well it happens to score.
            if (!v.schluessel.empty() && Zyklisch(ProbeKlartext(v).data(), vorlage_.Probe()))
                return Ohne(e, Chiffre::Unbekannt, n < MindestUrteil ? Grund::ZuKurz : Grund::KeinePassung);
            if (Sprachlich(v) && Eindeutig(v, n, vorlage_.Form_()))
                return Fertig(e, v);
            if (Sprachlich(v) && !unsicher) // it reads, but another key reads about as well: too few letters
                unsicher = v;
            Merken(bester, v);
            Merken(jeVerfahren[static_cast<std::size_t>(v.verfahren)], v);
        }
        if (unsicher)
            return Unsicher(e, *unsicher);

        // Nothing reads: say what the statistics suggest, where there are letters enough
        // to tell, with the numbers of the attempt that came closest.
        Belegen(e, *bester);
        if (n < MindestUrteil)
            return Ohne(e, Chiffre::Unbekannt, Grund::ZuKurz);
        if (flach && statistik.periode == 0)
            return Ohne(e, Chiffre::OneTimePad, Grund::Zufaellig);
        Chiffre vermutlich = Chiffre::Unbekannt;
        if (statistik.periode > 0 && statistik.index < FlacherIndex)
            vermutlich = Chiffre::Vigenere;
        else if (!flach)
            vermutlich = sprachgleich ? Chiffre::Vertauschung : Chiffre::Schluesselwort;
        const bool kurz = (vermutlich == Chiffre::Vertauschung && n < 2 * MindestTransposition) ||
                          (vermutlich == Chiffre::Schluesselwort && n < 3 * MindestSubstitution) ||
                          (vermutlich == Chiffre::Unbekannt && n < 3 * MindestSubstitution);
        e = Ohne(e, vermutlich, kurz ? Grund::ZuKurz : Grund::KeinePassung);
        if (const auto& v = jeVerfahren[static_cast<std::size_t>(vermutlich)])
            Versuchen(e, *v);
        return e;
    }

private:
    // The shares of the whole that reading the text and searching take: reading
    // (and decoding) grow with the text, the search with its sample. Decoding, the
    // last stage, takes the rest: as much as reading, a tenth of the search's share,
    // and the shares of the attacks not made.
    struct Anteile_ {
        double lesen, suche;
    };
    static Anteile_ Anteile(std::size_t bytes)
    {
        const double gross = static_cast<double>(bytes) / (static_cast<double>(bytes) + 2.0 * (1u << 20));
        return {0.4 * gross, 1 - 0.8 * gross};
    }

    // Reading the text reports how far it is: two passes of its pieces.
    std::function<void()> Lesefortschritt(std::size_t bytes)
    {
        ablauf_.Stufe(anteile_.lesen);
        const double stuecke = 2.0 * static_cast<double>(bytes) / Codealgo::Stueckweise + 1;
        return [this, stuecke, fertig = 0.0]() mutable { ablauf_.Stand(++fertig / stuecke); };
    }

    // Below this chi-square against the language, letters as they stand share its shares.
    // (Real text of 300 letters stays below 110 in 999 of 1000 pieces; a random
    // alphabet lies above 300.)
    static double ChiSchwelle(std::size_t m) { return 50 + 0.25 * static_cast<double>(m); }

    Statistik Messen(std::size_t m)
    {
        Statistik s;
        const auto anzahl = Zaehlen(vorlage_.Buchstaben(), m);
        s.index = Index(anzahl);
        for (std::size_t i = 0; i < 2; ++i)
            s.chiOhne[i] = ChiQuadrat(anzahl, bewerter_[i].Modell().Anteile());
        PeriodeSuchen(vorlage_, m, s);
        return s;
    }

    static void Merken(std::optional<Versuch>& bester, const Versuch& v)
    {
        if (!bester || Besser(v, *bester))
            bester = v;
    }

    const Bewerter& BewerterFuer(Sprache s) const { return bewerter_[s == Sprache::Deutsch ? 0 : 1]; }

    // What the same search reaches on the letters of the sample mixed: the best of
    // a few mixings (cheap searches get more), seeded from the text.
    void Zufallsmessen(Versuch& v)
    {
        if (v.laenge == 0)
            return;
        const Sprachmodell& modell = BewerterFuer(v.sprache).Modell();
        const auto messen = [&](int mischungen, std::size_t hoechstens, auto&& suchen, std::size_t spalten = 1) {
            // A long text is measured on its first few hundred letters: chance fits
            // fewer letters better, so the margin found is, if anything, too small.
            hoechstens = std::min(hoechstens, ZufallsProbe);
            double beste = -100;
            for (int r = 0; r < mischungen; ++r) {
                // The search on the text had the first half of its stage; each mixing gets a part of the rest.
                ablauf_.Teil(0.5 + 0.5 * r / mischungen, 0.5 + 0.5 * (r + 1) / mischungen);
                const Vorlage gemischt = vorlage_.Gemischt(hoechstens, vorlage_.Saat() + 0x51ED27u * (r + 1), spalten);
                const Bewerter bewerter(gemischt, modell, std::min(v.laenge, gemischt.Probe()));
                beste = std::max(beste, bewerter.Wertung(suchen(gemischt, bewerter)));
            }
            v.zufallsWertung = beste;
            ablauf_.Teil(1, 1);
        };
        switch (v.verfahren) {
        case Chiffre::Caesar:
            messen(8, v.laenge, [&](const Vorlage& g, const Bewerter& b) { return CaesarBrechen(g, b, ablauf_).kosten; });
            break;
        case Chiffre::Vigenere:
            // Each column keeps its letters: a key fits their shares whatever their order.
            // Few letters give few keys' worth of chance per mixing: more mixings then.
            messen(
                std::clamp(static_cast<int>(VigenereMischbuchstaben / v.laenge), 2, 12), v.laenge,
                [&](const Vorlage& g, const Bewerter& b) {
                    return VigenereBrechen(g, b, v.periode, ablauf_, v.periode).kosten;
                },
                static_cast<std::size_t>(v.periode));
            break;
        case Chiffre::Schluesselwort:
            messen(1, SubstitutionsProbe, [&](const Vorlage& g, const Bewerter& b) {
                return SubstitutionBrechen(g, b, ablauf_).kosten;
            });
            break;
        case Chiffre::Vertauschung:
            messen(1, std::max<std::size_t>(std::min(v.laenge, ZufallsProbe), 4 * static_cast<std::size_t>(v.spalten)),
                   [&](const Vorlage& g, const Bewerter& b) {
                       return TranspositionBrechen(g, b, v.spalten, ablauf_, v.spalten).kosten;
                   });
            break;
        case Chiffre::OneTimePad:
        case Chiffre::Unbekannt:
            break;
        }
    }

    // The search on the text has the first half of its stage, each language a
    // quarter: the second language's search reports on a part of its own.
    void Sprachteil(std::size_t i) { ablauf_.Teil(0.25 * static_cast<double>(i), 0.25 * static_cast<double>(i + 1)); }

    Versuch Transposition()
    {
        // The language whose letter shares the text has first: a transposition keeps them.
        const std::size_t erste = chiOhne_[1] < chiOhne_[0] ? 1 : 0;
        std::optional<Versuch> bester;
        for (const std::size_t s : {erste, 1 - erste}) {
            Sprachteil(s == erste ? 0 : 1);
            const Spaltenfolge f = TranspositionBrechen(vorlage_, bewerter_[s], HoechsteSpalten, ablauf_);
            if (f.rang.empty())
                continue;
            Versuch v;
            v.verfahren = Chiffre::Vertauschung;
            v.sprache = Sprachen[s];
            v.kosten = f.kosten;
            v.schluessel = Rangbuchstaben(f.rang);
            v.spalten = static_cast<int>(f.rang.size());
            v.rivaleBits = f.rivale / 8.0;
            v.schnittBits = f.schnitt / 8.0;
            Bewerten(v, bewerter_[s]);
            Merken(bester, v);
            if (v.Lage() >= (v.laenge >= LangeProbe ? 0.0 : 0.3)) {
                // Found: the same order under the other language decides which it reads as.
                Versuch w = v;
                w.sprache = Sprachen[1 - s];
                w.kosten = bewerter_[1 - s].Kosten(Zeilenweise(vorlage_, f.rang, bewerter_[1 - s].Laenge()).data());
                Bewerten(w, bewerter_[1 - s]);
                Merken(bester, w);
                break;
            }
        }
        if (!bester) {
            Versuch v;
            v.verfahren = Chiffre::Vertauschung;
            return v;
        }
        return *bester;
    }

    Versuch Substitution()
    {
        std::optional<Versuch> bester;
        for (std::size_t s = 0; s < 2; ++s) {
            Sprachteil(s);
            const Bewerter bewerter(vorlage_, bewerter_[s].Modell(), SubstitutionsProbe);
            const Textbewerter text(vorlage_, bewerter);
            const Zuordnung z = SubstitutionBrechen(vorlage_, bewerter, ablauf_);
            if (z.kosten == Zuordnung{}.kosten)
                continue;
            std::array<bool, 26> kommt{};
            for (std::size_t i = 0; i < bewerter_[s].Laenge(); ++i)
                kommt[vorlage_.Buchstaben()[i]] = true;
            Versuch v;
            v.verfahren = Chiffre::Schluesselwort;
            v.sprache = Sprachen[s];
            std::array<std::uint8_t, 26> zuordnung = z.klar;
            Schluesselwertung wertung(vorlage_, text, kommt);
            v.schluessel = wertung.Verbessern(zuordnung, ablauf_);
            // The alphabet A..Z itself has the empty keyword; "A" builds it too,
            // and a key is what decodes (a text read as it stands is Caesar 0 in the end).
            if (v.schluessel.empty())
                v.schluessel.push_back('A');
            // People take words for keywords: where a word of the list builds the
            // alphabet found, a close rival that no word builds is less likely.
            const auto istWort = [&](const std::array<std::uint8_t, 26>& z) {
                return !WortFuerAlphabet(Sprachen[s], z, kommt, [this](double) { ablauf_.Pruefen(); }).empty();
            };
            if (istWort(zuordnung))
                v.rivaleBits = wertung.Vorsprung(zuordnung, ablauf_, istWort,
                                                 static_cast<std::uint32_t>(8 * MindestRivale)) / 8.0;
            else
                v.rivaleBits = wertung.Vorsprung(zuordnung, ablauf_) / 8.0;
            // Scored on the substitution's own sample and with its words, as chance's best will be.
            v.kosten = text.Kosten(Klar(zuordnung, bewerter.Laenge()).data());
            Bewerten(v, bewerter);
            v.bereich = text.Bereich_();
            Merken(bester, v);
        }
        if (!bester) {
            Versuch v;
            v.verfahren = Chiffre::Schluesselwort;
            return v;
        }
        return *bester;
    }

    // The sample's letters as an attempt's key decodes them.
    std::vector<std::uint8_t> ProbeKlartext(const Versuch& v) const
    {
        const std::size_t m = vorlage_.Probe();
        const std::uint8_t* code = vorlage_.Buchstaben();
        std::vector<std::uint8_t> klar(m);
        switch (v.verfahren) {
        case Chiffre::Vertauschung: {
            std::vector<std::uint8_t> rang;
            for (const char c : v.schluessel)
                rang.push_back(static_cast<std::uint8_t>(c - 'A'));
            return Zeilenweise(vorlage_, rang, m);
        }
        case Chiffre::Schluesselwort:
            return Klar(Entschluesselungsalphabet(v.schluessel), m);
        case Chiffre::Caesar:
        case Chiffre::Vigenere: {
            std::vector<int> schritte;
            if (v.verfahren == Chiffre::Caesar)
                schritte.push_back(std::stoi(v.schluessel) % 26);
            else
                for (const char c : v.schluessel)
                    schritte.push_back(c - 'A');
            for (std::size_t i = 0; i < m; ++i)
                klar[i] = static_cast<std::uint8_t>((code[i] + 26 - schritte[i % schritte.size()]) % 26);
            return klar;
        }
        case Chiffre::OneTimePad:
        case Chiffre::Unbekannt:
            break;
        }
        return {code, code + m};
    }

    std::vector<std::uint8_t> Klar(const std::array<std::uint8_t, 26>& zuordnung, std::size_t m) const
    {
        std::vector<std::uint8_t> klar(m);
        for (std::size_t i = 0; i < m; ++i)
            klar[i] = zuordnung[vorlage_.Buchstaben()[i]];
        return klar;
    }

    Versuch Vigenere(int perioden)
    {
        std::optional<Versuch> bester;
        for (std::size_t s = 0; s < 2; ++s) {
            Sprachteil(s);
            Versuch v = VigenereBrechen(vorlage_, bewerter_[s], perioden, ablauf_);
            v.sprache = Sprachen[s];
            Merken(bester, v);
        }
        return *bester;
    }

    static void Bewerten(Versuch& v, const Bewerter& bewerter)
    {
        v.wertung = bewerter.Wertung(v.kosten);
        v.bereich = bewerter.Modell().BereichFuer(bewerter.Laenge());
        v.laenge = bewerter.Laenge();
    }

    static Ergebnis Ohne(Ergebnis e, Chiffre verfahren, Grund grund)
    {
        e.Verfahren = verfahren;
        e.Grund_ = grund;
        e.Gebrochen = false;
        return e;
    }

    // The evidence of an attempt.
    static void Belegen(Ergebnis& e, const Versuch& v)
    {
        e.Sprache_ = v.sprache;
        e.Belege.Bewertung = v.wertung;
        e.Belege.BereichVon = v.bereich.tief;
        e.Belege.BereichBis = v.bereich.hoch;
        e.Belege.Zufallswertung = v.zufallsWertung;
        e.Belege.Vorsprung = v.zufallsWertung != 0 ? v.Vorsprung() : 0;
        e.Belege.Schwelle = v.zufallsWertung != 0 ? Schwelle(v.laenge) : 0;
        // The nearest other reading: another key, or another cut of the same letters.
        const double naechste = std::min(v.rivaleBits, v.schnittBits);
        e.Belege.Rivale = naechste < 1e8 ? naechste : 0;
        e.Belege.ChiQuadrat = v.chiQuadrat;
        if (v.periode) {
            e.Belege.Periode = v.periode;
            e.Belege.PeriodenIndex = v.periodenIndex;
        }
        e.Belege.Spalten = v.spalten;
    }

    // The evidence of an attempt, and its key and plain text when it has a key;
    // the decoding reports on the first share of its stage (the rest is the checks
    // that follow it).
    void Versuchen(Ergebnis& e, const Versuch& v, double anteil = 1)
    {
        Belegen(e, v);
        if (!v.schluessel.empty()) {
            e.Schluessel = v.schluessel;
            vorlage_.Freigeben();
            // The whole text is read in pieces: three times for Vertauschung
            // (count, gather, put back), once for the others.
            ablauf_.Schlussstufe();
            ablauf_.Teil(0, anteil);
            const double durchgaenge = e.Verfahren == Chiffre::Vertauschung ? 3.0 : 1.0;
            const double stuecke =
                durchgaenge * static_cast<double>(vorlage_.Text().size()) / Codealgo::Stueckweise + 1;
            double fertig = 0;
            e.Klartext = Entschluesseln(vorlage_.Text(), e.Verfahren, e.Schluessel,
                                        [&] { ablauf_.Stand(++fertig / stuecke); });
        }
    }

    Ergebnis Unsicher(Ergebnis e, const Versuch& v)
    {
        e = Ohne(e, v.verfahren, Grund::ZuKurz);
        Versuchen(e, v);
        return e;
    }

    Ergebnis Fertig(Ergebnis e, Versuch v)
    {
        if (v.verfahren == Chiffre::Vigenere) {
            // The key's shortest period; the evidence names that length.
            v.schluessel = KuerzestePeriode(v.schluessel, vorlage_.Anzahl());
            v.periode = static_cast<int>(v.schluessel.size());
            v.periodenIndex = Spaltenindex(vorlage_.Buchstaben(), vorlage_.Probe(), v.periode);
        }
        e.Verfahren = v.verfahren;
        e.Gebrochen = true;
        e.Grund_ = Grund::Keiner;
        // Decoding has most of the last stage; the simplest cipher and the keyword
        // each go through the text or the word list once more.
        Versuchen(e, v, 0.8);
        if (Wiederholt(e.Klartext)) {
            // Readable words, but over and over: a cycle, not language.
            e.Schluessel.clear();
            e.Klartext.clear();
            return Ohne(e, Chiffre::Unbekannt, Grund::KeinePassung);
        }
        ablauf_.Teil(0.8, 0.9);
        Vereinfachen(vorlage_.Text(), e.Klartext, e, ablauf_);
        if (e.Verfahren == Chiffre::Schluesselwort) {
            std::array<bool, 26> kommt{};
            for (int c = 0; c < 26; ++c)
                kommt[c] = vorlage_.Anzahlen()[c] > 0;
            ablauf_.Teil(0.9, 1);
            e.Wort = WortFuerAlphabet(e.Sprache_, Entschluesselungsalphabet(e.Schluessel), kommt,
                                      [this](double x) { ablauf_.Stand(x); });
            if (e.Wort == e.Schluessel)
                e.Wort.clear();
        }
        return e;
    }

    Ablauf ablauf_;
    Anteile_ anteile_;
    Vorlage vorlage_;
    std::vector<Bewerter> bewerter_;
    std::array<double, 2> chiOhne_{};
};

} // namespace

Ergebnis Brechen(const std::string& Codetext)
{
    bool abgebrochen = false;
    return Brechen(Codetext, Steuerung{}, abgebrochen);
}

Ergebnis Brechen(const std::string& Codetext, const Steuerung& steuerung, bool& Abgebrochen)
{
    Abgebrochen = false;
    try {
        Ergebnis e = Brecher(Codetext, steuerung).Los();
        if (steuerung.Fortschritt)
            steuerung.Fortschritt(1.0);
        return e;
    } catch (const Abbruch&) {
        Abgebrochen = true;
        return {};
    }
}

std::optional<Codealgo::Verfahren> Codealgo_Verfahren(Chiffre chiffre)
{
    switch (chiffre) {
    case Chiffre::Caesar:
        return Codealgo::Verfahren::Caesar;
    case Chiffre::Schluesselwort:
        return Codealgo::Verfahren::Schluesselwort;
    case Chiffre::Vigenere:
        return Codealgo::Verfahren::Vigenere;
    case Chiffre::Vertauschung:
        return Codealgo::Verfahren::Vertauschung;
    case Chiffre::OneTimePad:
        return Codealgo::Verfahren::OneTimePad;
    case Chiffre::Unbekannt:
        break;
    }
    return std::nullopt;
}

std::string Name(Chiffre chiffre)
{
    const auto verfahren = Codealgo_Verfahren(chiffre);
    return verfahren ? Codealgo::Name(*verfahren) : std::string();
}

std::string Name(Sprache sprache)
{
    return sprache == Sprache::Deutsch ? "Deutsch" : "Englisch";
}

} // namespace Analyse
