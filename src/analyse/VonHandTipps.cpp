// The hints of "Von Hand": one step at a time towards the key that Brechen found,
// never a guess. A page whose cipher Brechen did not find, or did not break,
// says so instead.
#include "VonHandIntern.h"

#include "Sprachmodell.h"

#include <algorithm>
#include <numeric>

namespace Analyse::VonHand {

namespace {

using Analyse::Intern::Grenze;
using Analyse::Intern::Symbole;

// How many letters the keyword's pairs are weighed on.
constexpr std::size_t Wiegebuchstaben = 3000;

// Takes 0 to 25. The column hints use it too, so column 0 is called A and column 2 is called C.
std::string Buchstabe(int wert)
{
    return std::string(1, static_cast<char>('A' + wert));
}

std::string Anfuehrung(const std::string& s)
{
    return "„" + s + "“";
}

// The start of the text as the language tables see it: letters and word ends.
std::vector<std::uint8_t> Symbolfolge(std::string_view text)
{
    std::vector<std::uint8_t> folge;
    std::size_t buchstaben = 0;
    bool grenze = false;
    for (const char c : text) {
        // Only letters count towards the limit; the word ends put between them come on top.
        if (buchstaben >= Wiegebuchstaben)
            break;
        switch (Intern::Zeichenart(c)) {
        case Intern::Art::Buchstabe:
            // A word end is written only once the next letter arrives. So a run of gaps gives one
            // Grenze, and gaps before the first or after the last letter give none: " AB, C."
            // becomes A, B, Grenze, C.
            if (grenze && !folge.empty())
                folge.push_back(Grenze);
            grenze = false;
            folge.push_back(static_cast<std::uint8_t>(Codealgo::Buchstabenwert(c)));
            ++buchstaben;
            break;
        case Intern::Art::Grenze:
            grenze = true;
            break;
        // The pending word end stays as it is, so letters on both sides of a skipped character
        // remain in one word.
        case Intern::Art::Ueberspringen:
            break;
        }
    }
    return folge;
}

// The cost (1/8 bit) of the plain text that a map gives, under a language.
std::uint64_t Kosten(const std::vector<std::uint8_t>& folge, const Zuordnung& klar, const std::uint8_t* quad)
{
    // The text is scored as if word ends came before it, so the first letters are weighed as the
    // start of a word.
    std::uint32_t a = Grenze, b = Grenze, c = Grenze;
    std::uint64_t summe = 0;
    for (const std::uint8_t s : folge) {
        // Grenze is no letter and has no entry in klar, so it passes through unmapped.
        const std::uint32_t d = s == Grenze ? Grenze : static_cast<std::uint32_t>(klar[s]);
        summe += quad[((a * Symbole + b) * Symbole + c) * Symbole + d];
        a = b;
        b = c;
        c = d;
    }
    return summe;
}

// The coded letters of the text, the surest of its plain letter first: the one
// whose plain text reads worst when its plain letter is swapped with any other.
std::vector<int> Nach_Sicherheit(const Zuordnung& klar, const Arbeitstext& text, Sprache sprache)
{
    const std::vector<std::uint8_t> folge = Symbolfolge(text.Anfang);
    const std::uint8_t* quad = Analyse::Intern::Sprachmodell::Von(sprache).Quad();
    const std::uint64_t jetzt = Kosten(folge, klar, quad);
    std::array<std::uint64_t, 26> vorsprung;
    // The largest value stands for "no swap tried yet", so the first swap of each letter always
    // replaces it.
    vorsprung.fill(UINT64_MAX);
    for (int a = 0; a < 26; ++a)
        for (int b = a + 1; b < 26; ++b) {
            // Each of the 325 pairs is swapped in a fresh copy and the whole sample is weighed
            // again. The smallest rise in cost is kept for both letters, as one equally good swap
            // is enough to make a letter doubtful.
            Zuordnung z = klar;
            std::swap(z[a], z[b]);
            const std::uint64_t k = Kosten(folge, z, quad);
            // The costs are unsigned: a swap that reads better than the key must count as a lead
            // of 0, not wrap round to a huge one.
            const std::uint64_t v = k > jetzt ? k - jetzt : 0;
            vorsprung[a] = std::min(vorsprung[a], v);
            vorsprung[b] = std::min(vorsprung[b], v);
        }
    std::array<std::size_t, 26> anzahl{};
    for (const std::uint8_t b : text.Alle)
        ++anzahl[b];
    std::vector<int> folge_der_buchstaben;
    // Coded letters that do not occur in the text are left out, so no hint is ever spent on them.
    for (int c = 0; c < 26; ++c)
        if (anzahl[c] > 0)
            folge_der_buchstaben.push_back(c);
    // Equal leads go by frequency, then by the alphabet, since the sort is stable. With leads 40,
    // 40, 12 and counts 5, 9, 30 for A, B, C the order is B, A, C.
    std::stable_sort(folge_der_buchstaben.begin(), folge_der_buchstaben.end(), [&](int a, int b) {
        if (vorsprung[a] != vorsprung[b])
            return vorsprung[a] > vorsprung[b];
        return anzahl[a] > anzahl[b];
    });
    return folge_der_buchstaben;
}

Tipp Satz(std::string satz)
{
    return {Tipp::Art::Satz, std::move(satz), 0, 0};
}

// The sentence for a page on which Brechen has nothing to say; none where it has.
std::optional<Tipp> Nicht_hier(const Befund& b, Chiffre seite)
{
    const std::string gefunden = Name(b.Verfahren), hier = Name(seite);
    if (b.Verfahren == Chiffre::Unbekannt)
        return Satz("„Brechen“ erkennt in diesem Text kein Verfahren und hat deshalb keinen Tipp.");
    if (b.Verfahren == Chiffre::OneTimePad)
        return Satz("„Brechen“ hält den Text für ein One Time Pad: Das lässt sich ohne den Block nicht brechen, "
                    "auch nicht von Hand.");
    if (!b.Gebrochen)
        return Satz("„Brechen“ hält den Text für " + gefunden +
                    ", findet aber keinen sicheren Schlüssel: Hier hilft nur Ausprobieren.");
    // The Caesar page is left out here: if Caesar is also the procedure found, it goes on to its
    // normal hint with the shift.
    if (b.NichtCodiert && seite != Chiffre::Caesar)
        return Satz("„Brechen“ hält den Text für nicht codiert: Er liest sich so, wie er ist.");
    if (b.Verfahren != seite)
        return Satz("„Brechen“ hält den Text für " + gefunden + ", nicht für " + hier + ": Die Seite " +
                    Anfuehrung(gefunden) + " hilft weiter.");
    return std::nullopt;
}

Tipp Stimmt(const std::string& was)
{
    return {Tipp::Art::Stimmt, was + " stimmt: „Übernehmen“ decodiert den Text damit.", 0, 0};
}

} // namespace

Befund Befund_von(const Ergebnis& e, const Arbeitstext& text)
{
    Befund b;
    b.Verfahren = e.Verfahren;
    b.Gebrochen = e.Gebrochen;
    b.NichtCodiert = e.NichtCodiert;
    b.Schluessel = e.Schluessel;
    // Klar, Sicherheit and Anordnung keep their defaults here. The hint functions do not reach
    // them, because Nicht_hier answers first for an unbroken text.
    if (!e.Gebrochen)
        return b;
    if (e.Verfahren == Chiffre::Schluesselwort) {
        b.Klar = Zuordnung_aus_Schluesselwort(e.Schluessel);
        b.Sicherheit = Nach_Sicherheit(b.Klar, text, e.Sprache_);
    } else if (e.Verfahren == Chiffre::Vertauschung) {
        b.Anordnung = Anordnung_aus_Schluessel(e.Schluessel);
    }
    return b;
}

Tipp Caesar_Tipp(const Befund& b, int verschiebung)
{
    if (auto satz = Nicht_hier(b, Chiffre::Caesar))
        return *satz;
    // The key must begin with a decimal number; std::stoi throws on anything else.
    const int richtig = std::stoi(b.Schluessel);
    if (verschiebung == richtig)
        return Stimmt("Die Verschiebung " + b.Schluessel);
    return {Tipp::Art::Verschiebung, "Die Verschiebung ist " + b.Schluessel + ".", richtig, 0};
}

Tipp Schluesselwort_Tipp(const Befund& b, const Zuordnung& zuordnung)
{
    if (auto satz = Nicht_hier(b, Chiffre::Schluesselwort))
        return *satz;
    // The first wrong or open letter in order of sureness gives the hint, so repeated calls work
    // down from the surest letter as the user fills in the map.
    for (const int c : b.Sicherheit) {
        const int richtig = b.Klar[static_cast<std::size_t>(c)];
        const int jetzt = zuordnung[static_cast<std::size_t>(c)];
        if (jetzt == richtig)
            continue;
        std::string satz = "Im Text steht " + Buchstabe(c) + " für " + Buchstabe(richtig);
        // A negative entry means that the letter has no plain letter yet, so there is nothing to
        // contradict.
        if (jetzt >= 0)
            satz += ", nicht für " + Buchstabe(jetzt);
        return {Tipp::Art::Zuordnung, satz + ".", c, richtig};
    }
    return Stimmt("Jeder Buchstabe");
}

Tipp Vigenere_Tipp(const Befund& b, const std::string& schluessel, int spalte)
{
    if (auto satz = Nicht_hier(b, Chiffre::Vigenere))
        return *satz;
    const std::size_t p = b.Schluessel.size(), l = schluessel.size();
    if (p > static_cast<std::size_t>(HoechsteSchluessellaenge))
        return Satz("„Brechen“ findet einen Schlüssel aus " + std::to_string(p) + " Buchstaben; diese Seite reicht nur bis " +
                    std::to_string(HoechsteSchluessellaenge) + ": „Brechen“ im Menü „Analyse“ zeigt ihn.");
    // A multiple of the key length is accepted, since the key then simply repeats: for a key of 3,
    // length 6 passes and length 4 gets the hint. Testing for 0 first matters, as 0 is a multiple
    // of everything and the clamp below needs at least one column.
    if (l == 0 || l % p != 0)
        return {Tipp::Art::Schluessellaenge, "Die Schlüssellänge ist " + std::to_string(p) + ".", static_cast<int>(p), 0};
    // The chosen column first, then the first one still wrong.
    std::vector<std::size_t> spalten{static_cast<std::size_t>(std::clamp(spalte, 0, static_cast<int>(l) - 1))};
    for (std::size_t j = 0; j < l; ++j)
        spalten.push_back(j);
    for (const std::size_t j : spalten) {
        // With the key KEY and six columns, column index 4 takes letter 4 % 3 = 1, an E. The
        // sentence then says column 5, while the hint carries the index 4 and the letter value 4.
        const char richtig = b.Schluessel[j % p];
        if (schluessel[j] != richtig)
            return {Tipp::Art::Spaltenbuchstabe,
                    "In Spalte " + std::to_string(j + 1) + " ist der Schlüsselbuchstabe " + richtig + ".",
                    static_cast<int>(j), richtig - 'A'};
    }
    return Stimmt("Der Schlüssel " + schluessel);
}

Tipp Vertauschung_Tipp(const Befund& b, const std::vector<int>& anordnung)
{
    if (auto satz = Nicht_hier(b, Chiffre::Vertauschung))
        return *satz;
    const std::vector<int>& richtig = b.Anordnung;
    if (anordnung.size() != richtig.size())
        return {Tipp::Art::Spaltenzahl, "Der Text steht in " + std::to_string(richtig.size()) + " Spalten.",
                static_cast<int>(richtig.size()), 0};
    // Turns the order round: platz[c] is the place where column c stands now. This needs anordnung
    // to hold each number from 0 to size - 1 once.
    std::vector<std::size_t> platz(anordnung.size());
    for (std::size_t g = 0; g < anordnung.size(); ++g)
        platz[static_cast<std::size_t>(anordnung[g])] = g;
    // Pair by pair from the left: the columns already joined stay joined.
    for (std::size_t g = 0; g + 1 < richtig.size(); ++g) {
        const int links = richtig[g], rechts = richtig[g + 1];
        if (platz[static_cast<std::size_t>(rechts)] != platz[static_cast<std::size_t>(links)] + 1)
            return {Tipp::Art::Nachbarn,
                    "Spalte " + Buchstabe(rechts) + " gehört rechts neben Spalte " + Buchstabe(links) + ".", links,
                    rechts};
    }
    // When every pair is joined, the columns form one chain that fills all places, so the whole
    // order is right.
    return Stimmt("Die Reihenfolge der Spalten");
}

} // namespace Analyse::VonHand
