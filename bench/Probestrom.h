// The held-out passages of a sample file (data/analyse/test-*.txt, passages
// parted by a line "%"), one after the other as one stream, from which the
// benchmarks take pieces of exactly n letters in turn.
#pragma once

#include "Codealgo.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

struct Probestrom {
    std::string strom;
    std::size_t pos = 0;

    explicit Probestrom(const std::string& datei)
    {
        std::ifstream f(datei, std::ios::binary);
        const std::string roh{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
        if (roh.empty()) {
            std::fprintf(stderr, "%s is missing\n", datei.c_str());
            std::exit(1);
        }
        const std::string trenner = "\r\n%\r\n";
        for (std::size_t a = 0; a < roh.size();) {
            std::size_t e = roh.find(trenner, a);
            if (e == std::string::npos)
                e = roh.size();
            strom += roh.substr(a, e - a) + "\r\n";
            a = e + trenner.size();
        }
    }

    // The next piece of exactly n letters, from the start of a word; wraps around.
    std::string Stueck(std::size_t n)
    {
        using Codealgo::IstBuchstabe;
        for (int runde = 0; runde < 2; ++runde) {
            std::size_t i = pos;
            while (i < strom.size() && !(IstBuchstabe(strom[i]) && (i == 0 || !IstBuchstabe(strom[i - 1]))))
                ++i;
            std::size_t j = i, zahl = 0;
            while (j < strom.size() && zahl < n)
                zahl += IstBuchstabe(strom[j++]);
            if (zahl == n) {
                pos = j;
                return strom.substr(i, j - i);
            }
            pos = 0;
        }
        std::fprintf(stderr, "the sample is too small for %zu letters\n", n);
        std::exit(1);
    }
};
