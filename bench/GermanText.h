// Text for the benchmarks: German words with umlauts in lines of 60 to 80
// characters, and the median of timings.
#pragma once

#include <QString>
#include <vector>

// Writes realistic text of exactly size bytes in Windows-1252: lines of 60
// to 80 characters, CR LF. Line by line, so that making the file leaves no
// mark on the peak memory.
bool WriteGermanText(const QString& name, qsizetype size);

double Median(std::vector<double> values);
