/*
 * Fills a file with German text that is the same on each run, and picks the middle of a list of
 * timings. Words come from a fixed table through a small generator with a fixed seed, gather into
 * a line up to a drawn width, and go out encoded, line by line. The last line is cut so that the
 * file ends at the byte asked for.
 */
#include "GermanText.h"

#include "Cp1252.h"

#include <QFile>
#include <algorithm>

namespace {
const char* const Words[] = {
    "Grüße",  "aus",      "dem",      "schönen", "Städtchen", "über",    "Straßen", "Brücken",  "und",
    "Plätze", "Mädchen",  "Jungen",   "öffnen",  "Türen",     "während", "Ärger",   "Übung",    "Öl",
    "der",    "die",      "das",      "Schlüssel", "Buchstabe", "Geheimschrift", "verschlüsselt",
    "Cäsar",  "schreibt", "einen",    "Brief",   "an",        "Kleopatra", "fünf",  "Äpfel",    "müssen",
    "heute",  "noch",     "gekauft",  "werden,", "sagte",     "er.",     "Warum?",  "Weil",     "es",
    "regnet!", "1234",    "Maß",      "Fuß",     "Größe",     "Höhe",    "Länge",   "Zürich",   "Köln",
};

} // namespace

bool WriteGermanText(const QString& name, qsizetype size)
{
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    quint32 x = 20240601;
    // The low bits of such a generator repeat after short periods, so the lowest eight are dropped
    // before the remainder is taken.
    auto next = [&x] { return (x = x * 1664525u + 1013904223u) >> 8; };
    qsizetype written = 0;
    while (written < size) {
        const qsizetype width = 60 + qsizetype(next() % 21);
        QString line;
        while (true) {
            const QString word = QString::fromUtf8(Words[next() % (sizeof Words / sizeof *Words)]);
            if (line.size() + 1 + word.size() > width)
                break;
            if (!line.isEmpty())
                line += QLatin1Char(' ');
            line += word;
        }
        QByteArray bytes = QByteArray::fromStdString(Cp1252::Encode(line + QStringLiteral("\r\n")));
        if (written + bytes.size() > size) {
            bytes.truncate(size - written);
            // A cut between CR and LF would leave a lone CR at the end.
            if (bytes.endsWith('\r'))
                bytes.back() = '.';
        }
        if (file.write(bytes) != bytes.size())
            return false;
        written += bytes.size();
    }
    return true;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // An even count takes the upper middle value: 1, 2, 3, 4 gives 3. The list must not be empty.
    return values[values.size() / 2];
}
