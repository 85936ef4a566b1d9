// The tables built into the program (data/analyse, as generated source) are zlib
// streams of little-endian records. A table that does not unpack, or is cut
// short, is a fault of the build: std::logic_error, naming the table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

namespace Analyse::Intern {

// Unpacks a table in steps of at most 64 KiB, each handed to stueck in turn.
// zwischendurch, if set, is called before each step with the share of the packed
// bytes read so far; what it throws ends the unpacking (a cancel).
void EntpackenIn(const unsigned char* gepackt, std::size_t groesse, const char* name,
                 const std::function<void(const unsigned char*, std::size_t)>& stueck,
                 const std::function<void(double)>& zwischendurch = {});

// The same into a container of bytes (std::vector<unsigned char>, std::string),
// with room for platz bytes from the start, so that a large table is not copied
// as it grows.
template <class Behaelter>
Behaelter Entpacken(const unsigned char* gepackt, std::size_t groesse, const char* name, std::size_t platz = 0,
                    const std::function<void(double)>& zwischendurch = {})
{
    Behaelter daten;
    daten.reserve(platz);
    EntpackenIn(
        gepackt, groesse, name, [&daten](const unsigned char* p, std::size_t n) { daten.insert(daten.end(), p, p + n); },
        zwischendurch);
    return daten;
}

// Reads an unpacked table's values one after the other.
class Leser {
public:
    template <class Behaelter>
    Leser(const Behaelter& daten, const char* name)
        : daten_(reinterpret_cast<const unsigned char*>(daten.data())), groesse_(daten.size()), name_(name)
    {
    }

    const unsigned char* Bytes(std::size_t n)
    {
        if (groesse_ - pos_ < n)
            Kaputt("zu kurz");
        pos_ += n;
        return daten_ + pos_ - n;
    }
    std::uint8_t U8() { return *Bytes(1); }
    std::uint32_t U32()
    {
        const unsigned char* p = Bytes(4);
        return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
    float F32()
    {
        const std::uint32_t u = U32();
        float f;
        std::memcpy(&f, &u, sizeof f);
        return f;
    }
    bool AmEnde() const { return pos_ == groesse_; }
    // The table is not as its format says.
    [[noreturn]] void Kaputt(const char* was = "nicht lesbar") const;

private:
    const unsigned char* daten_;
    std::size_t groesse_;
    const char* name_;
    std::size_t pos_ = 0;
};

} // namespace Analyse::Intern
