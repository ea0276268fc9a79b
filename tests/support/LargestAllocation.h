#pragma once

// The largest single heap block that any thread allocates while a LargestAllocation lives, for tests that
// check a decoder's memory is bounded by its input. It watches through the allocation hook of the sanitizer
// runtime, so it only watches in sanitizer builds (the ones `make test` and `make tsan` run); elsewhere
// isWatching() is false and the tests skip their allocation checks.

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QX_TEST_ALLOCATION_HOOK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QX_TEST_ALLOCATION_HOOK 1
#endif
#endif

#ifdef QX_TEST_ALLOCATION_HOOK
// From the sanitizer runtime's allocator interface, whose header not every compiler ships.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*));
#endif

class LargestAllocation
{
public:
    LargestAllocation()
    {
        msLargest = 0;
        msCount = 0;
        msWatching = true;
    }
    ~LargestAllocation() { msWatching = false; }
    LargestAllocation(const LargestAllocation&) = delete;
    LargestAllocation& operator=(const LargestAllocation&) = delete;

    static bool isWatching() { return msHookInstalled; }
    // Bytes of the largest block allocated since construction.
    size_t get() const { return msLargest; }
    // Heap blocks allocated since construction, for tests that bound the work per input item.
    size_t count() const { return msCount; }

private:
    static void onMalloc(const volatile void*, size_t size)
    {
        if (!msWatching)
            return;
        msCount.fetch_add(1, std::memory_order_relaxed);
        size_t seen = msLargest.load(std::memory_order_relaxed);
        while (size > seen && !msLargest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
        }
    }
    static void onFree(const volatile void*) {}

    static bool installHook()
    {
#ifdef QX_TEST_ALLOCATION_HOOK
        // The runtime keeps a few hooks and cannot remove one: installed once, switched by msWatching.
        return __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree) != 0;
#else
        return false;
#endif
    }

    static inline std::atomic<size_t> msLargest{0};
    static inline std::atomic<size_t> msCount{0};
    static inline std::atomic<bool> msWatching{false};
    static inline const bool msHookInstalled = installHook();
};
