#pragma once

#include <cstdint>

namespace barcode::testing {

// The blocks the calling thread has taken through operator new, in any of its forms,
// since it started. The binary that links CountingAllocator.cpp replaces the global
// operator new and delete with counting ones that take their memory from malloc.
[[nodiscard]] std::uint64_t allocationsOnThisThread() noexcept;

}  // namespace barcode::testing
