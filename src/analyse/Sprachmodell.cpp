#include "Sprachmodell.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

// The tables as built into the program (generated from data/analyse/*.tab).
namespace Sprachdaten {
extern const unsigned char Deutsch[];
extern const std::size_t DeutschSize;
extern const unsigned char Englisch[];
extern const std::size_t EnglischSize;
} // namespace Sprachdaten

namespace Analyse::Intern {

namespace {

constexpr std::size_t QuadGroesse = static_cast<std::size_t>(Symbole) * Symbole * Symbole * Symbole;

// Reads little-endian values one after the other; a table cut short is a build fault.
class Leser {
public:
    explicit Leser(const std::vector<unsigned char>& daten) : daten_(daten) {}

    const unsigned char* Bytes(std::size_t n)
    {
        if (daten_.size() - pos_ < n)
            throw std::logic_error("Sprachtabelle zu kurz");
        const unsigned char* p = daten_.data() + pos_;
        pos_ += n;
        return p;
    }
    std::uint32_t U32()
    {
        const unsigned char* p = Bytes(4);
        return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
    float F32()
    {
        const std::uint32_t u = U32();
        float f;
        std::memcpy(&f, &u, sizeof f);
        return f;
    }
    bool AmEnde() const { return pos_ == daten_.size(); }

private:
    const std::vector<unsigned char>& daten_;
    std::size_t pos_ = 0;
};

std::vector<unsigned char> Entpacken(const unsigned char* gepackt, std::size_t groesse)
{
    std::vector<unsigned char> daten(QuadGroesse + 64 * 1024);
    uLongf laenge = daten.size();
    if (uncompress(daten.data(), &laenge, gepackt, groesse) != Z_OK)
        throw std::logic_error("Sprachtabelle nicht lesbar");
    daten.resize(laenge);
    return daten;
}

} // namespace

Sprachmodell::Sprachmodell(const unsigned char* gepackt, std::size_t groesse)
{
    const std::vector<unsigned char> daten = Entpacken(gepackt, groesse);
    Leser leser(daten);
    if (std::memcmp(leser.Bytes(4), "VXSP", 4) != 0 || leser.U32() != 1)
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

const Sprachmodell& Sprachmodell::Von(Sprache sprache)
{
    // Decoded on first use only: a program that never analyses never pays for it.
    if (sprache == Sprache::Deutsch) {
        static const Sprachmodell deutsch(Sprachdaten::Deutsch, Sprachdaten::DeutschSize);
        return deutsch;
    }
    static const Sprachmodell englisch(Sprachdaten::Englisch, Sprachdaten::EnglischSize);
    return englisch;
}

Bereich Sprachmodell::BereichFuer(std::size_t n) const
{
    const auto& s = stuetzstellen_;
    if (n <= s.front().buchstaben)
        return s.front().bereich;
    if (n >= s.back().buchstaben)
        return s.back().bereich;
    std::size_t i = 1;
    while (s[i].buchstaben < n)
        ++i;
    // Linear in the logarithm of the length.
    const double t = std::log(static_cast<double>(n) / s[i - 1].buchstaben) /
                     std::log(static_cast<double>(s[i].buchstaben) / s[i - 1].buchstaben);
    const auto mischen = [t](double a, double b) { return a + t * (b - a); };
    const Bereich& a = s[i - 1].bereich;
    const Bereich& b = s[i].bereich;
    return {mischen(a.tief, b.tief), mischen(a.mitte, b.mitte), mischen(a.hoch, b.hoch)};
}

double Lage(double wertung, const Bereich& bereich)
{
    return (wertung - bereich.tief) / (bereich.mitte - bereich.tief);
}

} // namespace Analyse::Intern
