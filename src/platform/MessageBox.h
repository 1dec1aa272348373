#pragma once

#include <string_view>

namespace barcode {

// Shows a message to the user and returns once it has been acknowledged. Hosts
// install their own; the default writes the message to standard error.
using MessageBoxHandler = void (*)(void* context, std::string_view message);

void setMessageBoxHandler(MessageBoxHandler handler, void* context) noexcept;
void showMessageBox(std::string_view message) noexcept;

}  // namespace barcode
