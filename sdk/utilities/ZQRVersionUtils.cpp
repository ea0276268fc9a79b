/*
 * Orders two dotted versions by turning each into a list of integers, comparing the positions both
 * have and then looking at what the longer list has left. Parsing cannot fail: text without a
 * leading number counts as 0, so malformed versions get an order too. No state is kept between
 * calls.
 */
#include "sdk/utilities/ZQRVersionUtils.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// A component's leading integer (an optional sign, then digits), 0 without one; saturates instead of
// overflowing on absurdly long digit runs.
int64_t leadingInteger(const std::string& text)
{
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        // The bound is the largest value for which value * 10 + 9 still fits, so the step below
        // cannot overflow.
        if (value > (INT64_MAX - 9) / 10) {
            value = INT64_MAX;
            break;
        }
        value = value * 10 + (text[at] - '0');
    }
    return negative ? -value : value;
}

std::vector<int64_t> components(const std::string& version)
{
    std::vector<int64_t> parts;
    size_t start = 0;
    while (true) {
        size_t dot = version.find('.', start);
        // Empty components are kept as 0: "1..2" gives 1, 0, 2, and an empty text gives a single
        // 0.
        parts.push_back(
            leadingInteger(version.substr(start, dot == std::string::npos ? std::string::npos : dot - start)));
        if (dot == std::string::npos)
            return parts;
        start = dot + 1;
    }
}

} // namespace

int ZQRVersionUtils::compareVersions(const std::string& first, const std::string& second)
{
    const std::vector<int64_t> a = components(first);
    const std::vector<int64_t> b = components(second);
    const size_t shared = std::min(a.size(), b.size());
    for (size_t i = 0; i < shared; ++i) {
        // The first difference decides, as integers: "1.10" is newer than "1.9".
        if (a[i] != b[i])
            return a[i] > b[i] ? 1 : -1;
    }
    // At most one of the two tail loops has anything to visit, as `shared` is the shorter length.
    for (size_t i = shared; i < a.size(); ++i) {
        if (a[i] > 0)
            return 1;
    }
    for (size_t i = shared; i < b.size(); ++i) {
        if (b[i] > 0)
            return -1;
    }
    return 0;
}
