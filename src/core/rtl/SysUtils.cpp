#include "SysUtils.h"

#include <charconv>

namespace {

// Parses the whole of [first, last) as a number of T in base; false for anything
// else, an empty range and a value outside T included. std::from_chars takes no
// blanks, no "+" and no prefix, and a "-" only for a signed T.
template <typename T>
bool ParseWhole(const char* first, const char* last, T& value, int base)
{
    const auto [end, error] = std::from_chars(first, last, value, base);
    return error == std::errc() && end == last;
}

} // namespace

std::int32_t StrToInt(const std::string& text)
{
    const auto invalid = [&text]() -> EConvertError {
        return EConvertError("'" + text + "' is not a valid integer value");
    };

    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end && *p == ' ')
        ++p;
    if (p == end)
        throw invalid();

    // Hexadecimal: "$", "x", "X", "0x" or "0X", up to FFFFFFFF, no sign.
    const bool zeroX = *p == '0' && end - p > 1 && (p[1] == 'x' || p[1] == 'X');
    if (zeroX || *p == '$' || *p == 'x' || *p == 'X') {
        std::uint32_t value;
        if (!ParseWhole(p + (zeroX ? 2 : 1), end, value, 16))
            throw invalid();
        return static_cast<std::int32_t>(value);
    }

    // Decimal with an optional sign, within -2147483648 .. 2147483647.
    if (*p == '+') {
        ++p;
        if (p != end && *p == '-')
            throw invalid();
    }
    std::int32_t value;
    if (!ParseWhole(p, end, value, 10))
        throw invalid();
    return value;
}
