#pragma once

#include <cstdio>
#include <cstdlib>

// A property every input must keep, checked in the fuzz targets whatever the build (NDEBUG included): a
// broken one aborts, which libFuzzer keeps as a crash and the replay reports as a failure.
#define FUZZ_CHECK(condition)                                                                                     \
    do {                                                                                                          \
        if (!(condition)) {                                                                                       \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition);                 \
            std::abort();                                                                                         \
        }                                                                                                         \
    } while (false)
