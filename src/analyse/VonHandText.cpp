// The coded text as the pages of "Von Hand" see it, and the numbers beside the
// Cäsar and the keyword pages: how well each shift fits, the frequent groups of
// letters, and the keyword of a table of letters.
#include "VonHandIntern.h"

#include "Codealgo.h"
#include "Schluesselwort.h"
#include "Sprachmodell.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace Analyse::VonHand {

namespace Intern {

// Decides for Gruppen_im_Text whether a byte extends a group, is passed over or breaks it off. The
// ciphers' own letters are tested first, so the byte list below only has to sort the rest.
Art Zeichenart(char c)
{
    if (Codealgo::IstBuchstabe(c))
        return Art::Buchstabe;
    // Where char is signed, bytes from 0x80 up are negative and would match none of the
    // comparisons below.
    const auto b = static_cast<unsigned char>(c);
    // The other letters of Windows-1252 (Š, Œ, Ž, š, œ, ž, Ÿ, ª, µ, º, À..ÿ but × and ÷).
    if (b == 0x8A || b == 0x8C || b == 0x8E || b == 0x9A || b == 0x9C || b == 0x9E || b == 0x9F || b == 0xAA ||
        b == 0xB5 || b == 0xBA || (b >= 0xC0 && b != 0xD7 && b != 0xF7))
        return Art::Ueberspringen;
    return Art::Grenze;
}

} // namespace Intern

using namespace Intern;

namespace {

std::uint8_t Wert(char c)
{
    return static_cast<std::uint8_t>(Codealgo::Buchstabenwert(c));
}

// Calls f(gruppe) for each group of laenge letters that follow each other inside a word.
template <typename F>
void Gruppen_im_Text(std::string_view text, int laenge, F f)
{
    int wert = 0, im_wort = 0;
    const int stellen = laenge == 1 ? 26 : laenge == 2 ? 26 * 26 : 26 * 26 * 26;
    for (const char c : Codealgo::BisCtrlZ(text)) {
        switch (Zeichenart(c)) {
        case Art::Buchstabe:
            // The remainder drops the oldest letter. For pairs, "BC" is 1 * 26 + 2 = 28; a
            // following D makes 28 * 26 + 3 = 731, and 731 % 676 = 55 is "CD".
            wert = (wert * 26 + Wert(c)) % stellen;
            // Until the word has laenge letters, wert holds only part of a group, so shorter words
            // report nothing.
            if (++im_wort >= laenge)
                f(wert);
            break;
        case Art::Grenze:
            im_wort = 0;
            wert = 0;
            break;
        // Neither the value nor the count is reset, so the letters on both sides become
        // neighbours: "FÜR" in Windows-1252 gives the pair "FR".
        case Art::Ueberspringen:
            break;
        }
    }
}

// Undoes the numbering of Gruppen_im_Text, last letter first: 55 with length 2 gives D (55 % 26 =
// 3), then C (55 / 26 = 2).
std::string Buchstaben_von(int wert, int laenge)
{
    std::string s(static_cast<std::size_t>(laenge), 'A');
    for (int i = laenge - 1; i >= 0; --i, wert /= 26)
        s[static_cast<std::size_t>(i)] = static_cast<char>('A' + wert % 26);
    return s;
}

// The groups with the largest shares first, equal ones in alphabetical order.
std::vector<Gruppe> Die_haeufigsten(const std::vector<double>& anteile, const std::vector<std::size_t>& anzahlen,
                                   int laenge, std::size_t hoechstens, bool nur_doppelte)
{
    std::vector<int> werte;
    for (std::size_t w = 0; w < anteile.size(); ++w) {
        // A doubled pair has the same letter as quotient and remainder: "EE" is 4 * 26 + 4 = 108.
        // With any other length nur_doppelte leaves the list empty.
        const bool doppelt = laenge == 2 && w / 26 == w % 26;
        if (anteile[w] > 0 && (!nur_doppelte || doppelt))
            werte.push_back(static_cast<int>(w));
    }
    // werte is filled in rising order, which is alphabetical for groups of one length; the stable
    // sort keeps that among equal shares.
    std::stable_sort(werte.begin(), werte.end(), [&](int a, int b) { return anteile[a] > anteile[b]; });
    if (werte.size() > hoechstens)
        werte.resize(hoechstens);
    std::vector<Gruppe> liste;
    // A language hands over no counts, hence the 0.
    for (const int w : werte)
        liste.push_back({Buchstaben_von(w, laenge), anzahlen.empty() ? 0 : anzahlen[w], anteile[w]});
    return liste;
}

std::vector<Gruppe> Im_Text(std::string_view text, int laenge, std::size_t hoechstens, bool nur_doppelte)
{
    const std::size_t stellen = laenge == 1 ? 26 : laenge == 2 ? 26 * 26 : 26 * 26 * 26;
    std::vector<std::size_t> anzahlen(stellen);
    Gruppen_im_Text(text, laenge, [&](int wert) { ++anzahlen[static_cast<std::size_t>(wert)]; });
    // The start value sets the type of the sum; a plain 0 would add up in int.
    const double summe = static_cast<double>(std::accumulate(anzahlen.begin(), anzahlen.end(), std::size_t{0}));
    std::vector<double> anteile(stellen);
    // Shares are taken over all groups before the doubled ones are picked, so "EE" is measured
    // against all pairs. A text without any group gets shares of 0 and thus an empty list.
    for (std::size_t w = 0; w < stellen; ++w)
        anteile[w] = summe > 0 ? static_cast<double>(anzahlen[w]) / summe : 0;
    return Die_haeufigsten(anteile, anzahlen, laenge, hoechstens, nur_doppelte);
}

std::vector<Gruppe> In_der_Sprache(Sprache sprache, int laenge, std::size_t hoechstens, bool nur_doppelte)
{
    const Sprachzahlen& z = Zahlen(sprache);
    std::vector<double> anteile;
    if (laenge == 1) {
        const Verteilung& v = Sprachhaeufigkeiten(sprache);
        anteile.assign(v.begin(), v.end());
    } else if (laenge == 2) {
        anteile.assign(z.Paare.begin(), z.Paare.end());
    } else {
        anteile = z.Dreier;
    }
    return Die_haeufigsten(anteile, {}, laenge, hoechstens, nur_doppelte);
}

} // namespace

Arbeitstext Arbeitstext_von(std::string_view codetext)
{
    const std::string_view text = Codealgo::BisCtrlZ(codetext);
    Arbeitstext a;
    a.Alle.reserve(text.size());
    std::size_t ende = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!Codealgo::IstBuchstabe(text[i]))
            continue;
        a.Alle.push_back(Wert(text[i]));
        // Once either limit is reached it stays reached, so Buchstaben is always a beginning of
        // Alle without gaps. Gekuerzt can therefore simply compare the two sizes.
        if (a.Buchstaben.size() < Arbeitsbuchstaben && i < Arbeitsbytes) {
            a.Buchstaben.push_back(Wert(text[i]));
            ende = i + 1;
        }
    }
    // A text that is not cut keeps what follows its last letter.
    if (a.Buchstaben.size() == a.Alle.size() && text.size() <= Arbeitsbytes)
        ende = text.size();
    a.Anfang.assign(text.substr(0, ende));
    return a;
}

// The coded letter for plain letter klar is klar + v, so with v = 3 the text's share of D meets
// the language's share of A. Dividing by the language's product with itself sets the mark of 100,
// which is no upper limit: a text made up of the most frequent letter alone goes beyond it.
std::array<double, 26> Verschiebungspassung(const Verteilung& text, Sprache sprache)
{
    const Verteilung& sprachanteile = Sprachhaeufigkeiten(sprache);
    double eigene = 0;
    for (const double p : sprachanteile)
        eigene += p * p;
    std::array<double, 26> passung{};
    for (int v = 0; v < 26; ++v) {
        double summe = 0;
        for (int klar = 0; klar < 26; ++klar)
            summe += text[static_cast<std::size_t>((klar + v) % 26)] * sprachanteile[static_cast<std::size_t>(klar)];
        passung[static_cast<std::size_t>(v)] = 100 * summe / eigene;
    }
    return passung;
}

std::array<int, 26> Beste_zuerst(const std::array<double, 26>& passung)
{
    std::array<int, 26> folge{};
    std::iota(folge.begin(), folge.end(), 0);
    // The sort must be stable, as it starts from 0..25 and equal fits are to keep that order.
    std::stable_sort(folge.begin(), folge.end(), [&](int a, int b) { return passung[a] > passung[b]; });
    return folge;
}

std::vector<Gruppe> Textgruppen(std::string_view text, int laenge, std::size_t hoechstens)
{
    return Im_Text(text, laenge, hoechstens, false);
}

std::vector<Gruppe> Sprachgruppen(Sprache sprache, int laenge, std::size_t hoechstens)
{
    return In_der_Sprache(sprache, laenge, hoechstens, false);
}

void Sprachgruppen_vorbereiten(Sprache sprache)
{
    // Called only for its effect: Zahlen keeps the table in a static, from which In_der_Sprache
    // reads later. A page that asks while it is still being built waits for it to be finished.
    Zahlen(sprache);
}

std::vector<Gruppe> Textdoppelte(std::string_view text, std::size_t hoechstens)
{
    return Im_Text(text, 2, hoechstens, true);
}

std::vector<Gruppe> Sprachdoppelte(Sprache sprache, std::size_t hoechstens)
{
    return In_der_Sprache(sprache, 2, hoechstens, true);
}

Vorkommen Vorkommen_in(const std::vector<std::uint8_t>& buchstaben)
{
    Vorkommen kommt{};
    // The values serve as indices and must be below 26.
    for (const std::uint8_t b : buchstaben)
        kommt[b] = true;
    return kommt;
}

Zuordnung Zuordnung_aus_Schluesselwort(const std::string& schluesselwort)
{
    Codealgo::TAlphabet alphabet;
    Codealgo::Alphabet_Erzeugen(schluesselwort, alphabet);
    Zuordnung klar;
    klar.fill(-1);
    // The alphabet holds the coded letter at the position of its plain letter; the map needs the
    // opposite direction. If position 0 holds K, klar[10] becomes 0.
    for (int p = 0; p < 26; ++p)
        if (Codealgo::IstBuchstabe(alphabet[static_cast<std::size_t>(p)]))
            klar[static_cast<std::size_t>(Wert(alphabet[static_cast<std::size_t>(p)]))] = p;
    return klar;
}

// Counts first, then marks, so that every letter involved is marked and not just the later ones:
// if Q and X both stand for E, wie_oft[4] is 2 and both come out true. Letters that do not occur
// neither count nor get marked.
Vorkommen Doppelt_vergeben(const Zuordnung& zuordnung, const Vorkommen& kommt)
{
    std::array<int, 26> wie_oft{};
    for (int c = 0; c < 26; ++c)
        if (kommt[c] && zuordnung[c] >= 0)
            ++wie_oft[zuordnung[c]];
    Vorkommen doppelt{};
    for (int c = 0; c < 26; ++c)
        doppelt[c] = kommt[c] && zuordnung[c] >= 0 && wie_oft[zuordnung[c]] > 1;
    return doppelt;
}

std::optional<std::string> Schluesselwort_aus_Zuordnung(const Zuordnung& zuordnung, const Vorkommen& kommt)
{
    const Vorkommen doppelt = Doppelt_vergeben(zuordnung, kommt);
    std::array<std::uint8_t, 26> klar{};
    for (int c = 0; c < 26; ++c) {
        if (kommt[c] && (zuordnung[c] < 0 || doppelt[c]))
            return std::nullopt;
        // An undecided letter gets this far only if it does not occur. Its -1 does not fit the
        // unsigned byte, so 0 fills the place, and kommt goes along to tell such letters from a
        // real A.
        klar[c] = static_cast<std::uint8_t>(std::max(zuordnung[c], 0));
    }
    return Analyse::Intern::KuerzestesSchluesselwort(klar, kommt);
}

Verteilung Spaltenanteile(const std::vector<std::uint8_t>& buchstaben, int k, int j)
{
    std::array<double, 26> anzahl{};
    double n = 0;
    // Needs k of at least 1, or the loop would not advance, and j in 0..k-1. With 10 letters, k =
    // 4 and j = 1 it visits 1, 5 and 9, each counting one third.
    for (std::size_t i = static_cast<std::size_t>(j); i < buchstaben.size(); i += static_cast<std::size_t>(k)) {
        ++anzahl[buchstaben[i]];
        ++n;
    }
    Verteilung v{};
    // A column that begins beyond the end of the text has no letters and gets shares of 0 instead
    // of a division by zero.
    for (int b = 0; b < 26; ++b)
        v[b] = n > 0 ? anzahl[b] / n : 0;
    return v;
}

} // namespace Analyse::VonHand
