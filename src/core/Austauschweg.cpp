#include "Austauschweg.h"

#include "OsFile.h"
#include "SysUtils.h"
#include "TextFile.h"

#include <array>

namespace Austauschweg {

namespace {

void Schreiben(const char* datei, std::string_view text)
{
    ExchangeFileWriter ziel;
    try {
        ziel.Create(datei);
    } catch (const EInOutError&) {
        throw EFCreateError(std::string("Cannot create file ") + datei);
    }
    try {
        ziel.Write(text);
        ziel.Close();
    } catch (const EInOutError&) {
        throw EWriteError("Stream write error");
    }
}

std::string Lesen(const char* datei)
{
    struct Offen {
        OsFile::Handle h;
        ~Offen() { OsFile::Close(h); } // only read from: nothing to lose at closing
    };
    OsFile::Handle h;
    if (OsFile::OpenRead(datei, h) != 0)
        throw EFOpenError(std::string("Cannot open file ") + datei);
    const Offen offen{h};
    std::string text;
    unsigned long long groesse = 0;
    if (OsFile::Size(h, groesse) == 0)
        text.reserve(groesse); // no copies while it grows; a file that grows meanwhile still comes whole
    std::array<char, 64 * 1024> block;
    for (;;) {
        std::size_t gelesen = 0;
        if (OsFile::Read(h, block.data(), block.size(), gelesen) != 0)
            throw EReadError("Stream read error");
        if (gelesen == 0)
            return text;
        text.append(block.data(), gelesen);
    }
}

} // namespace

void Quelle_schreiben(const TDateipaar& richtung, std::string_view text, std::chrono::milliseconds wartezeit)
{
    const TAustauschSperre sperre(".", wartezeit);
    Schreiben(richtung.Quelldatei, text);
}

std::string Ausfuehren(const TDateipaar& richtung, std::string_view text, const std::function<void()>& routine,
                       std::chrono::milliseconds wartezeit)
{
    // The source file may have been written when the menu opened, but that may
    // have failed, or another window in this folder may have written its own text
    // since: it is written again. Until the result has been read, no other
    // window writes either file.
    const TAustauschSperre sperre(".", wartezeit);
    Schreiben(richtung.Quelldatei, text);
    routine();
    return Lesen(richtung.Zieldatei);
}

} // namespace Austauschweg
