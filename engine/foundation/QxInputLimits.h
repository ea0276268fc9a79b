#pragma once

#include <cstdint>

// How much a map bundle's files may make the engine hold. A bundle comes from outside: its pictures and its
// map database are refused, with the file named, when they would take more than this, and every honest
// bundle stays well inside the defaults. Process-wide, like the cipher settings.
struct QxInputLimits
{
    // Pixels (width x height) of one decoded picture, by what it is for. Refused from the file's header,
    // before anything is allocated for its pixels.
    uint64_t mIconPixels = 1024u * 1024u;
    uint64_t mLogoPixels = 2048u * 2048u;
    // One face of the sky, which covers at most the screen; a cube's picture holds six.
    uint64_t mSkyFacePixels = 2048u * 2048u;
    // Bytes of decoded pixels that the bundle's pictures (icons, logo, sky) take together.
    uint64_t mBundlePictureBytes = uint64_t(512) << 20;

    // Bytes of the map database's image, which is read whole into memory.
    uint64_t mDatabaseBytes = uint64_t(256) << 20;
    // SQLite's limits on a bundle's database connection (sqlite3_limit): the longest text or blob value (and
    // row), in bytes; the deepest expression tree; the most columns of a table, index or result.
    int mDatabaseValueBytes = 16 << 20;
    int mDatabaseExpressionDepth = 100;
    int mDatabaseColumns = 100;

    // The process-wide limits, read when a bundle's file is loaded. Any thread; a change applies to loads
    // that start afterwards.
    static QxInputLimits getCurrent();
    static void setCurrent(const QxInputLimits& limits);
};
