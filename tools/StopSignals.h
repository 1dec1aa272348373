#pragma once

#include <string>

namespace barcode {

// Catches every catchable signal whose default would end the tool, so that the tool
// ends its own way instead: a handler only notes the signal, and since none restarts
// an interrupted call, a write blocked on a pipe or an open waiting for a FIFO's reader
// returns at once. Whoever sees stopSignal() set abandons what it is writing (which
// removes any temporary file) and the tool exits with 128 + the signal's number. A
// signal ignored when the tool starts stays ignored. A fault (SIGSEGV and its kind),
// after which nothing can safely go on, removes the temporary file named by
// notePendingName itself and then takes its course as before.
void catchEndingSignals();

// The number of the first ending signal received; 0 while none has been.
[[nodiscard]] int stopSignal() noexcept;

// "SIGINT" and the like.
[[nodiscard]] std::string signalName(int signal);

// The temporary file whose name exists now, for a fault to remove; one at a time on each
// thread.
void notePendingName(const std::string& path) noexcept;
void clearPendingName() noexcept;

}  // namespace barcode
