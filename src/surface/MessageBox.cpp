/*
 * Passes each message to one process-wide handler, which writes to standard error until another is
 * installed.
 */
#include "surface/MessageBox.h"

#include <atomic>
#include <cstdio>

namespace barcode {
namespace {

void writeToStandardError(void*, std::string_view message) {
    // The view may lack a terminator, so the precision bounds the read.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
}

struct Installed {
    MessageBoxHandler handler;
    void* context;
};

// Handler and context change together, so they are published as one value.
std::atomic<Installed> installed{Installed{writeToStandardError, nullptr}};

}  // namespace

void setMessageBoxHandler(MessageBoxHandler handler, void* context) noexcept {
    // Null brings back standard error, so showMessageBox needs no check.
    installed.store(Installed{handler ? handler : writeToStandardError, handler ? context : nullptr});
}

void showMessageBox(std::string_view message) noexcept {
    // A single load keeps the pair matched during a concurrent change.
    const Installed current = installed.load();
    current.handler(current.context, message);
}

}  // namespace barcode
