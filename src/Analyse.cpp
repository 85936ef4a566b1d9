// A stand-in for the analysis core, for building the window against its
// interface: it recognises only a text that is not coded at all (and says
// "too short" otherwise), and computes the cheap statistics simply.
//
// The letter shares of the languages are published figures, scaled to sum to
// 1 over A..Z: German from Albrecht Beutelspacher, "Kryptologie" (as quoted
// by the German Wikipedia, "Buchstabenhäufigkeit"); English from Robert
// Lewand, "Cryptological Mathematics" (as quoted by the English Wikipedia,
// "Letter frequency").
#include "Analyse.h"

#include <algorithm>
#include <functional>
#include <numeric>

namespace Analyse {

namespace {

constexpr char CtrlZ = 26;

int LetterIndex(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a';
    return -1;
}

// Calls f(index) for each letter up to the first Ctrl-Z.
template <class F>
void ForEachLetter(const std::string& text, F&& f)
{
    for (char c : text) {
        if (c == CtrlZ)
            return;
        if (const int i = LetterIndex(c); i >= 0)
            f(i);
    }
}

std::array<std::size_t, 26> Counts(const std::string& text)
{
    std::array<std::size_t, 26> counts{};
    ForEachLetter(text, [&](int i) { ++counts[std::size_t(i)]; });
    return counts;
}

double IndexOfCounts(const std::array<std::size_t, 26>& counts)
{
    const double n = double(std::accumulate(counts.begin(), counts.end(), std::size_t(0)));
    if (n < 2)
        return 0;
    double sum = 0;
    for (std::size_t c : counts)
        sum += double(c) * double(c - (c > 0 ? 1 : 0));
    return sum / (n * (n - 1));
}

Verteilung Normalised(const std::array<double, 26>& raw)
{
    const double total = std::accumulate(raw.begin(), raw.end(), 0.0);
    Verteilung shares{};
    for (std::size_t i = 0; i < 26; ++i)
        shares[i] = raw[i] / total;
    return shares;
}

// Made when first asked for, not at start-up.
const Verteilung& Deutsch()
{
    static const Verteilung shares = Normalised({6.51, 1.89, 3.06, 5.08, 17.40, 1.66, 3.01, 4.76, 7.55, 0.27, 1.21,
                                                 3.44, 2.53, 9.78, 2.51, 0.79, 0.02, 7.00, 7.27, 6.15, 4.35, 0.67,
                                                 1.89, 0.03, 0.04, 1.13});
    return shares;
}

const Verteilung& Englisch()
{
    static const Verteilung shares = Normalised({8.2, 1.5, 2.8, 4.3, 12.7, 2.2, 2.0, 6.1, 7.0, 0.15, 0.77, 4.0, 2.4,
                                                 6.7, 7.5, 1.9, 0.095, 6.0, 6.3, 9.1, 2.8, 0.98, 2.4, 0.15, 2.0,
                                                 0.074});
    return shares;
}

// The chi-square of a text's letter counts against a language's shares.
double ChiQuadrat(const std::array<std::size_t, 26>& counts, const Verteilung& language)
{
    const double n = double(std::accumulate(counts.begin(), counts.end(), std::size_t(0)));
    double chi = 0;
    for (std::size_t i = 0; i < 26; ++i) {
        const double expected = n * language[i];
        chi += (double(counts[i]) - expected) * (double(counts[i]) - expected) / expected;
    }
    return chi;
}

// Fewer letters than this say nothing about a text.
constexpr std::size_t MindestBuchstaben = 20;
// A chi-square per letter below this reads as the language itself.
constexpr double SprachGrenze = 0.5;

std::string Grossgeschrieben(const std::string& text)
{
    std::string out(text.begin(), std::find(text.begin(), text.end(), CtrlZ));
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    return out;
}

} // namespace

Ergebnis Brechen(const std::string& Codetext)
{
    bool abgebrochen = false;
    return Brechen(Codetext, Steuerung{}, abgebrochen);
}

Ergebnis Brechen(const std::string& Codetext, const Steuerung& steuerung, bool& Abgebrochen)
{
    Abgebrochen = steuerung.Abbrechen && steuerung.Abbrechen->load();
    Ergebnis e;
    if (Abgebrochen)
        return e;
    if (steuerung.Fortschritt)
        steuerung.Fortschritt(0);
    const auto counts = Counts(Codetext);
    const std::size_t n = std::accumulate(counts.begin(), counts.end(), std::size_t(0));
    e.Belege.Buchstaben = n;
    e.Belege.Koinzidenzindex = IndexOfCounts(counts);
    if (n == 0) {
        e.Grund_ = Grund::Leer;
    } else if (n < MindestBuchstaben) {
        e.Grund_ = Grund::ZuKurz;
    } else {
        const double de = ChiQuadrat(counts, Deutsch());
        const double en = ChiQuadrat(counts, Englisch());
        e.Sprache_ = de <= en ? Sprache::Deutsch : Sprache::Englisch;
        e.Belege.ChiQuadrat = std::min(de, en);
        if (e.Belege.ChiQuadrat / double(n) < SprachGrenze) {
            e.Verfahren = Chiffre::Caesar;
            e.Schluessel = std::string(1, '0');  // not "0": GCC 12 warns falsely on that assignment
            e.Klartext = Grossgeschrieben(Codetext);
            e.Gebrochen = true;
            e.NichtCodiert = true;
        } else {
            e.Grund_ = Grund::ZuKurz;
        }
    }
    if (steuerung.Fortschritt)
        steuerung.Fortschritt(1);
    return e;
}

std::size_t Buchstabenzahl(const std::string& text)
{
    std::size_t n = 0;
    ForEachLetter(text, [&](int) { ++n; });
    return n;
}

Verteilung Haeufigkeiten(const std::string& text)
{
    const auto counts = Counts(text);
    const double n = double(std::accumulate(counts.begin(), counts.end(), std::size_t(0)));
    Verteilung shares{};
    if (n > 0)
        for (std::size_t i = 0; i < 26; ++i)
            shares[i] = double(counts[i]) / n;
    return shares;
}

const Verteilung& Sprachhaeufigkeiten(Sprache sprache)
{
    return sprache == Sprache::Deutsch ? Deutsch() : Englisch();
}

double Koinzidenzindex(const std::string& text)
{
    return IndexOfCounts(Counts(text));
}

double Sprachkoinzidenz(Sprache sprache)
{
    const Verteilung& shares = Sprachhaeufigkeiten(sprache);
    return std::inner_product(shares.begin(), shares.end(), shares.begin(), 0.0);
}

std::vector<double> Spaltenkoinzidenz(const std::string& text, int hoechstens)
{
    std::vector<double> result;
    std::vector<int> letters;
    ForEachLetter(text, [&](int i) { letters.push_back(i); });
    for (int k = 1; k <= hoechstens; ++k) {
        if (letters.size() < 2 * std::size_t(k)) {
            result.push_back(-1);
            continue;
        }
        double sum = 0;
        for (int column = 0; column < k; ++column) {
            std::array<std::size_t, 26> counts{};
            for (std::size_t j = std::size_t(column); j < letters.size(); j += std::size_t(k))
                ++counts[std::size_t(letters[j])];
            sum += IndexOfCounts(counts);
        }
        result.push_back(sum / k);
    }
    return result;
}

Sprache NaechsteSprache(const std::string& text)
{
    Verteilung shares = Haeufigkeiten(text);
    Verteilung de = Deutsch(), en = Englisch();
    for (Verteilung* v : {&shares, &de, &en})
        std::sort(v->begin(), v->end(), std::greater<>());
    double distDe = 0, distEn = 0;
    for (std::size_t i = 0; i < 26; ++i) {
        distDe += (shares[i] - de[i]) * (shares[i] - de[i]);
        distEn += (shares[i] - en[i]) * (shares[i] - en[i]);
    }
    return distDe <= distEn ? Sprache::Deutsch : Sprache::Englisch;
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

} // namespace Analyse
