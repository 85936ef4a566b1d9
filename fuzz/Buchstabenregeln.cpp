// The letter rules of the ciphers on any text with any key. The first byte
// chooses the cipher, the second how many of the following bytes are the key
// (for Cäsar the shift is read from four of them), the rest is the text.
// A key is refused with Exception or taken; a taken one gives the text up to
// its first Ctrl-Z with every letter replaced by a capital letter and every
// other byte in its place, and decoding that gives the text upper-cased.
#include "Codealgo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

namespace {

using Codealgo::Codierrichtung;

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string UpToCtrlZUpperCased(std::string_view text)
{
    std::string result(text.substr(0, text.find('\x1A')));
    for (char& c : result)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return result;
}

// Every letter of the result a capital, every other byte as in the text.
void CheckShape(const std::string& result, const std::string& upper)
{
    if (result.size() != upper.size())
        std::abort();
    for (std::size_t i = 0; i < upper.size(); ++i) {
        const bool letter = IsLetter(upper[i]);
        if (letter ? !(result[i] >= 'A' && result[i] <= 'Z') : result[i] != upper[i])
            std::abort();
    }
}

// Encodes and decodes through the cipher table, as every caller does.
void RoundTrip(std::string_view text, Codealgo::Verfahren verfahren, const Codealgo::TSchluessel& key)
{
    std::string coded;
    try {
        coded = Codealgo::Umsetzen(verfahren, Codierrichtung::Codieren, text, key);
    } catch (const Exception&) {
        return;  // a key the cipher refuses
    }
    const std::string upper = UpToCtrlZUpperCased(text);
    CheckShape(coded, upper);
    if (Codealgo::Umsetzen(verfahren, Codierrichtung::Decodieren, coded, key) != upper)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const auto verfahren = std::begin(Codealgo::Alle_Verfahren)[data[0] % std::size(Codealgo::Alle_Verfahren)];
    const std::size_t keyLength = std::min<std::size_t>(data[1] % 32, size - 2);
    const std::string keyBytes(reinterpret_cast<const char*>(data + 2), keyLength);
    const std::string_view text(reinterpret_cast<const char*>(data + 2 + keyLength), size - 2 - keyLength);

    Codealgo::TSchluessel key;
    if (Codealgo::Schluessel_ist_Zahl(verfahren))
        std::memcpy(&key.Verschiebung, (keyBytes + std::string(4, '\0')).data(), sizeof key.Verschiebung);
    else
        key.Text = keyBytes;  // a keyword, or a pad's letters
    RoundTrip(text, verfahren, key);
    // Decoding takes any keyword, also one that encoding refuses.
    if (verfahren == Codealgo::Verfahren::Schluesselwort)
        CheckShape(Codealgo::Umsetzen(verfahren, Codierrichtung::Decodieren, text, key), UpToCtrlZUpperCased(text));
    return 0;
}
