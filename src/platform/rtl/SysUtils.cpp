/*
 * Parses text strictly into a 32-bit integer: leading spaces are skipped, the first characters
 * choose the hexadecimal or the decimal path, and both refuse any character that is no digit,
 * trailing blanks included. Each failure throws the same EConvertError, which quotes the whole
 * text.
 */
#include "SysUtils.h"

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::int32_t StrToInt(const std::string& text)
{
    const auto invalid = [&text]() -> EConvertError {
        return EConvertError("'" + text + "' is not a valid integer value");
    };

    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n && text[i] == ' ')
        ++i;
    if (i == n)
        throw invalid();

    // Hexadecimal: "$", "x", "X", "0x" or "0X", up to FFFFFFFF, no sign.
    const bool zeroX = text[i] == '0' && i + 1 < n && (text[i + 1] == 'x' || text[i + 1] == 'X');
    if (zeroX || text[i] == '$' || text[i] == 'x' || text[i] == 'X') {
        i += zeroX ? 2 : 1;
        if (i == n)
            throw invalid();
        std::uint64_t value = 0;
        for (; i < n; ++i) {
            const int d = HexDigit(text[i]);
            if (d < 0)
                throw invalid();
            // The check after each digit keeps value within 32 bits before the next step, so the
            // 64-bit sum cannot wrap, however long the text is.
            value = value * 16 + static_cast<unsigned>(d);
            if (value > 0xFFFFFFFFu)
                throw invalid();
        }
        // Values above 7FFFFFFF come out negative: "$FFFFFFFF" gives -1.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }

    // Decimal with an optional sign, within -2147483648 .. 2147483647.
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    if (i == n)
        throw invalid();
    // Digits are gathered without their sign, so the limit is one higher for negatives:
    // "-2147483648" passes, "2147483648" throws.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (; i < n; ++i) {
        if (text[i] < '0' || text[i] > '9')
            throw invalid();
        value = value * 10 + (text[i] - '0');
        if (value > limit)
            throw invalid();
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}
