#include "platform/MessageBox.h"

#include <mutex>

namespace barcode {
namespace {

void keepOnly(void*, std::string_view) {}

struct Installed {
    MessageBoxHandler handler = keepOnly;
    void* context = nullptr;
};

// Handler and context change together, so they are read and written under one lock.
std::mutex installedMutex;
Installed installed;

// Per thread, so that hosts drawing on several threads each read their own.
thread_local std::string lastMessage;

void keep(std::string_view message) noexcept {
    try {
        lastMessage.assign(message);
    } catch (...) {
        // Without memory for the copy, an empty message is better than a stale one.
        lastMessage.clear();
    }
}

}  // namespace

void setMessageBoxHandler(MessageBoxHandler handler, void* context) noexcept {
    const std::lock_guard lock(installedMutex);
    installed = handler ? Installed{handler, context} : Installed{};
}

void showMessageBox(std::string_view message) noexcept {
    keep(message);
    Installed current;
    {
        const std::lock_guard lock(installedMutex);
        current = installed;
    }
    current.handler(current.context, message);
}

const std::string& lastShownMessage() noexcept { return lastMessage; }

}  // namespace barcode
