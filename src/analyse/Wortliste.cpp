#include "Wortliste.h"

#include "Codealgo.h"
#include "Tabelle.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace Sprachdaten {
extern const unsigned char WoerterDeutsch[];
extern const std::size_t WoerterDeutschSize;
extern const unsigned char WoerterEnglisch[];
extern const std::size_t WoerterEnglischSize;
} // namespace Sprachdaten

namespace Analyse::Intern {

namespace {

// The words one after the other, each ended by a line feed.
using Woerter = std::string;

// Word lists pack to a fifth or a third of their size: room for them from the
// start, so that the list is not copied whole (a long wait) as it grows.
// zwischendurch gets the share of the packed list read so far.
Woerter Auspacken(const unsigned char* gepackt, std::size_t groesse, const std::function<void(double)>& zwischendurch)
{
    return Entpacken<Woerter>(gepackt, groesse, "Wortliste", 8 * groesse, zwischendurch);
}

std::array<std::atomic<const Woerter*>, 2> geladen{};
std::mutex ladend;

const Woerter& Liste(Sprache sprache, const std::function<void(double)>& zwischendurch)
{
    std::atomic<const Woerter*>& platz = geladen[sprache == Sprache::Deutsch ? 0 : 1];
    if (const Woerter* w = platz.load(std::memory_order_acquire))
        return *w;
    const std::lock_guard<std::mutex> sperre(ladend);
    if (const Woerter* w = platz.load(std::memory_order_acquire))
        return *w;
    auto neu = std::make_unique<Woerter>(
        sprache == Sprache::Deutsch
            ? Auspacken(Sprachdaten::WoerterDeutsch, Sprachdaten::WoerterDeutschSize, zwischendurch)
            : Auspacken(Sprachdaten::WoerterEnglisch, Sprachdaten::WoerterEnglischSize, zwischendurch));
    platz.store(neu.get(), std::memory_order_release);
    return *neu.release(); // kept for the program's life
}

} // namespace

std::string WortFuerAlphabet(Sprache sprache, const std::array<std::uint8_t, 26>& klar,
                             const std::array<bool, 26>& kommt, const std::function<void(double)>& zwischendurch)
{
    // Unpacking, where the list is not yet unpacked, has the first half of the work.
    const bool entpackt = geladen[sprache == Sprache::Deutsch ? 0 : 1].load(std::memory_order_acquire) != nullptr;
    const double vorn = entpackt ? 0.0 : 0.5;
    const Woerter& woerter =
        Liste(sprache, zwischendurch ? [&](double x) { zwischendurch(vorn * x); } : std::function<void(double)>());
    std::size_t besterAnfang = 0, besteLaenge = 0;
    std::size_t geprueft = 0;
    for (std::size_t anfang = 0; anfang < woerter.size();) {
        const std::size_t ende = woerter.find('\n', anfang);
        const std::size_t laenge = (ende == std::string::npos ? woerter.size() : ende) - anfang;
        if (++geprueft % 16384 == 0 && zwischendurch)
            zwischendurch(vorn + (1 - vorn) * static_cast<double>(anfang) / static_cast<double>(woerter.size()));
        if (besteLaenge == 0 || laenge < besteLaenge) {
            // The keyword's alphabet: its letters in order, each once, then the rest of A..Z.
            std::array<bool, 26> drin{};
            std::array<std::uint8_t, 26> alphabet{};
            int p = 0;
            for (std::size_t i = anfang; i < anfang + laenge; ++i) {
                const int c = woerter[i] - 'A';
                if (!drin[c]) {
                    drin[c] = true;
                    alphabet[p++] = static_cast<std::uint8_t>(c);
                }
            }
            for (int c = 0; c < 26; ++c)
                if (!drin[c])
                    alphabet[p++] = static_cast<std::uint8_t>(c);
            bool passt = true;
            for (int c = 0; c < 26 && passt; ++c)
                passt = !kommt[c] || alphabet[klar[c]] == c;
            if (passt) {
                besterAnfang = anfang;
                besteLaenge = laenge;
            }
        }
        anfang += laenge + 1;
    }
    std::string wort = woerter.substr(besterAnfang, besteLaenge);
    // The alphabet above is the keyword rule for words of A-Z; the cipher's own
    // routine has the last word.
    Codealgo::TAlphabet alphabet;
    Codealgo::Alphabet_Erzeugen(wort, alphabet);
    for (int c = 0; c < 26; ++c)
        if (!wort.empty() && kommt[c] && alphabet[klar[c]] != 'A' + c)
            return {};
    return wort;
}

} // namespace Analyse::Intern
