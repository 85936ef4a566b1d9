// Bytes of a file into pane text and back. The first byte says where to cut the
// rest into pieces for the decoder: the pieces give the same text as the whole,
// the decoder counts its length and file size right, and encoding the text and
// decoding it again changes nothing.
#include "PaneText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t pieceSize = std::size_t(data[0] % 16) + 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    const QString whole = PaneText::Decode(bytes);
    PaneText::TDecoder decoder;
    QString pieces, chunk;
    for (std::size_t at = 0; at < bytes.size(); at += pieceSize) {
        const bool goesOn = decoder.Decode(bytes.substr(at, pieceSize), chunk);
        pieces += chunk;
        if (!goesOn)
            break;
    }
    if (pieces != whole || decoder.Length() != whole.size() || decoder.FileSize() != PaneText::FileSize(whole))
        std::abort();

    const std::string encoded = PaneText::Encode(whole);
    if (encoded.size() != PaneText::FileSize(whole) || PaneText::Decode(encoded) != whole)
        std::abort();
    return 0;
}
