// The number conversion on any text: a number or EConvertError, nothing else,
// and a number read back from its decimal form is the same number.
#include "SysUtils.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::int32_t value = 0;
    try {
        value = StrToInt(text);
    } catch (const EConvertError&) {
        return 0;
    }
    if (StrToInt(std::to_string(value)) != value)
        std::abort();
    return 0;
}
