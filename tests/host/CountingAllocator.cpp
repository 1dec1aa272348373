/*
 * Replaces the global operator new and delete so that a test can tell how many blocks a piece of
 * code took. The forms of new go through one function that adds to a per-thread counter and takes
 * memory from malloc or posix_memalign; the throwing forms add a check for null on top. The
 * counter only goes up, deletes leave it alone, and a caller reads it before and after the code of
 * interest and takes the difference.
 */
#include "host/CountingAllocator.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace barcode::testing {
namespace {

// Per thread, so that one thread's count is not disturbed by another's work.
thread_local std::uint64_t allocations = 0;

void* allocate(std::size_t size, std::size_t alignment) noexcept {
    // Counted before the memory is asked for, so a failed attempt counts too.
    ++allocations;
    // malloc(0) may return null, which would be taken for a lack of memory, while operator new
    // must give a real block even for size 0.
    const std::size_t bytes = size == 0 ? 1 : size;
    // malloc already aligns this far. posix_memalign would reject small values, as it wants a
    // power of two that is a multiple of the pointer size.
    if (alignment <= alignof(std::max_align_t)) {
        return std::malloc(bytes);
    }
    void* block = nullptr;
    return posix_memalign(&block, alignment, bytes) == 0 ? block : nullptr;
}

void* allocateOrThrow(std::size_t size, std::size_t alignment) {
    void* block = allocate(size, alignment);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

}  // namespace

std::uint64_t allocationsOnThisThread() noexcept { return allocations; }

}  // namespace barcode::testing

using barcode::testing::allocate;
using barcode::testing::allocateOrThrow;

// Alignment 0 stands for no special demand and leads to the malloc branch.
void* operator new(std::size_t size) { return allocateOrThrow(size, 0); }
void* operator new[](std::size_t size) { return allocateOrThrow(size, 0); }
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocateOrThrow(size, static_cast<std::size_t>(alignment));
}
// The nothrow forms hand the null on to the caller.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate(size, static_cast<std::size_t>(alignment));
}

// free takes blocks from both malloc and posix_memalign, so the deletes can ignore size and
// alignment.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }
