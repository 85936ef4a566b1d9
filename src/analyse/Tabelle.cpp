#include "Tabelle.h"

#include <zlib.h>

#include <stdexcept>
#include <vector>

namespace Analyse::Intern {

namespace {

[[noreturn]] void NichtLesbar(const char* name)
{
    throw std::logic_error(std::string(name) + " nicht lesbar");
}

} // namespace

void EntpackenIn(const unsigned char* gepackt, std::size_t groesse, const char* name,
                 const std::function<void(const unsigned char*, std::size_t)>& stueck,
                 const std::function<void(double)>& zwischendurch)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        NichtLesbar(name);
    z.next_in = const_cast<unsigned char*>(gepackt);
    z.avail_in = static_cast<uInt>(groesse);
    std::vector<unsigned char> schritt(64 * 1024);
    int status = Z_OK;
    try {
        while (status == Z_OK) {
            if (zwischendurch)
                zwischendurch(static_cast<double>(groesse - z.avail_in) / static_cast<double>(groesse));
            z.next_out = schritt.data();
            z.avail_out = static_cast<uInt>(schritt.size());
            status = inflate(&z, Z_NO_FLUSH);
            stueck(schritt.data(), schritt.size() - z.avail_out);
        }
    } catch (...) {
        inflateEnd(&z);
        throw;
    }
    inflateEnd(&z);
    // Each step has room, so a stream that stops short of its end is cut off.
    if (status != Z_STREAM_END)
        NichtLesbar(name);
}

void Leser::Kaputt(const char* was) const
{
    throw std::logic_error(std::string(name_) + " " + was);
}

} // namespace Analyse::Intern
