#include "Analyse.h"

#include "Codealgo.h"
#include "analyse/Angriffe.h"
#include "analyse/Sprachmodell.h"
#include "analyse/Vorlage.h"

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
// The substitution's search scores every swap on its sample: fewer letters, still plenty.
constexpr std::size_t SubstitutionsProbe = 1500;
// Below this, no cipher can be told from chance.
constexpr std::size_t MindestBuchstaben = 12;
// Below this, letters that read as nothing may as well be a short text of any kind.
constexpr std::size_t MindestUrteil = 60;
// The least letters for breaking each cipher (Vigenère: per key letter).
constexpr std::size_t MindestSubstitution = 50;
constexpr std::size_t MindestTransposition = 40;
constexpr std::size_t MindestJeSchluesselbuchstabe = 12;
constexpr int HoechstePeriode = 30;
constexpr int HoechsteSpalten = 20;
// Between the index of coincidence of random letters (0.038) and of running text
// (German 0.076, English 0.064): below it the letters look random.
constexpr double FlacherIndex = 0.050;

// A substitution is taken as broken only when no alphabet a swap away comes
// within this (6 bits) of it: with few letters, a rare letter may fit either way.
constexpr std::uint32_t MindestVorsprung = 48;

constexpr Sprache Sprachen[] = {Sprache::Deutsch, Sprache::Englisch};

// The letters as the ciphers see them, A-Z and a-z, and their place 0..25.
bool IstBuchstabe(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
int Wert(char c)
{
    return (static_cast<unsigned char>(c) & 0x1F) - 1;
}

// ---- Keys ----

// The shortest keyword whose alphabet puts each cipher letter that occurs at the
// plain letter it stands for (klar[c], for the c with kommt[c]).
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
                darunter[soll[p]] = soll[p] - (p - laenge);
                geht = geht && darunter[soll[p]] >= 0;
            }
        }
        if (!geht)
            continue;
        // moeglich[x][s]: letters x..25 can complete S from s members below x.
        std::array<std::array<bool, 27>, 27> moeglich{};
        moeglich[26][laenge] = true;
        for (int x = 25; x >= 0; --x)
            for (int s = 0; s <= 26; ++s) {
                if (darunter[x] != Beliebig && darunter[x] != s)
                    continue;
                const bool rein = muss[x] != 0 && s < 26 && moeglich[x + 1][s + 1];
                const bool raus = muss[x] != 1 && moeglich[x + 1][s];
                moeglich[x][s] = rein || raus;
            }
        if (!moeglich[0][0])
            continue;
        std::array<bool, 26> drin{};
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

// The decoding alphabet (cipher letter -> plain letter) of a keyword.
std::array<std::uint8_t, 26> Entschluesselungsalphabet(const std::string& schluesselwort)
{
    Codealgo::TAlphabet alphabet;
    Codealgo::Alphabet_Erzeugen(schluesselwort, alphabet);
    std::array<std::uint8_t, 26> klar{};
    for (int p = 0; p < 26; ++p)
        klar[alphabet[p] - 'A'] = static_cast<std::uint8_t>(p);
    return klar;
}

// The score of a keyword substitution on the sample, with a price for each
// letter of its shortest keyword: a keyword's alphabet runs on in order after the
// keyword's letters, so a few rare letters put in the wrong place make that
// keyword long, where the true one is short.
class Schluesselwertung {
public:
    static constexpr std::uint32_t JeBuchstabe = 40; // 5 bits

    Schluesselwertung(const Vorlage& vorlage, const Bewerter& bewerter, const std::array<bool, 26>& kommt)
        : vorlage_(vorlage), bewerter_(bewerter), kommt_(kommt), klar_(bewerter.Laenge()) {}

    std::uint32_t Kosten(const std::array<std::uint8_t, 26>& zuordnung, std::size_t wortlaenge)
    {
        for (std::size_t i = 0; i < klar_.size(); ++i)
            klar_[i] = zuordnung[vorlage_.Buchstaben()[i]];
        return bewerter_.Kosten(klar_.data()) + JeBuchstabe * static_cast<std::uint32_t>(wortlaenge);
    }
    std::uint32_t Kosten(const std::array<std::uint8_t, 26>& zuordnung)
    {
        return Kosten(zuordnung, KuerzestesSchluesselwort(zuordnung, kommt_).size());
    }

    // Lets go of the places of one or two letters at a time where that gives a
    // keyword so much shorter that it outweighs what the text loses in score.
    std::string Verkuerzen(std::array<std::uint8_t, 26>& zuordnung, Ablauf& ablauf)
    {
        std::string wort = KuerzestesSchluesselwort(zuordnung, kommt_);
        std::uint32_t jetzt = Kosten(zuordnung, wort.size());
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
                    const auto z = Entschluesselungsalphabet(kuerzer);
                    const std::uint32_t k = Kosten(z, kuerzer.size());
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

    // How far the answer lies ahead of its nearest rival, the same with the plain
    // letters of two cipher letters swapped (at least one of them in the text).
    std::uint32_t Vorsprung(const std::array<std::uint8_t, 26>& zuordnung, Ablauf& ablauf)
    {
        const std::uint32_t jetzt = Kosten(zuordnung);
        std::uint32_t vorsprung = UINT32_MAX;
        for (int a = 0; a < 26; ++a)
            for (int b = a + 1; b < 26; ++b) {
                if (!kommt_[a] && !kommt_[b])
                    continue;
                ablauf.Pruefen();
                std::array<std::uint8_t, 26> z = zuordnung;
                std::swap(z[a], z[b]);
                const std::uint32_t k = Kosten(z);
                vorsprung = std::min(vorsprung, k > jetzt ? k - jetzt : 0);
            }
        return vorsprung;
    }


private:
    const Vorlage& vorlage_;
    const Bewerter& bewerter_;
    std::array<bool, 26> kommt_;
    std::vector<std::uint8_t> klar_;
};

std::string Rangbuchstaben(const std::vector<std::uint8_t>& rang)
{
    std::string s;
    for (const std::uint8_t r : rang)
        s += static_cast<char>('A' + r);
    return s;
}

// ---- The simplest answer ----

// The letters of the coded text and of its decoding stand at the same places;
// reduces an answer to the simplest cipher and shortest key that decode the same.
// The code is the text as the analysis holds it, up to its first Ctrl-Z; the
// evidence already counts its letters.
void Vereinfachen(std::string_view code, const std::string& klar, Ergebnis& e, const Ablauf& ablauf)
{

    int verschiebung = -1;
    bool caesar = true, substitution = true;
    std::array<std::uint8_t, 26> zu{};
    std::array<bool, 26> kommt{}, belegt{};
    for (std::size_t i = 0; i < code.size() && (caesar || substitution); ++i) {
        if (i % Codealgo::Stueckweise == 0)
            ablauf.Pruefen();
        if (!IstBuchstabe(code[i]))
            continue;
        const int c = Wert(code[i]), p = Wert(klar[i]);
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
    if (e.Verfahren == Chiffre::Schluesselwort)
        e.SchluesselMehrdeutig = true;
    if (e.Verfahren == Chiffre::Vigenere) {
        // The shortest period that gives the same shift to every letter.
        const std::string& s = e.Schluessel;
        const std::size_t n = e.Belege.Buchstaben;
        for (std::size_t p = 1; p < s.size(); ++p) {
            bool gleich = true;
            for (std::size_t i = 0; i < std::min(n, s.size() * p) && gleich; ++i)
                gleich = s[i % s.size()] == s[i % p];
            if (gleich) {
                e.Schluessel = s.substr(0, p);
                break;
            }
        }
    }
}

std::string Entschluesseln(std::string_view code, Chiffre verfahren, const std::string& schluessel,
                           const Codealgo::Zwischendurch& zwischendurch)
{
    using Codealgo::Richtung;
    switch (verfahren) {
    case Chiffre::Caesar:
        return Codealgo::Caesar_Umsetzen(code, Richtung::Decodieren, std::stoi(schluessel), zwischendurch);
    case Chiffre::Schluesselwort:
        return Codealgo::Schluessel_Umsetzen(code, Richtung::Decodieren, schluessel, zwischendurch);
    case Chiffre::Vigenere:
        return Codealgo::Vigenere_Umsetzen(code, Richtung::Decodieren, schluessel, zwischendurch);
    case Chiffre::Vertauschung:
        return Codealgo::Vertauschung_Umsetzen(code, Richtung::Decodieren, schluessel, zwischendurch);
    default:
        return {};
    }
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
        : ablauf_(steuerung), vorlage_(codetext, ProbeBuchstaben, [this] { ablauf_.Pruefen(); }) {}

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

        const std::size_t m = vorlage_.Probe();
        for (const Sprache s : Sprachen)
            bewerter_.emplace_back(vorlage_, Sprachmodell::Von(s), m);

        // Caesar first: the simplest, and the cheapest.
        ablauf_.Stufe(0.05);
        std::optional<Versuch> caesar;
        for (std::size_t s = 0; s < 2; ++s) {
            Versuch v = CaesarBrechen(vorlage_, bewerter_[s], ablauf_);
            v.sprache = Sprachen[s];
            Merken(caesar, v);
        }
        if (caesar->Lesbar())
            return Fertig(e, *caesar);

        const Statistik statistik = Messen(m);
        chiOhne_ = statistik.chiOhne;
        e.Belege.Periode = statistik.periode;
        e.Belege.PeriodenIndex = statistik.periodenIndex;
        const bool flach = statistik.index < FlacherIndex;
        const double chiOhne = std::min(statistik.chiOhne[0], statistik.chiOhne[1]);
        const bool sprachgleich = chiOhne < ChiSchwelle(m);

        // The ciphers that keep the letters' statistics: a transposition keeps their
        // shares too, so it comes first when they fit the language as they stand.
        // A substitution whose alphabet is close to A..Z may fit as well, so the other
        // one is tried next, unless the shares lie far from the language.
        const bool transposition = !flach && chiOhne < 3 * ChiSchwelle(m) && n >= MindestTransposition;
        const bool substitution = !flach && n >= MindestSubstitution;
        const int perioden = static_cast<int>(std::min<std::size_t>(HoechstePeriode, m / MindestJeSchluesselbuchstabe));
        const bool vigenere = perioden >= 2;
        const double teile = (transposition ? 4 : 0) + (substitution ? 4 : 0) + (vigenere ? 1 : 0);

        std::optional<Versuch> bester = caesar;
        std::array<std::optional<Versuch>, 6> jeVerfahren; // the best attempt of each cipher
        jeVerfahren[static_cast<std::size_t>(Chiffre::Caesar)] = caesar;
        std::vector<std::function<Versuch()>> angriffe;
        const auto transponieren = [&] { ablauf_.Stufe(0.85 * 4 / teile); return Transposition(); };
        const auto substituieren = [&] { ablauf_.Stufe(0.85 * 4 / teile); return Substitution(); };
        if (transposition && sprachgleich)
            angriffe.push_back(transponieren);
        if (substitution)
            angriffe.push_back(substituieren);
        if (transposition && !sprachgleich)
            angriffe.push_back(transponieren);
        if (vigenere)
            angriffe.push_back([&] { ablauf_.Stufe(0.85 * 1 / teile); return Vigenere(perioden); });
        for (const auto& angriff : angriffe) {
            const Versuch v = angriff();
            if (v.Lesbar() && v.sicher)
                return Fertig(e, v);
            if (v.Lesbar()) // it reads, but another key reads about as well: too few letters
                return Unsicher(e, v);
            Merken(bester, v);
            Merken(jeVerfahren[static_cast<std::size_t>(v.verfahren)], v);
        }

        // Nothing reads: say what the statistics suggest, where there are letters enough
        // to tell, with the numbers of the attempt that came closest.
        Belegen(e, *bester);
        if (n < MindestUrteil)
            return Ohne(e, Chiffre::Unbekannt, Grund::ZuKurz);
        if (flach && statistik.periode == 0)
            return Ohne(e, Chiffre::OneTimePad, Grund::Zufaellig);
        Chiffre vermutlich = Chiffre::Unbekannt;
        if (statistik.periode > 0 && flach)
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

    Versuch Transposition()
    {
        // The language whose letter shares the text has first: a transposition keeps them.
        const std::size_t erste = chiOhne_[1] < chiOhne_[0] ? 1 : 0;
        std::optional<Versuch> bester;
        for (const std::size_t s : {erste, 1 - erste}) {
            const Spaltenfolge f = TranspositionBrechen(vorlage_, bewerter_[s], HoechsteSpalten, ablauf_);
            Versuch v;
            v.verfahren = Chiffre::Vertauschung;
            v.sprache = Sprachen[s];
            v.kosten = f.kosten;
            v.schluessel = Rangbuchstaben(f.rang);
            v.spalten = static_cast<int>(f.rang.size());
            Bewerten(v, bewerter_[s]);
            Merken(bester, v);
            if (v.Lesbar()) {
                // Found: the same order under the other language decides which it reads as.
                Versuch w = v;
                w.sprache = Sprachen[1 - s];
                w.kosten = bewerter_[1 - s].Kosten(Zeilenweise(vorlage_, f.rang, bewerter_[1 - s].Laenge()).data());
                Bewerten(w, bewerter_[1 - s]);
                Merken(bester, w);
                break;
            }
        }
        return *bester;
    }

    Versuch Substitution()
    {
        std::optional<Versuch> bester;
        for (std::size_t s = 0; s < 2; ++s) {
            const Bewerter bewerter(vorlage_, bewerter_[s].Modell(), SubstitutionsProbe);
            const Zuordnung z = SubstitutionBrechen(vorlage_, bewerter, ablauf_);
            std::array<bool, 26> kommt{};
            for (std::size_t i = 0; i < bewerter_[s].Laenge(); ++i)
                kommt[vorlage_.Buchstaben()[i]] = true;
            Versuch v;
            v.verfahren = Chiffre::Schluesselwort;
            v.sprache = Sprachen[s];
            std::array<std::uint8_t, 26> zuordnung = z.klar;
            Schluesselwertung wertung(vorlage_, bewerter, kommt);
            v.schluessel = wertung.Verkuerzen(zuordnung, ablauf_);
            v.sicher = wertung.Vorsprung(zuordnung, ablauf_) >= MindestVorsprung;
            std::vector<std::uint8_t> klar(bewerter_[s].Laenge());
            for (std::size_t i = 0; i < klar.size(); ++i)
                klar[i] = zuordnung[vorlage_.Buchstaben()[i]];
            v.kosten = bewerter_[s].Kosten(klar.data());
            Bewerten(v, bewerter_[s]);
            Merken(bester, v);
        }
        return *bester;
    }

    Versuch Vigenere(int perioden)
    {
        std::optional<Versuch> bester;
        for (std::size_t s = 0; s < 2; ++s) {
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
        e.Belege.ChiQuadrat = v.chiQuadrat;
        if (v.periode) {
            e.Belege.Periode = v.periode;
            e.Belege.PeriodenIndex = v.periodenIndex;
        }
        e.Belege.Spalten = v.spalten;
    }

    // The evidence of an attempt, and its key and plain text when it has a key.
    void Versuchen(Ergebnis& e, const Versuch& v)
    {
        Belegen(e, v);
        if (!v.schluessel.empty()) {
            e.Schluessel = v.schluessel;
            vorlage_.Freigeben();
            // The whole text is read in pieces: three times for Vertauschung
            // (count, gather, put back), once for the others.
            ablauf_.Stufe(0.1);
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

    Ergebnis Fertig(Ergebnis e, const Versuch& v)
    {
        e.Verfahren = v.verfahren;
        e.Gebrochen = true;
        e.Grund_ = Grund::Keiner;
        Versuchen(e, v);
        Vereinfachen(vorlage_.Text(), e.Klartext, e, ablauf_);
        return e;
    }

    Ablauf ablauf_;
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

// ---- Statistics for showing them ----

namespace {

std::array<std::uint32_t, 26> Anzahlen(const std::string& text)
{
    std::array<std::uint32_t, 26> anzahl{};
    for (const char c : BisCtrlZ(text))
        if (IstBuchstabe(c))
            ++anzahl[Wert(c)];
    return anzahl;
}

Verteilung Anteile(const std::array<std::uint32_t, 26>& anzahl)
{
    const double n = std::accumulate(anzahl.begin(), anzahl.end(), 0.0);
    Verteilung v{};
    if (n > 0)
        for (int i = 0; i < 26; ++i)
            v[i] = anzahl[i] / n;
    return v;
}

} // namespace

std::size_t Buchstabenzahl(const std::string& text)
{
    const auto anzahl = Anzahlen(text);
    return std::accumulate(anzahl.begin(), anzahl.end(), std::size_t{0});
}

Verteilung Haeufigkeiten(const std::string& text)
{
    return Anteile(Anzahlen(text));
}

const Verteilung& Sprachhaeufigkeiten(Sprache sprache)
{
    return Sprachmodell::Von(sprache).Anteile();
}

double Koinzidenzindex(const std::string& text)
{
    return Index(Anzahlen(text));
}

double Sprachkoinzidenz(Sprache sprache)
{
    return Sprachmodell::Von(sprache).Koinzidenz();
}

std::vector<double> Spaltenkoinzidenz(const std::string& text, int hoechstens)
{
    std::vector<std::uint8_t> buchstaben;
    for (const char c : BisCtrlZ(text))
        if (IstBuchstabe(c))
            buchstaben.push_back(static_cast<std::uint8_t>(Wert(c)));
    std::vector<double> werte;
    for (int k = 1; k <= hoechstens; ++k)
        werte.push_back(buchstaben.size() / static_cast<std::size_t>(k) >= 2
                            ? Spaltenindex(buchstaben.data(), buchstaben.size(), k)
                            : -1.0);
    return werte;
}

Sprache NaechsteSprache(const std::string& text)
{
    // Letters flattened by a Vigenère key or a pad keep no language's shape:
    // their sorted shares would only pick the flatter language at random.
    const auto anzahl = Anzahlen(text);
    double flachsteSprache = 1;
    for (const Sprache s : Sprachen)
        flachsteSprache = std::min(flachsteSprache, Sprachkoinzidenz(s));
    if (Index(anzahl) < (Zufallskoinzidenz + flachsteSprache) / 2)
        return Sprache::Deutsch;

    // The sorted shares do not change when letters are substituted.
    Verteilung eigene = Anteile(anzahl);
    std::sort(eigene.rbegin(), eigene.rend());
    Sprache beste = Sprache::Deutsch;
    double besterAbstand = 1e300;
    for (const Sprache s : Sprachen) {
        Verteilung sprache = Sprachhaeufigkeiten(s);
        std::sort(sprache.rbegin(), sprache.rend());
        double abstand = 0;
        for (int i = 0; i < 26; ++i)
            abstand += (eigene[i] - sprache[i]) * (eigene[i] - sprache[i]);
        if (abstand < besterAbstand) {
            besterAbstand = abstand;
            beste = s;
        }
    }
    return beste;
}

std::string Name(Chiffre chiffre)
{
    switch (chiffre) {
    case Chiffre::Caesar:
        return "Cäsar";
    case Chiffre::Schluesselwort:
        return "Schlüsselwort";
    case Chiffre::Vigenere:
        return "Vigenère";
    case Chiffre::Vertauschung:
        return "Vertauschung";
    case Chiffre::OneTimePad:
        return "One Time Pad";
    case Chiffre::Unbekannt:
        break;
    }
    return {};
}

std::string Name(Sprache sprache)
{
    return sprache == Sprache::Deutsch ? "Deutsch" : "Englisch";
}

} // namespace Analyse
