#include "platform/SharedLibrary.h"

#include <dlfcn.h>
#include <link.h>

namespace barcode {

namespace {

// dlerror's text of the last failure, which also clears it.
std::string loaderError() {
    const char* error = ::dlerror();
    return error != nullptr ? std::string(error) : std::string("unknown error");
}

}  // namespace

void SharedLibrary::Closer::operator()(void* handle) const noexcept { ::dlclose(handle); }

SharedLibrary::SharedLibrary(const char* fileName) : fileName_(fileName) {
    // Every symbol now, so that a library whose own dependencies fail is refused here
    // rather than at a call that would end the process. Local, so that its symbols bind
    // no other library's. Never unmapped: what the library keeps for the whole process
    // (fontconfig's caches) stays where its globals point after the handle is closed.
    handle_.reset(::dlopen(fileName, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE));
    if (!handle_) {
        problem_ = "cannot load " + fileName_ + ": " + loaderError();
    }
}

void* SharedLibrary::address(const char* name) {
    if (!handle_) {
        return nullptr;
    }
    ::dlerror();
    void* found = ::dlsym(handle_.get(), name);
    if (found == nullptr && problem_.empty()) {
        problem_ = "cannot use " + loadedFile() + ": it has no function " + name;
    }
    return found;
}

std::string SharedLibrary::loadedFile() const {
    link_map* map = nullptr;
    if (!handle_ || ::dlinfo(handle_.get(), RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr) {
        return handle_ ? fileName_ : std::string();
    }
    return map->l_name;
}

}  // namespace barcode
