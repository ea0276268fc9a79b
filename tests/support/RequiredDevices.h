#pragma once

// Tests that need something of the machine: an EGL or Vulkan device, the validation layer, a font, an
// outside tool (glslangValidator, spirv-val, xvfb-run, zip, openssl). Where it is missing such a test is
// skipped, saying what is missing; under QX_REQUIRE_DEVICES=1 (.ci/run sets it) it fails instead, since
// ctest counts a skip as a pass and a machine without them would otherwise pass having drawn and checked
// nothing. Every such skip goes through QX_SKIP_OR_FAIL_WITHOUT; skips for other reasons (a build without
// the checks, a display where the test needs none) stay plain GTEST_SKIPs.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace requiredDevices {

// Whether the run must have every device and tool: QX_REQUIRE_DEVICES is "1" (any other value, or none, lets
// the tests skip).
inline bool areRequired()
{
    const char* value = std::getenv("QX_REQUIRE_DEVICES");
    return value && std::strcmp(value, "1") == 0;
}

// "no WHAT was found" and, when `why` is not empty, ": WHY".
inline std::string missing(const std::string& what, const std::string& why)
{
    return "no " + what + " was found" + (why.empty() ? std::string() : ": " + why);
}

} // namespace requiredDevices

// Skips the running test for want of `what` (a device, font or tool; `why`: how it was looked for or which
// package gives it, may be empty), or fails it under QX_REQUIRE_DEVICES=1. Returns from the enclosing function
// as GTEST_SKIP does: for test bodies and fixtures' SetUp.
#define QX_SKIP_OR_FAIL_WITHOUT(what, why)                                                                        \
    do {                                                                                                          \
        const std::string qxMissing = ::requiredDevices::missing(what, why);                                      \
        if (::requiredDevices::areRequired())                                                                     \
            GTEST_FAIL() << "QX_REQUIRE_DEVICES=1 but " << qxMissing;                                             \
        GTEST_SKIP() << qxMissing;                                                                                \
    } while (false)

// Skips the test (fails it under QX_REQUIRE_DEVICES=1) where the labels' default font, DejaVu Sans (package
// fonts-dejavu-core), is not at `path`; "" stands for a build that found none.
#define REQUIRE_LABEL_FONT(path)                                                                                  \
    do {                                                                                                          \
        const std::string qxFont = (path);                                                                        \
        if (qxFont.empty() || !std::filesystem::exists(qxFont))                                                   \
            QX_SKIP_OR_FAIL_WITHOUT("font DejaVuSans.ttf",                                                        \
                                    (qxFont.empty() ? std::string("the build found none") : "not at " + qxFont) + \
                                        "; install fonts-dejavu-core");                                           \
    } while (false)
