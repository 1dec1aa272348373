/*
 * Maps private anonymous memory, which the kernel hands over zeroed, and unmaps it again.
 */
#include "platform/PopulatedPages.h"

#include <sys/mman.h>

namespace barcode {

namespace {

#ifdef MAP_POPULATE
constexpr int populated = MAP_POPULATE;
#else
constexpr int populated = 0;  // pages then arrive as they are reached
#endif

}  // namespace

void* mapPopulatedPages(std::size_t bytes) noexcept {
    void* const pages = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | populated, -1, 0);
    // mmap signals failure with MAP_FAILED, which is not null, so it is translated for callers.
    return pages == MAP_FAILED ? nullptr : pages;
}

void unmapPages(void* pages, std::size_t bytes) noexcept {
    if (pages != nullptr) {
        ::munmap(pages, bytes);
    }
}

}  // namespace barcode
