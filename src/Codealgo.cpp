#include "Codealgo.h"

#include "TextFile.h"

#include <algorithm>

namespace Codealgo {

namespace {

const char* const KlarDatei = "Klar.tmp";
const char* const CodeDatei = "Code.tmp";

// What each of the 256 byte values becomes; only letters ever change.
using TErsetzung = std::array<char, 256>;

bool IstBuchstabe(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char Gross(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// Starts a table that leaves every byte as it is; the ciphers then fill in the letters.
TErsetzung Unveraendert()
{
    TErsetzung t;
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = static_cast<char>(i);
    return t;
}

// Calls f(letter) for each of the 52 letters and enters its result.
template <typename F>
TErsetzung ErsetzungFuerBuchstaben(F f)
{
    TErsetzung t = Unveraendert();
    for (std::size_t i = 0; i < t.size(); ++i)
        if (IstBuchstabe(static_cast<char>(i)))
            t[i] = f(Gross(static_cast<char>(i)));
    return t;
}

// Reads the source to its end (or its first Ctrl-Z) and writes every byte
// through the table into the target. "Klar.tmp" is closed first either way.
void Umsetzen(bool codieren, const TErsetzung& ersetzung)
{
    TextSource quelle;
    TextTarget ziel;
    if (codieren) {
        quelle.Open(KlarDatei);
        ziel.Create(CodeDatei);
    } else {
        ziel.Create(KlarDatei);
        quelle.Open(CodeDatei);
    }

    while (!quelle.Eof())
        ziel.Write(ersetzung[static_cast<unsigned char>(quelle.Read())]);

    if (codieren) {
        quelle.Close();
        ziel.Close();
    } else {
        ziel.Close();
        quelle.Close();
    }
}

// The shift reduced into 0..25, so that no sum below overflows.
int Rest26(std::int32_t verschiebung)
{
    const int r = verschiebung % 26; // -25..25, also for INT32_MIN
    return r < 0 ? r + 26 : r;
}

TErsetzung CaesarErsetzung(int vorwaerts)
{
    return ErsetzungFuerBuchstaben(
        [vorwaerts](char c) { return static_cast<char>('A' + (c - 'A' + vorwaerts) % 26); });
}

bool NurBuchstabenUndLeerzeichen(const std::string& s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || IstBuchstabe(c); });
}

} // namespace

void Codieren_Caesar(std::int32_t Verschiebung)
{
    Umsetzen(true, CaesarErsetzung(Rest26(Verschiebung)));
}

void Decodieren_Caesar(std::int32_t Verschiebung)
{
    Umsetzen(false, CaesarErsetzung((26 - Rest26(Verschiebung)) % 26));
}

void Alphabet_Erzeugen(const std::string& Schluesselwort, TAlphabet& Alphabet)
{
    std::string text = Schluesselwort;
    for (char& c : text)
        c = Gross(c);
    text += "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

    Alphabet.fill(' ');
    std::size_t frei = 0;
    for (char c : text) {
        if (frei == Alphabet.size())
            break;
        if (c == ' ' || std::find(Alphabet.begin(), Alphabet.begin() + frei, c) != Alphabet.begin() + frei)
            continue;
        Alphabet[frei++] = c;
    }
}

void Codieren_Schluessel(const std::string& Schluesselwort)
{
    // A digit, "ü" or "-" in the keyword would take an entry of the alphabet and
    // push a letter out of it; that letter could never be decoded again.
    if (!NurBuchstabenUndLeerzeichen(Schluesselwort))
        throw Exception("Das Schlüsselwort darf nur Buchstaben von A bis Z und Leerzeichen enthalten");

    TAlphabet alphabet;
    Alphabet_Erzeugen(Schluesselwort, alphabet);
    Umsetzen(true, ErsetzungFuerBuchstaben([&alphabet](char c) { return alphabet[c - 'A']; }));
}

void Decodieren_Schluessel(const std::string& Schluesselwort)
{
    TAlphabet alphabet;
    Alphabet_Erzeugen(Schluesselwort, alphabet);
    Umsetzen(false, ErsetzungFuerBuchstaben([&alphabet](char c) {
        // Entries are pairwise different, so at most one matches. A letter that
        // the keyword pushed out of the alphabet stays as it is (upper-cased).
        const auto it = std::find(alphabet.begin(), alphabet.end(), c);
        return it != alphabet.end() ? static_cast<char>('A' + (it - alphabet.begin())) : c;
    }));
}

} // namespace Codealgo
