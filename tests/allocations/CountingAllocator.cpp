/*
 * Replaces the global operator new and delete so that allocations are counted before malloc or
 * posix_memalign supplies the memory. The throwing forms go through allocate or allocateAligned,
 * which loop over the null-returning helpers; the nothrow forms call those helpers directly.
 * Counting sits in the helpers, so both routes feed the same two counters, one per thread and one
 * shared by all threads. Each delete form ends in free, which accepts blocks from both sources.
 */
#include "CountingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Constant-initialised and trivially destructible: reading it allocates nothing and needs no guard, even for
// an allocation made while a thread starts or ends.
thread_local std::uint64_t tThreadCount = 0;
std::atomic<std::uint64_t> gTotalCount{0};

void countOne() noexcept
{
    ++tThreadCount;
    // Relaxed order is enough because the number publishes no other data. A reader that must see
    // another thread's allocations has to synchronise with it first, for example by joining it.
    gTotalCount.fetch_add(1, std::memory_order_relaxed);
}

void* allocateOrNull(std::size_t size) noexcept
{
    countOne();
    // malloc(0) may return null, which allocate would take for a failure, so a request for 0 bytes
    // becomes one for 1.
    return std::malloc(size == 0 ? 1 : size);
}

void* allocateAlignedOrNull(std::size_t size, std::align_val_t alignment) noexcept
{
    countOne();
    std::size_t align = static_cast<std::size_t>(alignment);
    // posix_memalign rejects alignments that are not a multiple of the pointer size: with 8-byte
    // pointers, a request for 4 is raised to 8.
    if (align < sizeof(void*))
        align = sizeof(void*);
    void* memory = nullptr;
    if (posix_memalign(&memory, align, size == 0 ? 1 : size) != 0)
        return nullptr;
    return memory;
}

// As the library's operator new: the new-handler gets its chance to free memory before bad_alloc.
void* allocate(std::size_t size)
{
    for (;;) {
        if (void* memory = allocateOrNull(size))
            return memory;
        // Fetched again in each round, since a handler may install another or remove itself; once
        // none is left, the next failure throws.
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    for (;;) {
        if (void* memory = allocateAlignedOrNull(size, alignment))
            return memory;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

} // namespace

std::uint64_t threadAllocationCount() noexcept
{
    return tThreadCount;
}

std::uint64_t totalAllocationCount() noexcept
{
    return gTotalCount.load(std::memory_order_relaxed);
}

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateOrNull(size);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return allocateAligned(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAlignedOrNull(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAlignedOrNull(size, alignment);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept
{
    // Memory from posix_memalign is released with free, so the alignment is not needed here.
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
