// Held-out prose for the analysis tests (the language tables were not built from
// it), with a letter rule of the tests' own to check the program's against.
#pragma once

#include "Analyse.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>

inline bool IstBuchstabe(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The piece of exactly n letters of a language's held-out sample that starts at
// the first word at or after byte von.
inline std::string Prosa(Analyse::Sprache sprache, std::size_t von, std::size_t n)
{
    const std::string datei = std::string(VEXARO_DATA_DIR) +
                              (sprache == Analyse::Sprache::Deutsch ? "/test-deutsch.txt" : "/test-englisch.txt");
    std::ifstream f(datei, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    std::size_t i = von;
    while (i < text.size() && !(IstBuchstabe(text[i]) && (i == 0 || !IstBuchstabe(text[i - 1]))))
        ++i;
    std::size_t j = i, zahl = 0;
    while (j < text.size() && zahl < n)
        zahl += IstBuchstabe(text[j++]);
    EXPECT_EQ(zahl, n) << datei;
    return text.substr(i, j - i);
}
