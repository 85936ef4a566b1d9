#include "Vorlage.h"

#include <algorithm>
#include <array>
#include <map>

namespace Analyse::Intern {

namespace {

enum class Art : std::uint8_t { Buchstabe, Ueberspringen, Grenze };

bool AndererBuchstabe(unsigned b)
{
    return b == 0x8A || b == 0x8C || b == 0x8E || b == 0x9A || b == 0x9C || b == 0x9E || b == 0x9F || b == 0xAA ||
           b == 0xB5 || b == 0xBA || (b >= 0xC0 && b != 0xD7 && b != 0xF7);
}

// Letters A-Z/a-z; the other letters of Windows-1252, which the ciphers pass by
// like any other byte but which stand inside words; and everything else.
const std::array<Art, 256> Arten = [] {
    std::array<Art, 256> a{};
    for (unsigned b = 0; b < 256; ++b) {
        if (Codealgo::IstBuchstabe(static_cast<char>(b)))
            a[b] = Art::Buchstabe;
        else if (AndererBuchstabe(b))
            a[b] = Art::Ueberspringen;
        else
            a[b] = Art::Grenze;
    }
    return a;
}();

// A letter of Latin-1 written in UTF-8 and read as Windows-1252 ("Ã¤" for "ä"):
// two bytes that stand inside a word, as the letter itself would.
bool Utf8Buchstabe(std::string_view t, std::size_t k)
{
    if (k + 1 >= t.size())
        return false;
    const auto a = static_cast<unsigned char>(t[k]), b = static_cast<unsigned char>(t[k + 1]);
    if (b < 0x80 || b > 0xBF || (a != 0xC2 && a != 0xC3))
        return false;
    const unsigned zeichen = ((a & 0x1Fu) << 6) | (b & 0x3Fu);
    return AndererBuchstabe(zeichen);
}

} // namespace

Vorlage::Vorlage(std::string_view codetext, std::size_t probe, const std::function<void()>& zwischendurch)
    : text_(BisCtrlZ(codetext))
{
    // The text is read in pieces, with zwischendurch before each.
    const auto melden = [&] {
        if (zwischendurch)
            zwischendurch();
    };
    const auto stueckEnde = [&](std::size_t k) {
        return std::min(text_.size(), (k / Codealgo::Stueckweise + 1) * Codealgo::Stueckweise);
    };
    std::size_t n = 0;
    for (std::size_t k = 0; k < text_.size();) {
        melden();
        for (const std::size_t ende = stueckEnde(k); k < ende; ++k)
            n += Arten[static_cast<unsigned char>(text_[k])] == Art::Buchstabe;
    }
    buchstaben_.reserve(n);

    std::uint64_t h = 1469598103934665603ull; // FNV-1a over letters and boundaries
    bool grenze = false, andere = false;
    std::size_t i = 0;
    for (std::size_t k = 0; k < text_.size();) {
        melden();
        const std::size_t ende = stueckEnde(k);
        // The letters grow a piece at a time (a piece holds no more letters than
        // bytes): touching so much memory at once would keep a cancel waiting.
        buchstaben_.resize(std::min(n, i + (ende - k)));
        for (; k < ende; ++k) {
            const auto b = static_cast<unsigned char>(text_[k]);
            Art art = Arten[b];
            if (art != Art::Buchstabe && Utf8Buchstabe(text_, k)) {
                art = Art::Ueberspringen;
                ++k;
            }
            switch (art) {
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
                andere = true;
                break;
            }
        }
    }
    if (!laufEnde_.empty())
        laufEnde_.back() = static_cast<std::uint32_t>(std::min(n, probe));
    saat_ = h;
    schreibung_ = andere ? Schreibung::Umlaute : Schreibung::Umschrieben;
    FormBestimmen();
}

void Vorlage::FormBestimmen()
{
    // Words vary in length; groups of a fixed size, or letters that run on
    // for a whole sentence, are no words.
    form_ = Form::Woerter;
    const std::size_t laeufe = laufEnde_.size();
    if (laeufe <= 1) {
        form_ = laufEnde_.empty() || laufEnde_.back() < 12 ? Form::Woerter : Form::Buchstaben;
    } else {
        std::map<std::uint32_t, std::size_t> laengen;
        std::uint32_t vorher = 0;
        for (std::size_t r = 0; r + 1 < laeufe; ++r) {
            ++laengen[laufEnde_[r] - vorher];
            vorher = laufEnde_[r];
        }
        std::size_t haeufigste = 0;
        for (const auto& [_, wie] : laengen)
            haeufigste = std::max(haeufigste, wie);
        const double mittel = static_cast<double>(laufEnde_.back()) / static_cast<double>(laeufe);
        if ((laeufe >= 4 && haeufigste * 10 >= (laeufe - 1) * 9) || mittel > 15)
            form_ = Form::Buchstaben;
    }
    laeufe_ = form_ == Form::Woerter || laufEnde_.empty() ? laufEnde_ : std::vector<std::uint32_t>{laufEnde_.back()};
}

Vorlage Vorlage::Gemischt(std::size_t hoechstens, std::uint64_t saat, std::size_t spalten) const
{
    Vorlage v;
    const std::size_t n = std::min(hoechstens, buchstaben_.size());
    v.buchstaben_.assign(buchstaben_.begin(), buchstaben_.begin() + static_cast<std::ptrdiff_t>(n));
    Zufall zufall(saat);
    spalten = std::max<std::size_t>(spalten, 1);
    for (std::size_t j = 0; j < spalten && j < n; ++j) {
        const std::size_t hoehe = (n - j + spalten - 1) / spalten; // letters j, j + spalten, ...
        for (std::size_t i = hoehe; i > 1; --i)
            std::swap(v.buchstaben_[j + (i - 1) * spalten],
                      v.buchstaben_[j + zufall.Unter(static_cast<std::uint32_t>(i)) * spalten]);
    }
    for (const std::uint8_t b : v.buchstaben_)
        ++v.anzahlen_[b];
    for (const std::uint32_t ende : laufEnde_) {
        v.laufEnde_.push_back(static_cast<std::uint32_t>(std::min<std::size_t>(ende, n)));
        if (ende >= n)
            break;
    }
    v.saat_ = saat;
    v.form_ = form_;
    v.schreibung_ = schreibung_;
    v.laeufe_ = form_ == Form::Woerter || v.laufEnde_.empty() ? v.laufEnde_
                                                               : std::vector<std::uint32_t>{v.laufEnde_.back()};
    return v;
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
