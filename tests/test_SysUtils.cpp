/*
 * Holds StrToInt to two tables: texts it accepts with their values, and texts it refuses, for
 * which the thrown EConvertError must quote the input unchanged.
 */
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

TEST(StrToInt, AcceptsDecimalAndHexadecimal)
{
    // Hexadecimal covers 32 bits read as signed, so $80000000 is INT32_MIN and $FFFFFFFF is -1.
    // Leading zeros do not count toward the limit in either notation.
    const std::vector<std::pair<std::string, std::int32_t>> cases = {
        {"0", 0},
        {"42", 42},
        {" 12", 12},
        {"   007", 7},
        {"+3", 3},
        {"-3", -3},
        {"-0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"$1A", 26},
        {"0x1a", 26},
        {"0X1A", 26},
        {"x1A", 26},
        {"X1a", 26},
        {" $ff", 255},
        {"$7FFFFFFF", 2147483647},
        {"$80000000", INT32_MIN},
        {"$FFFFFFFF", -1},
        {"$000000001", 1},
        {"$abcdef", 0xABCDEF},
        {"-000000000002147483648", INT32_MIN},
        {"+0002147483647", 2147483647},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(StrToInt(text), expected) << "'" << text << "'";
}

TEST(StrToInt, RejectsEverythingElseWithTheText)
{
    // A sign goes with decimal digits only, and only leading spaces are skipped. The explicit
    // length 2 keeps the null byte, which a plain literal would drop.
    const std::vector<std::string> cases = {
        "2147483648", "-2147483649", "99999999999", "", " ", "3 ", "1e3", "0x", "-$1", "+0x1",
        "$", "x", "\t5", "$100000000", "$1G", "+", "-", "--1", "1-", "12a", "0x 1", "\xC3\xBC",
        "+-1", "-+1", "++1", "$-1", "$+1", "x-1", "0x0x1", "$$1", "1 2", std::string("7\0", 2), "-2147483648 ",
    };
    for (const auto& text : cases) {
        try {
            StrToInt(text);
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message, "'" + text + "' is not a valid integer value");
        }
    }
}
