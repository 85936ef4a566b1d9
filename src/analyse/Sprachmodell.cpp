#include "Sprachmodell.h"

#include "Tabelle.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>

// The tables as built into the program (generated from data/analyse/*.tab).
namespace Sprachdaten {
extern const unsigned char DeutschWoerter[];
extern const std::size_t DeutschWoerterSize;
extern const unsigned char DeutschBuchstaben[];
extern const std::size_t DeutschBuchstabenSize;
extern const unsigned char DeutschUmschriebenWoerter[];
extern const std::size_t DeutschUmschriebenWoerterSize;
extern const unsigned char DeutschUmschriebenBuchstaben[];
extern const std::size_t DeutschUmschriebenBuchstabenSize;
extern const unsigned char EnglischWoerter[];
extern const std::size_t EnglischWoerterSize;
extern const unsigned char EnglischBuchstaben[];
extern const std::size_t EnglischBuchstabenSize;
} // namespace Sprachdaten

namespace Analyse::Intern {

namespace {

constexpr std::size_t QuadGroesse = static_cast<std::size_t>(Symbole) * Symbole * Symbole * Symbole;

struct Quelle {
    const unsigned char* gepackt;
    const std::size_t* groesse;
};

// Must tell the tables apart just as Platz does, or a slot would hold another table's model.
// English ignores the spelling.
Quelle QuelleFuer(Sprache sprache, Schreibung schreibung, Form form)
{
    using namespace Sprachdaten;
    const bool woerter = form == Form::Woerter;
    if (sprache == Sprache::Englisch)
        return woerter ? Quelle{EnglischWoerter, &EnglischWoerterSize} : Quelle{EnglischBuchstaben, &EnglischBuchstabenSize};
    if (schreibung == Schreibung::Umschrieben)
        return woerter ? Quelle{DeutschUmschriebenWoerter, &DeutschUmschriebenWoerterSize}
                       : Quelle{DeutschUmschriebenBuchstaben, &DeutschUmschriebenBuchstabenSize};
    return woerter ? Quelle{DeutschWoerter, &DeutschWoerterSize} : Quelle{DeutschBuchstaben, &DeutschBuchstabenSize};
}

// English has one spelling: its two share one table.
std::size_t Platz(Sprache sprache, Schreibung schreibung, Form form)
{
    const std::size_t s = sprache == Sprache::Englisch ? 0 : schreibung == Schreibung::Umlaute ? 1 : 2;
    // Slots 0 and 1 are English, 2 and 3 German with umlauts, 4 and 5 German transcribed; the odd
    // ones are for forms other than Woerter.
    return s * 2 + (form == Form::Woerter ? 0 : 1);
}

// The tables unpacked so far; each is unpacked once and kept for the program's life.
std::array<std::atomic<const Sprachmodell*>, 6> geladen{};
// One lock for all six tables, held while a table is unpacked. The progress callback runs under
// it, so it must not ask for a table that is not loaded yet.
std::mutex ladend;

} // namespace

Sprachmodell::Sprachmodell(Sprache sprache, Form form, const unsigned char* gepackt, std::size_t groesse,
                           const std::function<void(double)>& zwischendurch)
    : sprache_(sprache), form_(form)
{
    // In steps, so that a caller waiting to cancel is heard soon.
    const auto daten = Entpacken<std::vector<unsigned char>>(gepackt, groesse, "Sprachtabelle",
                                                             QuadGroesse + 64 * 1024, zwischendurch);
    Leser leser(daten, "Sprachtabelle");
    if (std::memcmp(leser.Bytes(4), "VXSP", 4) != 0 || leser.U32() != 2)
        throw std::logic_error("Sprachtabelle falschen Formats");
    for (double& a : anteile_)
        a = leser.F32();
    koinzidenz_ = leser.F32();
    const std::uint32_t zeilen = leser.U32();
    for (std::uint32_t i = 0; i < zeilen; ++i) {
        Stuetzstelle s;
        s.buchstaben = leser.U32();
        s.bereich.tief = leser.F32();
        s.bereich.mitte = leser.F32();
        s.bereich.hoch = leser.F32();
        stuetzstellen_.push_back(s);
    }
    std::memcpy(bi_.data(), leser.Bytes(bi_.size()), bi_.size());
    const unsigned char* quad = leser.Bytes(QuadGroesse);
    quad_.assign(quad, quad + QuadGroesse);
    if (!leser.AmEnde() || stuetzstellen_.empty())
        throw std::logic_error("Sprachtabelle falschen Formats");
}

const Sprachmodell& Sprachmodell::Von(Sprache sprache, Schreibung schreibung, Form form)
{
    return Laden(sprache, schreibung, form, {});
}

const Sprachmodell& Sprachmodell::Laden(Sprache sprache, Schreibung schreibung, Form form,
                                        const std::function<void(double)>& zwischendurch)
{
    // Unpacked on first use only: a program that never analyses never pays for it.
    std::atomic<const Sprachmodell*>& platz = geladen[Platz(sprache, schreibung, form)];
    if (const Sprachmodell* m = platz.load(std::memory_order_acquire))
        return *m;
    const std::lock_guard<std::mutex> sperre(ladend);
    // Another thread may have loaded the table while this one waited for the lock.
    if (const Sprachmodell* m = platz.load(std::memory_order_acquire))
        return *m;
    const Quelle q = QuelleFuer(sprache, schreibung, form);
    // If unpacking throws, by a cancel or a bad table, the slot stays empty and the next call
    // starts afresh.
    auto neu = std::unique_ptr<Sprachmodell>(new Sprachmodell(sprache, form, q.gepackt, *q.groesse, zwischendurch));
    // Stored only once the model is complete; release pairs with the acquire above, so a thread
    // that sees the pointer also sees the filled tables.
    platz.store(neu.get(), std::memory_order_release);
    return *neu.release(); // kept for the program's life
}

// Lengths outside the points get the nearest end's range, with no extrapolation. The points must
// stand in ascending order of letters.
Bereich Sprachmodell::BereichFuer(std::size_t n) const
{
    const auto& s = stuetzstellen_;
    if (n <= s.front().buchstaben)
        return s.front().bereich;
    if (n >= s.back().buchstaben)
        return s.back().bereich;
    // Here n lies strictly between the first and last points, so the search stops inside the table
    // and s[i - 1] exists.
    std::size_t i = 1;
    while (s[i].buchstaben < n)
        ++i;
    // Linear in the logarithm of the length.
    const double t = std::log(static_cast<double>(n) / s[i - 1].buchstaben) /
                     std::log(static_cast<double>(s[i].buchstaben) / s[i - 1].buchstaben);
    // With points at 100 and 400 letters, n = 200 gives t = log 2 / log 4 = 0.5, so tief values of
    // 2 and 4 mix to 3.
    const auto mischen = [t](double a, double b) { return a + t * (b - a); };
    const Bereich& a = s[i - 1].bereich;
    const Bereich& b = s[i].bereich;
    return {mischen(a.tief, b.tief), mischen(a.mitte, b.mitte), mischen(a.hoch, b.hoch)};
}

// Puts a score on a scale where tief is 0 and mitte is 1: with 10 and 14, a score of 13 gives
// 0.75. The result is not clamped, hoch plays no part, and tief and mitte must differ.
double Lage(double wertung, const Bereich& bereich)
{
    return (wertung - bereich.tief) / (bereich.mitte - bereich.tief);
}

} // namespace Analyse::Intern
