#include "Wortmodell.h"

#include "Tabelle.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>

// The word tables as built into the program (generated from data/analyse/*-wortschatz.tab).
namespace Sprachdaten {
extern const unsigned char DeutschWortschatz[];
extern const std::size_t DeutschWortschatzSize;
extern const unsigned char DeutschUmschriebenWortschatz[];
extern const std::size_t DeutschUmschriebenWortschatzSize;
extern const unsigned char EnglischWortschatz[];
extern const std::size_t EnglischWortschatzSize;
} // namespace Sprachdaten

namespace Analyse::Intern {

namespace {

std::array<std::atomic<const Wortmodell*>, 3> geladen{};
std::mutex ladend;

} // namespace

Wortmodell::Wortmodell(const unsigned char* gepackt, std::size_t groesse)
{
    // A few hundred kilobytes.
    const auto daten = Entpacken<std::vector<unsigned char>>(gepackt, groesse, "Worttabelle", 1u << 20);
    Leser leser(daten, "Worttabelle");
    if (std::memcmp(leser.Bytes(4), "VXWS", 4) != 0 || leser.U32() != 3)
        throw std::logic_error("Worttabelle falschen Formats");
    alsWort_ = leser.U8();
    nurBuchstaben_ = leser.U8();
    const auto zeilen = [&](Stuetzstellen& s) {
        const std::uint32_t k = leser.U32();
        for (std::uint32_t i = 0; i < k; ++i) {
            s.laengen.push_back(leser.U32());
            Bereich b;
            b.tief = leser.F32();
            b.mitte = leser.F32();
            b.hoch = leser.F32();
            s.bereiche.push_back(b);
        }
    };
    zeilen(woerter_);
    zerlegtBis_ = leser.U32();
    zeilen(zerlegt_);
    const std::uint8_t t = leser.U8();
    const unsigned char* k = leser.Bytes(t);
    korrektur_.assign(k, k + t);
    const std::uint32_t woerter = leser.U32();
    // Each word and each of its starts: about five entries a word.
    std::size_t groesseTabelle = 1;
    verschiebung_ = 64;
    while (groesseTabelle < 10u * woerter + 2) {
        groesseTabelle *= 2;
        --verschiebung_;
    }
    maske_ = groesseTabelle - 1;
    schluessel_.assign(groesseTabelle, Leer);
    eintrag_.assign(groesseTabelle, KeinWort);
    // The share of all words that start so, summed over the words.
    std::vector<double> masse(groesseTabelle, 0.0);
    std::size_t belegt = 0;
    const auto platz = [&](std::uint64_t s) {
        std::size_t i = Platz(s);
        while (schluessel_[i] != Leer && schluessel_[i] != s)
            i = (i + 1) & maske_;
        if (schluessel_[i] == Leer) {
            if (++belegt * 10 > groesseTabelle * 7)
                throw std::logic_error("Worttabelle zu voll");
            schluessel_[i] = s;
        }
        return i;
    };
    std::vector<std::uint8_t> wort;
    std::vector<std::size_t> plaetze;
    for (std::uint32_t w = 0; w < woerter; ++w) {
        const std::uint8_t gleich = leser.U8(), neu = leser.U8();
        if (gleich > wort.size() || gleich + neu > LaengstesWort || gleich + neu == 0)
            throw std::logic_error("Worttabelle falschen Formats");
        wort.resize(gleich);
        const unsigned char* b = leser.Bytes(neu);
        for (std::uint8_t i = 0; i < neu; ++i) {
            if (b[i] < 'A' || b[i] > 'Z')
                throw std::logic_error("Worttabelle falschen Formats");
            wort.push_back(static_cast<std::uint8_t>(b[i] - 'A'));
        }
        const std::uint8_t kosten = leser.U8();
        if (kosten == KeinWort)
            throw std::logic_error("Worttabelle falschen Formats");
        std::uint64_t s = Leer;
        plaetze.clear();
        for (const std::uint8_t c : wort) {
            s = Weiter(s, c);
            plaetze.push_back(platz(s));
        }
        for (const std::size_t i : plaetze)
            masse[i] += std::exp2(-kosten / 8.0);
        eintrag_[plaetze.back()] = kosten;
    }
    for (std::size_t i = 0; i < groesseTabelle; ++i)
        if (schluessel_[i] != Leer) {
            const long anfang = std::lround(-8 * std::log2(masse[i]));
            eintrag_[i] = static_cast<std::uint16_t>(eintrag_[i] | std::min(255L, anfang) << 8);
        }
    if (!leser.AmEnde() || woerter_.bereiche.empty() || korrektur_.empty())
        throw std::logic_error("Worttabelle falschen Formats");
}

const Wortmodell& Wortmodell::Von(Sprache sprache, Schreibung schreibung)
{
    // English has one spelling.
    const std::size_t platz = sprache == Sprache::Englisch ? 0 : schreibung == Schreibung::Umlaute ? 1 : 2;
    std::atomic<const Wortmodell*>& p = geladen[platz];
    if (const Wortmodell* m = p.load(std::memory_order_acquire))
        return *m;
    const std::lock_guard<std::mutex> sperre(ladend);
    if (const Wortmodell* m = p.load(std::memory_order_acquire))
        return *m;
    using namespace Sprachdaten;
    const unsigned char* gepackt = platz == 0 ? EnglischWortschatz : platz == 1 ? DeutschWortschatz
                                                                                  : DeutschUmschriebenWortschatz;
    const std::size_t groesse = platz == 0   ? EnglischWortschatzSize
                                : platz == 1 ? DeutschWortschatzSize
                                             : DeutschUmschriebenWortschatzSize;
    auto neu = std::unique_ptr<Wortmodell>(new Wortmodell(gepackt, groesse));
    p.store(neu.get(), std::memory_order_release);
    return *neu.release(); // kept for the program's life
}

Bereich Wortmodell::Stuetzstellen::Fuer(std::size_t n) const
{
    if (n <= laengen.front())
        return bereiche.front();
    if (n >= laengen.back())
        return bereiche.back();
    std::size_t i = 1;
    while (laengen[i] < n)
        ++i;
    // Linear in the logarithm of the length, as for the quadgram tables.
    const double t = std::log(static_cast<double>(n) / laengen[i - 1]) /
                     std::log(static_cast<double>(laengen[i]) / laengen[i - 1]);
    const auto mischen = [t](double a, double b) { return a + t * (b - a); };
    const Bereich& a = bereiche[i - 1];
    const Bereich& b = bereiche[i];
    return {mischen(a.tief, b.tief), mischen(a.mitte, b.mitte), mischen(a.hoch, b.hoch)};
}

Bereich Wortmodell::BereichFuer(std::size_t n) const
{
    return woerter_.Fuer(n);
}

Bereich Wortmodell::ZerlegtFuer(std::size_t n) const
{
    return zerlegt_.Fuer(n);
}

Textbewerter::Textbewerter(const Vorlage& vorlage, const Bewerter& bewerter) : bewerter_(bewerter)
{
    const std::size_t m = bewerter.Laenge();
    for (const std::uint32_t ende : vorlage.LaufEnde()) {
        laufEnde_.push_back(static_cast<std::uint32_t>(std::min<std::size_t>(ende, m)));
        if (ende >= m)
            break;
    }
    const Sprachmodell& modell = bewerter.Modell();
    if (vorlage.Form_() == Form::Woerter && modell.Form_() == Form::Woerter) {
        art_ = Art::Woerter;
        woerter_ = &Wortmodell::Von(modell.Sprache_(), vorlage.Schreibung_());
    } else if (m > 0) {
        const Wortmodell& w = Wortmodell::Von(modell.Sprache_(), vorlage.Schreibung_());
        if (m <= w.ZerlegtBis()) {
            art_ = Art::Zerlegt;
            woerter_ = &w;
            quadMitGrenzen_ = Sprachmodell::Von(modell.Sprache_(), vorlage.Schreibung_(), Form::Woerter).Quad();
        }
    }
}

std::uint32_t Textbewerter::Zerlegen(const std::uint8_t* x) const
{
    const std::uint8_t* q = quadMitGrenzen_;
    const auto Q = [q](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        return q[((a * Symbole + b) * Symbole + c) * Symbole + d];
    };
    const std::size_t n = Laenge();
    // The cost of a letter three or more into a word, and of a boundary after
    // three letters of a word, depend on those letters alone.
    innen_.assign(n + 1, 0);
    ende_.assign(n + 1, 0);
    for (std::size_t k = 0; k < n; ++k) {
        innen_[k + 1] = innen_[k] + (k >= 3 ? Q(x[k - 3], x[k - 2], x[k - 1], x[k]) : 0u);
        if (k >= 2)
            ende_[k] = Q(x[k - 2], x[k - 1], x[k], Grenze);
    }
    // beste_[j]: the least cost of the first j letters split into words.
    beste_.assign(n + 1, UINT32_MAX);
    beste_[0] = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // A word from letter i on: after the two letters before it and a boundary.
        std::array<std::uint32_t, 3> kontext = {i >= 2 ? x[i - 2] : std::uint32_t{Grenze},
                                                i >= 1 ? x[i - 1] : std::uint32_t{Grenze}, Grenze};
        std::uint32_t kopf = 0;
        std::uint64_t schluessel = Wortmodell::Leer;
        int eintrag = 0;
        const std::size_t bis = std::min(n, i + Wortmodell::LaengstesWort);
        for (std::size_t j = i + 1; j <= bis; ++j) {
            const std::size_t k = j - 1;
            std::uint32_t buchstaben, grenze;
            if (k < i + 3) {
                kopf += Q(kontext[0], kontext[1], kontext[2], x[k]);
                kontext = {kontext[1], kontext[2], x[k]};
                buchstaben = kopf;
                grenze = Q(kontext[0], kontext[1], kontext[2], Grenze);
            } else {
                buchstaben = kopf + innen_[j] - innen_[i + 3];
                grenze = ende_[k];
            }
            if (eintrag != Wortmodell::Keins) {
                schluessel = Wortmodell::Weiter(schluessel, x[k]);
                eintrag = woerter_->Nachschlagen(schluessel);
            }
            const std::uint32_t kosten =
                beste_[i] + (j == n ? woerter_->Mischen(Wortmodell::AlsAnfang(eintrag), buchstaben)
                                    : woerter_->Mischen(Wortmodell::AlsWort(eintrag), buchstaben + grenze));
            beste_[j] = std::min(beste_[j], kosten);
        }
    }
    return beste_[n];
}

std::uint32_t Textbewerter::Kosten(const std::uint8_t* klar) const
{
    if (art_ == Art::Quadgramme)
        return bewerter_.Kosten(klar);
    if (art_ == Art::Zerlegt)
        return Zerlegen(klar);
    const std::uint8_t* q = bewerter_.Modell().Quad();
    std::uint32_t kontext = StartKontext;
    std::uint32_t summe = 0;
    std::size_t i = 0;
    for (std::size_t r = 0; r < laufEnde_.size(); ++r) {
        std::uint32_t wort = 0;
        std::uint64_t schluessel = Wortmodell::Leer;
        for (const std::size_t ende = laufEnde_[r]; i < ende; ++i) {
            wort += q[kontext * Symbole + klar[i]];
            kontext = (kontext % (Symbole * Symbole)) * Symbole + klar[i];
            schluessel = Wortmodell::Weiter(schluessel, klar[i]);
        }
        if (r + 1 < laufEnde_.size()) {
            wort += q[kontext * Symbole + Grenze];
            kontext = (kontext % (Symbole * Symbole)) * Symbole + Grenze;
            summe += woerter_->Geschlossen(schluessel, wort);
        } else {
            summe += woerter_->Offen(schluessel, wort);
        }
    }
    return summe;
}

Bereich Textbewerter::Bereich_() const
{
    switch (art_) {
    case Art::Woerter:
        return woerter_->BereichFuer(Laenge());
    case Art::Zerlegt:
        return woerter_->ZerlegtFuer(Laenge());
    case Art::Quadgramme:
        break;
    }
    return bewerter_.Modell().BereichFuer(Laenge());
}

} // namespace Analyse::Intern
