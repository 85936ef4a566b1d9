// The road of a cipher command through the exchange files of the current
// directory: the source text goes into its exchange file, a cipher routine turns
// it into the other, and the result comes back, all while the folder's exchange
// files are locked against other Vexaro windows. No Qt here: the window hands in
// a pane's text and loads the bytes it gets back.
#pragma once

#include "Codealgo.h"
#include "ExchangeLock.h"

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace Austauschweg {

// The exchange file a direction reads and the one its routine writes.
struct TDateipaar {
    const char* Quelldatei;
    const char* Zieldatei;
};
inline constexpr TDateipaar Codierung{Codealgo::KlarDatei, Codealgo::CodeDatei};
inline constexpr TDateipaar Decodierung{Codealgo::CodeDatei, Codealgo::KlarDatei};

// Writes text into the source file, byte for byte: what opening a cipher menu does.
// The lock waits up to wartezeit for another window (then Exception with
// TAustauschSperre::BusyMessage). A file that cannot be created gives EFCreateError
// "Cannot create file <name>", a failing write EWriteError "Stream write error".
void Quelle_schreiben(const TDateipaar& richtung, std::string_view text, std::chrono::milliseconds wartezeit);

// Writes text into the source file, runs routine (a cipher routine with its
// argument) and gives the target file whole, as the routine left it; the lock is
// held from before the writing until the target has been read. Errors as in
// Quelle_schreiben; the routine's own pass unchanged; a target that cannot be
// read gives EFOpenError "Cannot open file <name>" or EReadError "Stream read
// error". Nothing is read after a failure.
std::string Ausfuehren(const TDateipaar& richtung, std::string_view text, const std::function<void()>& routine,
                       std::chrono::milliseconds wartezeit);

} // namespace Austauschweg
