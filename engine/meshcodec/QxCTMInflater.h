#pragma once

#include <cstddef>
#include <vector>

struct QxCTMPackedArray;

// Inflates the packed arrays of one compressed mesh stream side by side: the indices, vertices, normals and
// each map are independent LZMA streams, and LZMA decoding is most of a load's time.
//
// The calling thread inflates too, and helpers come from one small pool that every load shares, so that
// loads already running on several load threads never add more than the pool's few threads between them. A
// stream with fewer than two arrays worth a helper's start-up is inflated by the calling thread alone. The
// arrays' values never depend on which thread inflated them.
class QxCTMInflater
{
public:
    // The most helper threads of the shared pool (and so the most one load uses besides its own thread).
    static constexpr size_t mscMaxHelpers = 3;
    // Packed bytes below which an array is not worth handing to another thread.
    static constexpr size_t mscWorthAHelper = size_t(16) << 10;

    // Inflates every array (QxCTMStream::inflate: the errors land in the arrays) and returns once all are
    // done. Safe to call from several threads at once.
    static void inflate(std::vector<QxCTMPackedArray>& arrays);

    // The most helpers one load may use from now on, at most mscMaxHelpers; 0 inflates on the calling thread
    // alone. Defaults to one fewer than the processor's hardware threads, within that bound. For tests and
    // benchmarks that compare both ways.
    static void setMaxHelpers(size_t count);
    static size_t getMaxHelpers();
};
