#include "Gruppenmodell.h"

#include "Tabelle.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <utility>

// The models as built into the program (generated from data/analyse/*-gruppen.tab).
namespace Sprachdaten {
extern const unsigned char DeutschGruppen[];
extern const std::size_t DeutschGruppenSize;
extern const unsigned char EnglischGruppen[];
extern const std::size_t EnglischGruppenSize;
} // namespace Sprachdaten

namespace Analyse::Intern {

namespace {

[[noreturn]] void Kaputt()
{
    throw std::logic_error("Gruppenmodell nicht lesbar");
}

float AusKosten(std::uint8_t kosten)
{
    return static_cast<float>(std::exp2(-kosten / 8.0));
}

using Folgerliste = std::vector<std::pair<std::uint8_t, float>>;

// The kept followers of a context (their stored probabilities) and the shorter
// context's distribution give the context's own: the followers as stored, the
// other symbols the shorter context's shares times the factor given back. Costs
// are rounded to 1/8 bit, so the followers may claim nearly all or more than all;
// they are then scaled down to leave the others a little.
float Verteilen(const float* kuerzer, Folgerliste& folger)
{
    double gesehen = 0, kurz = 0;
    for (const auto& [s, p] : folger) {
        gesehen += p;
        kurz += kuerzer[s];
    }
    const double uebrig = 1 - kurz;  // what the shorter context gives the other symbols
    if (uebrig < 1e-6) {
        // (Nearly) every symbol kept: the others keep the shorter context's shares,
        // and the followers share the rest.
        for (auto& f : folger)
            f.second = static_cast<float>(f.second * (1 - std::max(0.0, uebrig)) / gesehen);
        return 1;
    }
    const double mindestens = 1e-3 * uebrig;
    double frei = 1 - gesehen;
    if (frei < mindestens) {
        for (auto& f : folger)
            f.second = static_cast<float>(f.second * (1 - mindestens) / gesehen);
        frei = mindestens;
    }
    return static_cast<float>(frei / uebrig);
}

constexpr std::uint32_t Hoch27(int k)
{
    std::uint32_t h = 1;
    while (k-- > 0)
        h *= Symbole;
    return h;
}
constexpr std::uint32_t Stellenwert[] = {Hoch27(0), Hoch27(1), Hoch27(2), Hoch27(3), Hoch27(4), Hoch27(5)};

} // namespace

static_assert(std::size(Stellenwert) == Gruppenmodell::Kontextlaenge);

Gruppenmodell::Gruppenmodell(const unsigned char* gepackt, std::size_t groesse)
{
    const auto daten = Entpacken<std::vector<unsigned char>>(gepackt, groesse, "Gruppenmodell", 4 * groesse);
    Leser leser(daten, "Gruppenmodell");
    const unsigned char* kopf = leser.Bytes(4);
    if (kopf[0] != 'V' || kopf[1] != 'X' || kopf[2] != 'G' || kopf[3] != 'R' || leser.U32() != 1 ||
        leser.U32() != static_cast<std::uint32_t>(Ordnung))
        Kaputt();

    dicht_[0].resize(Symbole);
    const unsigned char* einzeln = leser.Bytes(Symbole);
    double summe = 0;
    for (int s = 0; s < Symbole; ++s)
        summe += dicht_[0][static_cast<std::size_t>(s)] = AusKosten(einzeln[s]);
    for (float& p : dicht_[0])
        p = static_cast<float>(p / summe);

    // The groups kept of the length before, in the file's order (ascending).
    std::vector<std::uint32_t> vorige(Symbole);
    for (std::uint32_t s = 0; s < Symbole; ++s)
        vorige[s] = s;
    Folgerliste folger;
    std::vector<float> kurz(Symbole);
    for (int laenge = 1; laenge <= Kontextlaenge; ++laenge) {
        // The groups of laenge + 1 symbols: how many follow each group of laenge,
        // their last symbols, their costs.
        const std::uint32_t anzahl = leser.U32();
        const unsigned char* wieviele = leser.Bytes(vorige.size());
        const unsigned char* symbole = leser.Bytes(anzahl);
        const unsigned char* kosten = leser.Bytes(anzahl);
        const bool dicht = laenge <= Dicht;
        if (dicht)
            dicht_[laenge].resize(static_cast<std::size_t>(Hoch27(laenge)) * Symbole);
        else
            tafel_[laenge - Dicht - 1].assign(std::size_t{2} << static_cast<int>(std::ceil(std::log2(vorige.size() + 1.0))),
                                              Eintrag{});
        std::vector<std::uint32_t> gruppen;
        gruppen.reserve(anzahl);
        std::uint32_t k = 0;
        std::size_t naechster = 0;  // the next context with followers, for the full tables
        const auto einfuellen = [&](std::uint32_t c, const float* kuerzer) {
            float* aus = &dicht_[laenge][static_cast<std::size_t>(c) * Symbole];
            const float rest = Verteilen(kuerzer, folger);
            for (int s = 0; s < Symbole; ++s)
                aus[s] = rest * kuerzer[s];
            for (const auto& [s, p] : folger)
                aus[s] = p;
        };
        for (std::size_t j = 0; j < vorige.size(); ++j) {
            const std::uint32_t c = vorige[j];
            folger.clear();
            for (int f = 0; f < wieviele[j]; ++f, ++k) {
                if (k >= anzahl || symbole[k] >= Symbole || (f > 0 && symbole[k] <= folger.back().first))
                    Kaputt();
                folger.push_back({symbole[k], AusKosten(kosten[k])});
                if (laenge < Kontextlaenge)  // the longest groups are no context
                    gruppen.push_back(c * Symbole + symbole[k]);
            }
            if (dicht) {
                if (c < naechster || c >= Hoch27(laenge))
                    Kaputt();
                // Contexts without kept followers take the shorter one's shares.
                for (; naechster < c; ++naechster) {
                    const std::uint32_t leerer = static_cast<std::uint32_t>(naechster);
                    const float* kuerzer = &dicht_[laenge - 1][(leerer % Hoch27(laenge - 1)) * Symbole];
                    std::copy(kuerzer, kuerzer + Symbole, &dicht_[laenge][naechster * Symbole]);
                }
                einfuellen(c, &dicht_[laenge - 1][(c % Hoch27(laenge - 1)) * Symbole]);
                naechster = c + 1;
                continue;
            }
            if (folger.empty())
                continue;
            // The shorter context: this one without its oldest symbol.
            std::uint8_t s[Kontextlaenge];
            std::uint32_t rest = c;
            for (int i = laenge; i-- > 0;) {
                s[i] = static_cast<std::uint8_t>(rest % Symbole);
                rest /= Symbole;
            }
            const float* kuerzer = Verteilung(s + 1, laenge - 1, kurz.data());
            Eintrag e;
            e.schluessel = c;
            e.anfang = static_cast<std::uint32_t>(folger_.size());
            e.anzahl = static_cast<std::uint32_t>(folger.size());
            e.rest = Verteilen(kuerzer, folger);
            for (const auto& [sym, p] : folger)
                folger_.push_back({sym, p});
            Einfuegen(tafel_[laenge - Dicht - 1], e);
        }
        if (dicht)
            for (; naechster < Hoch27(laenge); ++naechster) {
                const float* kuerzer = &dicht_[laenge - 1][(naechster % Hoch27(laenge - 1)) * Symbole];
                std::copy(kuerzer, kuerzer + Symbole, &dicht_[laenge][naechster * Symbole]);
            }
        if (k != anzahl)
            Kaputt();
        vorige = std::move(gruppen);
    }
    if (!leser.AmEnde())
        Kaputt();
}

const Gruppenmodell::Eintrag* Gruppenmodell::Finden(const std::vector<Eintrag>& tafel, std::uint32_t schluessel)
{
    const std::size_t maske = tafel.size() - 1;
    for (std::size_t h = (schluessel * 2654435761u) & maske;; h = (h + 1) & maske) {
        const Eintrag& e = tafel[h];
        if (e.schluessel == schluessel)
            return &e;
        if (e.schluessel == Leer)
            return nullptr;
    }
}

void Gruppenmodell::Einfuegen(std::vector<Eintrag>& tafel, const Eintrag& e)
{
    const std::size_t maske = tafel.size() - 1;
    std::size_t h = (e.schluessel * 2654435761u) & maske;
    while (tafel[h].schluessel != Leer) {
        if (tafel[h].schluessel == e.schluessel)
            Kaputt();
        h = (h + 1) & maske;
    }
    tafel[h] = e;
}

int Gruppenmodell::Kette(const std::uint8_t* kontext, int laenge, const Eintrag** kette) const
{
    // A context kept means its shorter ones are kept too (each of its followers
    // was seen at least as often after them), so the first one missing ends it.
    std::uint32_t schluessel = 0;
    for (int j = laenge - Dicht; j < laenge; ++j)
        schluessel = schluessel * Symbole + kontext[j];
    int n = 0;
    for (int l = Dicht + 1; l <= laenge; ++l) {
        schluessel += kontext[laenge - l] * Stellenwert[l - 1];
        const Eintrag* e = Finden(tafel_[l - Dicht - 1], schluessel);
        if (!e)
            break;
        kette[n++] = e;
    }
    return n;
}

void Gruppenmodell::Vormerken(const std::uint8_t* kontext) const
{
#if defined(__GNUC__)
    std::uint32_t schluessel = 0;
    for (int j = Kontextlaenge - Dicht; j < Kontextlaenge; ++j)
        schluessel = schluessel * Symbole + kontext[j];
    __builtin_prefetch(&dicht_[Dicht][static_cast<std::size_t>(schluessel) * Symbole]);
    for (int l = Dicht + 1; l <= Kontextlaenge; ++l) {
        schluessel += kontext[Kontextlaenge - l] * Stellenwert[l - 1];
        const std::vector<Eintrag>& tafel = tafel_[l - Dicht - 1];
        __builtin_prefetch(&tafel[(schluessel * 2654435761u) & (tafel.size() - 1)]);
    }
#else
    (void)kontext;
#endif
}

const float* Gruppenmodell::Verteilung(const std::uint8_t* kontext, int laenge, float* puffer) const
{
    std::uint32_t k = 0;
    const int dicht = std::min(laenge, Dicht);
    for (int j = laenge - dicht; j < laenge; ++j)
        k = k * Symbole + kontext[j];
    const float* basis = &dicht_[dicht][static_cast<std::size_t>(k) * Symbole];
    const Eintrag* kette[Ebenen];
    const int n = laenge > Dicht ? Kette(kontext, laenge, kette) : 0;
    if (n == 0)
        return basis;
    for (int s = 0; s < Symbole; ++s)
        puffer[s] = basis[s];
    for (int j = 0; j < n; ++j) {
        const Eintrag& e = *kette[j];
        for (int s = 0; s < Symbole; ++s)
            puffer[s] *= e.rest;
        for (std::uint32_t f = e.anfang; f < e.anfang + e.anzahl; ++f)
            puffer[folger_[f].symbol] = folger_[f].p;
    }
    return puffer;
}

const float* Gruppenmodell::Verteilung(const std::uint8_t* kontext, float* puffer) const
{
    return Verteilung(kontext, Kontextlaenge, puffer);
}

float Gruppenmodell::Wahrscheinlichkeit(const std::uint8_t* kontext, int symbol) const
{
    const Eintrag* kette[Ebenen];
    const int n = Kette(kontext, Kontextlaenge, kette);
    float faktor = 1;
    for (int j = n; j-- > 0;) {
        const Eintrag& e = *kette[j];
        for (std::uint32_t f = e.anfang; f < e.anfang + e.anzahl; ++f)
            if (folger_[f].symbol == symbol)
                return faktor * folger_[f].p;
        faktor *= e.rest;
    }
    const std::uint32_t k = (static_cast<std::uint32_t>(kontext[Kontextlaenge - 3]) * Symbole +
                             kontext[Kontextlaenge - 2]) * Symbole + kontext[Kontextlaenge - 1];
    return faktor * dicht_[Dicht][static_cast<std::size_t>(k) * Symbole + static_cast<std::size_t>(symbol)];
}

const Gruppenmodell& Gruppenmodell::Von(Sprache sprache)
{
    // Each is unpacked on its first use only; C++ makes that safe from any thread.
    if (sprache == Sprache::Englisch) {
        static const Gruppenmodell englisch(Sprachdaten::EnglischGruppen, Sprachdaten::EnglischGruppenSize);
        return englisch;
    }
    static const Gruppenmodell deutsch(Sprachdaten::DeutschGruppen, Sprachdaten::DeutschGruppenSize);
    return deutsch;
}

} // namespace Analyse::Intern
