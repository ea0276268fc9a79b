#include "CountingAllocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

struct alignas(64) OverAligned
{
    char mBytes[64];
};

// Hands the pointer to the outside world, so the optimiser cannot elide a new and delete pair.
void* volatile gSink = nullptr;

template <typename T> T* escape(T* pointer)
{
    gSink = pointer;
    return pointer;
}

} // namespace

// Every form of operator new counts once, whichever delete gives the memory back, and the memory is usable at
// the alignment asked for.
TEST(CountingAllocator, CountsEveryFormOfNew)
{
    AllocationCounter counter;
    delete escape(new int(1));
    delete[] escape(new int[4]);
    delete escape(new (std::nothrow) int(2));
    delete[] escape(new (std::nothrow) int[3]);
    auto* aligned = escape(new OverAligned);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % 64, 0u);
    delete aligned;
    auto* alignedArray = escape(new OverAligned[2]);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(alignedArray) % 64, 0u);
    delete[] alignedArray;
    void* rawAligned = escape(::operator new (100, std::align_val_t{128}, std::nothrow));
    ASSERT_NE(rawAligned, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(rawAligned) % 128, 0u);
    ::operator delete (rawAligned, std::align_val_t{128}, std::nothrow);
    ::operator delete (escape(::operator new(0)), std::size_t{0});
    EXPECT_EQ(counter.count(), 8u);
}

// A library container's growth is counted; reserved capacity reused is not, nor is malloc.
TEST(CountingAllocator, CountsContainersNotMallocOrReuse)
{
    std::vector<int> values;
    values.reserve(64);
    AllocationCounter counter;
    for (int i = 0; i < 64; ++i)
        values.push_back(i);
    values.clear();
    std::free(std::malloc(32));
    EXPECT_EQ(counter.count(), 0u);
    std::string longText(100, 'x');
    EXPECT_EQ(counter.count(), 1u);
    counter.reset();
    EXPECT_EQ(counter.count(), 0u);
}

// Another thread's allocations are not the calling thread's, though the total sees them.
TEST(CountingAllocator, CountsOnlyTheCallingThread)
{
    AllocationCounter counter;
    const std::uint64_t totalBefore = totalAllocationCount();
    std::uint64_t otherThreadCount = 0;
    std::thread other([&] {
        AllocationCounter otherCounter;
        for (int i = 0; i < 10; ++i)
            delete escape(new int(i));
        otherThreadCount = otherCounter.count();
    });
    other.join();
    EXPECT_EQ(otherThreadCount, 10u);
    // std::thread's own state is allocated by this thread; the other's ten are not counted here.
    EXPECT_LT(counter.count(), 10u);
    EXPECT_GE(totalAllocationCount() - totalBefore, 10u);
}
