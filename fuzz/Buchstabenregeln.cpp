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
#include <string>
#include <string_view>

namespace {

using Codealgo::Richtung;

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

template <class Rule>
void RoundTrip(std::string_view text, Rule rule)
{
    std::string coded;
    try {
        coded = rule(text, Richtung::Codieren);
    } catch (const Exception&) {
        return;  // a key the cipher refuses
    }
    const std::string upper = UpToCtrlZUpperCased(text);
    CheckShape(coded, upper);
    if (rule(coded, Richtung::Decodieren) != upper)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int cipher = data[0] % 5;
    const std::size_t keyLength = std::min<std::size_t>(data[1] % 32, size - 2);
    const std::string key(reinterpret_cast<const char*>(data + 2), keyLength);
    const std::string_view text(reinterpret_cast<const char*>(data + 2 + keyLength), size - 2 - keyLength);

    switch (cipher) {
    case 0: {
        std::int32_t shift = 0;
        std::memcpy(&shift, (key + std::string(4, '\0')).data(), sizeof shift);
        RoundTrip(text, [shift](std::string_view t, Richtung r) { return Codealgo::Caesar_Umsetzen(t, r, shift); });
        break;
    }
    case 1:
        RoundTrip(text, [&key](std::string_view t, Richtung r) { return Codealgo::Schluessel_Umsetzen(t, r, key); });
        // Decoding takes any keyword, also one that encoding refuses.
        CheckShape(Codealgo::Schluessel_Umsetzen(text, Richtung::Decodieren, key), UpToCtrlZUpperCased(text));
        break;
    case 2:
        RoundTrip(text, [&key](std::string_view t, Richtung r) { return Codealgo::Vigenere_Umsetzen(t, r, key); });
        break;
    case 3:
        RoundTrip(text, [&key](std::string_view t, Richtung r) { return Codealgo::Vertauschung_Umsetzen(t, r, key); });
        break;
    default:
        RoundTrip(text, [&key](std::string_view t, Richtung r) { return Codealgo::OneTimePad_Umsetzen(t, r, key); });
        break;
    }
    return 0;
}
