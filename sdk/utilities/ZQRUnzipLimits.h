#pragma once
#include <cstdint>

// How much one unpack may put on disk. An archive is outside input: it is measured by its directory before
// anything is written, and refused whole when it asks for more than these allow.
struct ZQRUnzipLimits
{
    // Defaults far above any venue bundle (a few thousand files, a few hundred megabytes), far below what
    // fills a device.
    static constexpr std::uint64_t mscDefaultMaxBytes = std::uint64_t(1) << 30;
    static constexpr std::uint64_t mscDefaultMaxEntries = 20000;
    // What an unpack leaves free on the target's file system for everything else the device does.
    static constexpr std::uint64_t mscReservedBytes = std::uint64_t(64) << 20;

    // The most bytes all entries together may unpack to, as their sizes are declared (the reader refuses
    // data longer than its entry declares, so the declared sizes bound what is written).
    std::uint64_t mMaxBytes = mscDefaultMaxBytes;
    // The most entries, folders included.
    std::uint64_t mMaxEntries = mscDefaultMaxEntries;
};
