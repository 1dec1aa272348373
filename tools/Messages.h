#pragma once

#include <string_view>

namespace barcode {

// Everything the tool tells its user goes through here, so that no write to standard
// output or standard error is lost unnoticed and no message carries terminal controls.

// Sees to it that descriptors 0, 1 and 2 are taken: a standard stream that was closed
// gets a descriptor that fails every write as a closed one would, so that no file the
// tool opens takes its number and receives its messages.
void holdStandardDescriptors();

// Writes "barcode-render: <kind><message>" as one line of plain text to standard error:
// whatever the message quotes from the user shows escaped.
void tellUser(std::string_view kind, std::string_view message);

// Writes the tool's own text as it is: the progress bar to standard error, help and
// catalogue to standard output.
void writeToStandardError(std::string_view text);
void writeToStandardOutput(std::string_view text);

// Flushes standard output. True when everything written to either stream so far
// arrived; when standard output failed, standard error is told why.
[[nodiscard]] bool everythingDelivered();

}  // namespace barcode
