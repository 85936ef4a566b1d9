#include "Paarwoerter.h"

#include "Tabelle.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace Sprachdaten {
extern const unsigned char DeutschPaarwoerter[];
extern const std::size_t DeutschPaarwoerterSize;
extern const unsigned char EnglischPaarwoerter[];
extern const std::size_t EnglischPaarwoerterSize;
} // namespace Sprachdaten

namespace Analyse::Intern {

namespace {

[[noreturn]] void Kaputt()
{
    throw std::logic_error("Paarwoerter nicht lesbar");
}

// A word seen c times among the n words of the texts is taken to come (c - 1/2)
// in n; one only in a word list 1/4 in n. Measured on 300 held-out pairs of 300
// letters each (500 histories): 115 had 95 % right and were called broken with the
// letter groups alone, about 150 with the words of the texts, 179 with the word
// lists too. The words' shares taken half or twice as high, or the factor to the
// power 0.75 or 1.25, the listed words' at 1/10 or 1, a discount of 1/4 or 3/4, or
// the words seen once left out did no better; the factor taken from the letters
// after a word gap alone instead of the history's own context did worse than none
// (frequent short words are rare at a text's start). With 2,000 histories, the
// word taken as a word or as letters (1 + share / letters) rather than as the
// likelier of the two (the share over the letters, at least 1) read 199 of those
// pairs rather than 194, and 172 rather than 163 of 200 English pairs of 100
// letters with a word fixed with 90 % right.
constexpr double Abzug = 0.5;
constexpr double Gelistet = 0.25;

} // namespace

Paarwoerter::Paarwoerter(const unsigned char* gepackt, std::size_t groesse)
{
    const auto d = Entpacken<std::string>(gepackt, groesse, "Paarwoerter");
    Leser kopf(d, "Paarwoerter");
    if (std::memcmp(kopf.Bytes(4), "VXWS", 4) != 0 || kopf.U32() != 1)
        Kaputt();
    const double gesamt = kopf.U32();
    const std::uint32_t anzahl = kopf.U32();
    std::size_t groesseTafel = 1;
    while (groesseTafel < 2 * static_cast<std::size_t>(anzahl) + 2)
        groesseTafel *= 2;
    tafel_.assign(groesseTafel, Eintrag{});
    // Each word: how many letters it shares with the one before, the rest of its
    // letters, and (for a word seen in the texts) a blank and how often.
    std::size_t pos = 16;
    std::string wort;
    for (std::uint32_t k = 0; k < anzahl; ++k) {
        // (The first byte may be any, a line feed too.)
        const std::size_t ende = pos < d.size() ? d.find('\n', pos + 1) : std::string::npos;
        if (ende == std::string::npos)
            Kaputt();
        const std::size_t gleich = static_cast<unsigned char>(d[pos]);
        if (gleich > wort.size())
            Kaputt();
        const std::size_t leer = std::min(d.find(' ', pos + 1), ende);
        wort.resize(gleich);
        wort.append(d, pos + 1, leer - pos - 1);
        const double zahl = leer < ende ? static_cast<double>(std::strtoul(d.c_str() + leer + 1, nullptr, 10)) : 0.0;
        pos = ende + 1;
        if (wort.empty())
            Kaputt();
        std::uint64_t hash = Anfang;
        for (const char c : wort) {
            if (c < 'A' || c > 'Z')
                Kaputt();
            hash = Weiter(hash, c - 'A');
        }
        const std::size_t maske = tafel_.size() - 1;
        std::size_t h = static_cast<std::size_t>(hash >> 20) & maske;
        while (tafel_[h].anteil != 0 && tafel_[h].wort != hash)
            h = (h + 1) & maske;
        tafel_[h] = {hash, static_cast<float>((zahl > 0 ? zahl - Abzug : Gelistet) / gesamt)};
    }
    if (pos != d.size())
        Kaputt();
}

double Paarwoerter::Faktor(std::uint64_t wort, double buchstaben) const
{
    const std::size_t maske = tafel_.size() - 1;
    for (std::size_t h = static_cast<std::size_t>(wort >> 20) & maske;; h = (h + 1) & maske) {
        const Eintrag& e = tafel_[h];
        if (e.anteil == 0)
            return 1;
        if (e.wort == wort) {
            return 1.0 + e.anteil / std::max(buchstaben, 1e-300);
        }
    }
}

const Paarwoerter& Paarwoerter::Von(Sprache sprache)
{
    if (sprache == Sprache::Englisch) {
        static const Paarwoerter englisch(Sprachdaten::EnglischPaarwoerter, Sprachdaten::EnglischPaarwoerterSize);
        return englisch;
    }
    static const Paarwoerter deutsch(Sprachdaten::DeutschPaarwoerter, Sprachdaten::DeutschPaarwoerterSize);
    return deutsch;
}

} // namespace Analyse::Intern
