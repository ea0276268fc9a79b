#pragma once

#include "platform/drawing/Image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Compares a rendered picture with an expected one: a pixel differs when one of its channels is off by more
// than `threshold` (of 255), and the pictures match when at most `fraction` of the pixels differ. On a
// mismatch the actual picture and a diff (differing pixels red, the others a dim grey copy of the actual
// one) are written to render-output/<name>-actual.png and -diff.png under the working directory, and the
// failure names them. Pictures of different sizes (an expected picture that could not be read is empty)
// have no diff: only the actual picture is written. With `compareAlpha` false only the three colour channels
// count (a target that stays opaque where the other blends its alpha channel too).
inline testing::AssertionResult matchesPicture(const platform::Image& actual, const platform::Image& expected,
                                               int threshold, double fraction, const std::string& name,
                                               bool compareAlpha = true)
{
    const std::filesystem::path folder = std::filesystem::absolute("render-output");
    const std::string actualPath = (folder / (name + "-actual.png")).string();
    if (actual.mWidth != expected.mWidth || actual.mHeight != expected.mHeight) {
        std::filesystem::create_directories(folder);
        platform::writePng(actual, actualPath);
        return testing::AssertionFailure()
               << name << ": " << actual.mWidth << " x " << actual.mHeight << " drawn, " << expected.mWidth
               << " x " << expected.mHeight << " expected; actual picture " << actualPath;
    }
    platform::Image diff(actual.mWidth, actual.mHeight);
    long differing = 0;
    int worst = 0;
    for (int y = 0; y < actual.mHeight; ++y) {
        for (int x = 0; x < actual.mWidth; ++x) {
            const std::uint8_t* a = actual.pixel(x, y);
            const std::uint8_t* e = expected.pixel(x, y);
            int largest = 0;
            for (int c = 0; c < (compareAlpha ? 4 : 3); ++c)
                largest = std::max(largest, std::abs(int(a[c]) - int(e[c])));
            worst = std::max(worst, largest);
            std::uint8_t* d = diff.pixel(x, y);
            if (largest > threshold) {
                ++differing;
                d[0] = 255, d[1] = 0, d[2] = 0;
            } else {
                const std::uint8_t grey = static_cast<std::uint8_t>((int(a[0]) + a[1] + a[2]) / 12);
                d[0] = d[1] = d[2] = grey;
            }
            d[3] = 255;
        }
    }
    const long allowed = static_cast<long>(fraction * actual.mWidth * actual.mHeight);
    if (differing <= allowed)
        return testing::AssertionSuccess();
    std::filesystem::create_directories(folder);
    const std::string diffPath = (folder / (name + "-diff.png")).string();
    platform::writePng(actual, actualPath);
    platform::writePng(diff, diffPath);
    return testing::AssertionFailure() << name << ": " << differing << " pixels differ by more than " << threshold
                                       << " (at most " << allowed << " may; largest difference " << worst
                                       << "); actual picture " << actualPath << ", differences " << diffPath;
}
