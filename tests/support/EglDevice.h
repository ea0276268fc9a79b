#pragma once

#include "platform/GLESContext.h"

#include <gtest/gtest.h>

#include <string>

// Skips the test where no EGL device can make a GL ES 2 context.
#define REQUIRE_EGL_DEVICE()                                                                                      \
    do {                                                                                                          \
        std::string why;                                                                                          \
        if (!platform::GLESContext::isAvailable(&why))                                                            \
            GTEST_SKIP() << "No EGL device on this machine: " << why;                                             \
    } while (false)
