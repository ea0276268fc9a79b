/*
 * Turns the words after the command's name into settings laid over the struct's defaults, stopping
 * at the first word it cannot use. Each value is checked as it is read, while the output file and
 * the bundle folder are checked once all words are in. Options before a bad one have already been
 * stored by then, so the settings are meant for use only after parse returns true. When an option
 * is repeated, the last one counts.
 */
#include "QxRenderArguments.h"

#include "platform/drawing/OffscreenFramebuffer.h"

#include <charconv>
#include <cstdlib>

namespace {

// A whole decimal number of 1 to `largest`, nothing else.
bool parseSide(const std::string& text, int largest, int& side)
{
    const char* end = text.data() + text.size();
    // from_chars accepts no leading space or plus sign and reports overflow as a failure. It stops
    // at the first other character, so "12a" leaves `next` short of `end`. `side` is written
    // before its range is checked, so it may hold a refused number after a false.
    auto [next, failure] = std::from_chars(text.data(), end, side);
    return !text.empty() && failure == std::errc() && next == end && side >= 1 && side <= largest;
}

} // namespace

bool QxRenderArguments::parse(const std::vector<std::string>& arguments, std::string& error)
{
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option == "--engine-only") {
            mEngineOnly = true;
            continue;
        }
        if (option != "--out" && option != "--size" && option != "--bundle" && option != "--timeout" &&
            option != "--route" && option != "--renderer") {
            error = "unknown argument '" + option + "'";
            return false;
        }
        if (i + 1 == arguments.size()) {
            error = option + " needs a value";
            return false;
        }
        // The next word is the value whatever it looks like, even when it begins with dashes.
        const std::string& value = arguments[++i];
        if (option == "--out") {
            mOut = value;
        } else if (option == "--route") {
            // The split is at the first comma: "A,B,C" gives A and "B,C". A comma at either end
            // would leave a place empty and is refused.
            const size_t comma = value.find(',');
            if (comma == std::string::npos || comma == 0 || comma + 1 == value.size()) {
                error = "--route must be FROM,TO (two places), not '" + value + "'";
                return false;
            }
            mRouteFrom = value.substr(0, comma);
            mRouteTo = value.substr(comma + 1);
        } else if (option == "--renderer") {
            if (value == "gles2") {
                mRenderer = eRendererGLES2;
            } else if (value == "vulkan") {
                mRenderer = eRendererVulkan;
            } else {
                error = "--renderer must be gles2 or vulkan, not '" + value + "'";
                return false;
            }
        } else if (option == "--bundle") {
            mBundle = value;
        } else if (option == "--size") {
            const int largest = platform::OffscreenFramebuffer::mscMaxSide;
            // For "800x600" the x is at 3, giving 800 and 600. "800x600x2" fails because parseSide
            // refuses "600x2".
            const size_t x = value.find('x');
            if (x == std::string::npos || !parseSide(value.substr(0, x), largest, mWidth) ||
                !parseSide(value.substr(x + 1), largest, mHeight)) {
                error = "--size must be WIDTHxHEIGHT in pixels, each from 1 to " + std::to_string(largest) +
                        ", not '" + value + "'";
                return false;
            }
        } else {
            char* end = nullptr;
            mTimeout = std::strtod(value.c_str(), &end);
            // strtod leaves `end` at the first character it did not use, so "60s" is refused for
            // its s. The range test is negated so that NaN fails as well.
            if (value.empty() || *end != '\0' || !(mTimeout > 0.0 && mTimeout <= mscLongestTimeout)) {
                error = "--timeout must be a number of seconds above 0 and at most " +
                        std::to_string(int(mscLongestTimeout)) + ", not '" + value + "'";
                return false;
            }
        }
    }
    if (mOut.empty()) {
        error = "--out FILE is required";
        return false;
    }
    // mBundle has no default in the struct, so without --bundle the caller must have set the
    // folder before calling parse.
    if (mBundle.empty()) {
        error = "--bundle needs a folder";
        return false;
    }
    return true;
}
