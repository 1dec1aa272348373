#include "platform/MessageBox.h"

#include <cstdio>
#include <mutex>

namespace barcode {
namespace {

void writeToStandardError(void*, std::string_view message) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
}

struct Installed {
    MessageBoxHandler handler = writeToStandardError;
    void* context = nullptr;
};

// Handler and context change together, so they are read and written under one lock.
std::mutex installedMutex;
Installed installed;

}  // namespace

void setMessageBoxHandler(MessageBoxHandler handler, void* context) noexcept {
    const std::lock_guard lock(installedMutex);
    installed = handler ? Installed{handler, context} : Installed{};
}

void showMessageBox(std::string_view message) noexcept {
    Installed current;
    {
        const std::lock_guard lock(installedMutex);
        current = installed;
    }
    current.handler(current.context, message);
}

}  // namespace barcode
