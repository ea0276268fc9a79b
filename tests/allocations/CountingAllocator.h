#pragma once

#include <cstdint>

// The allocations test program replaces the global operator new and delete (every form: plain, array, sized,
// aligned, nothrow) with ones that count each allocation for the thread that makes it, then take the memory
// from malloc as the library's own do, so the sanitizers still see every block. Allocations inside a driver
// that calls malloc directly are not counted: only the engine's C++ allocations are.

// The number of operator new calls the calling thread has made since it started.
std::uint64_t threadAllocationCount() noexcept;

// The number of operator new calls of all threads since the program started.
std::uint64_t totalAllocationCount() noexcept;

// Counts the calling thread's allocations from its construction on.
class AllocationCounter
{
public:
    AllocationCounter() noexcept : mStart(threadAllocationCount()) {}

    // The calling thread's allocations since construction (or the last reset).
    std::uint64_t count() const noexcept { return threadAllocationCount() - mStart; }
    void reset() noexcept { mStart = threadAllocationCount(); }

private:
    std::uint64_t mStart;
};
