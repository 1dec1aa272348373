#pragma once

#include <cstddef>

namespace barcode {

// Blocks of zeroed memory in a mapping of their own, with every page in place from the
// start. For memory that is about to be written all over: one call that populates the
// pages costs the kernel less than a fault on each as it is first reached (here about
// 2.7 us a page against 4.5).

// bytes of such memory; null when the system has none.
[[nodiscard]] void* mapPopulatedPages(std::size_t bytes) noexcept;

// Gives back a block mapPopulatedPages returned, with the size it was asked for.
void unmapPages(void* pages, std::size_t bytes) noexcept;

}  // namespace barcode
