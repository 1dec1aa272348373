#pragma once

#include <string>
#include <string_view>

namespace barcode {

// Shows a message to the user and returns once it has been acknowledged. Hosts
// install their own; the default shows nothing, so that a library inside another
// program never writes to its standard error. Whatever handler shows it, the message
// is kept for lastShownMessage on the thread that showed it.
using MessageBoxHandler = void (*)(void* context, std::string_view message);

void setMessageBoxHandler(MessageBoxHandler handler, void* context) noexcept;
void showMessageBox(std::string_view message) noexcept;

// The last message showMessageBox showed on the calling thread; empty when none.
[[nodiscard]] const std::string& lastShownMessage() noexcept;

}  // namespace barcode
