#include "Vorlage.h"

#include <array>

namespace Analyse::Intern {

namespace {

enum class Art : std::uint8_t { Buchstabe, Ueberspringen, Grenze };

// Letters A-Z/a-z; the other letters of Windows-1252, which the ciphers pass by
// like any other byte but which stand inside words; and everything else.
const std::array<Art, 256> Arten = [] {
    std::array<Art, 256> a{};
    for (int b = 0; b < 256; ++b) {
        if (Codealgo::IstBuchstabe(static_cast<char>(b)))
            a[b] = Art::Buchstabe;
        else if (b == 0x8A || b == 0x8C || b == 0x8E || b == 0x9A || b == 0x9C || b == 0x9E || b == 0x9F ||
                 b == 0xAA || b == 0xB5 || b == 0xBA || (b >= 0xC0 && b != 0xD7 && b != 0xF7))
            a[b] = Art::Ueberspringen;
        else
            a[b] = Art::Grenze;
    }
    return a;
}();

} // namespace

Vorlage::Vorlage(std::string_view codetext, std::size_t probe, const std::function<void()>& zwischendurch)
    : text_(BisCtrlZ(codetext))
{
    const auto melden = [&](std::size_t stelle) {
        if (zwischendurch && stelle % Codealgo::Stueckweise == 0)
            zwischendurch();
    };
    std::size_t n = 0;
    for (std::size_t k = 0; k < text_.size(); ++k) {
        n += Arten[static_cast<unsigned char>(text_[k])] == Art::Buchstabe;
        melden(k);
    }
    buchstaben_.resize(n);

    std::uint64_t h = 1469598103934665603ull; // FNV-1a over letters and boundaries
    bool grenze = false;
    std::size_t i = 0;
    for (std::size_t k = 0; k < text_.size(); ++k) {
        melden(k);
        const auto b = static_cast<unsigned char>(text_[k]);
        switch (Arten[b]) {
        case Art::Buchstabe:
            if (i < probe && (grenze || laufEnde_.empty())) {
                if (!laufEnde_.empty())
                    laufEnde_.back() = static_cast<std::uint32_t>(i);
                laufEnde_.push_back(0);
            }
            grenze = false;
            buchstaben_[i] = static_cast<std::uint8_t>(Codealgo::Buchstabenwert(text_[k]));
            ++anzahlen_[buchstaben_[i++]];
            h = (h ^ b) * 1099511628211ull;
            break;
        case Art::Grenze:
            if (!grenze)
                h = (h ^ 0x20) * 1099511628211ull;
            grenze = true;
            break;
        case Art::Ueberspringen:
            break;
        }
    }
    if (!laufEnde_.empty())
        laufEnde_.back() = static_cast<std::uint32_t>(std::min(n, probe));
    saat_ = h;
}

Bewerter::Bewerter(const Vorlage& vorlage, const Sprachmodell& modell, std::size_t m)
    : modell_(modell), quad_(modell.Quad()), m_(std::min(m, vorlage.Probe()))
{
    for (const std::uint32_t ende : vorlage.LaufEnde()) {
        laufEnde_.push_back(static_cast<std::uint32_t>(std::min<std::size_t>(ende, m_)));
        if (ende >= m_)
            break;
    }
}

} // namespace Analyse::Intern
