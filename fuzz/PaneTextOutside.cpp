// Any UTF-16 text (unpaired surrogates too) entering a pane from outside comes
// out as pane text that a file can hold unchanged: no CR, no 0, nothing that
// Windows-1252 lacks. And a long line is cut into pieces that are never empty
// and never longer than the limit; the first two bytes give the limit.
#include "Cp1252.h"
#include "PaneText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const qsizetype limit = qsizetype(data[0] | (data[1] << 8)) % 512 + 1;
    QString text((qsizetype(size) - 2) / 2, Qt::Uninitialized);
    std::memcpy(text.data(), data + 2, std::size_t(text.size()) * 2);

    const QString pane = PaneText::FromOutside(text);
    for (QChar c : pane)
        if (c == u'\r' || c == u'\0' || (c != u'\n' && Cp1252::ByteOf(c) < 0))
            std::abort();
    if (PaneText::Decode(PaneText::Encode(pane)) != pane)
        std::abort();

    for (QStringView rest(text); rest.size() > limit;) {
        const qsizetype end = PaneText::PieceEnd(rest, limit);
        if (end <= 0 || end > limit)
            std::abort();
        rest = rest.mid(end);
    }
    return 0;
}
