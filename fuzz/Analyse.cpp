// Breaking any coded bytes: no crash, no hang, and an answer that keeps its
// promises: a broken text's plain text is exactly what decoding the text with
// the key found gives, and the key is in the form that cipher's prompt takes.
#include "Analyse.h"
#include "Codealgo.h"
#include "SysUtils.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using Codealgo::Codierrichtung;

// What decoding the text with the key found gives, the key read as the
// cipher's prompt reads it.
std::string Decoded(const std::string& text, const Analyse::Ergebnis& e)
{
    const auto verfahren = Analyse::Codealgo_Verfahren(e.Verfahren);
    if (!verfahren)
        std::abort();  // a broken text always names its cipher
    return Codealgo::Umsetzen(*verfahren, Codierrichtung::Decodieren, text,
                              Codealgo::Schluessel_Lesen(*verfahren, e.Schluessel));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1024)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Analyse::Ergebnis e = Analyse::Brechen(text);
    if (e.Gebrochen && Decoded(text, e) != e.Klartext)
        std::abort();
    if (e.Gebrochen && e.Grund_ != Analyse::Grund::Keiner)
        std::abort();
    return 0;
}
