/*
 * Turns seconds and metres into short localised texts. Both methods first replace NaN and clamp
 * the input, so that the casts to integers stay defined, then round, and last join the number and
 * its unit word through one snprintf helper. The unit words are looked up anew for each text, so
 * nothing is cached here.
 */
#include "sdk/utilities/ZQRUnitFormatter.h"

#include "framework/ZQRMapView.h"
#include "sdk/utilities/ZQRMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Past these, texts would only show absurd numbers; they also keep the integers in range.
constexpr double mscLongestSeconds = 1e12;
constexpr double mscLongestDistance = 1e15;

std::string format(const char* pattern, auto... values)
{
    // Longer texts are cut to 255 bytes. The values travel as C variadic arguments, so each must
    // have exactly the type its conversion names.
    char text[256];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\n");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
}

} // namespace

std::string ZQRUnitFormatter::stringFromSeconds(double seconds) const
{
    // The lower bound of 1 s keeps the text from being empty: 0 s becomes 1 minute.
    const double s = std::isnan(seconds) ? 1.0 : std::clamp(seconds, 1.0, mscLongestSeconds);
    long long hours = 0;
    long long minutes = 0;
    if (s < 86400.0) {
        hours = static_cast<long long>(std::floor(s / 3600.0));
        minutes = static_cast<long long>(std::ceil(std::fmod(s, 3600.0) / 60.0));
        // Rounding the last seconds of an hour up makes a whole hour, never "60 min" ("23 h 60 min").
        if (minutes == 60) {
            // 3599 s gives 0 hours and ceil(59.98) = 60 minutes, which becomes 1 hour.
            ++hours;
            minutes = 0;
        }
    } else {
        hours = static_cast<long long>(std::ceil(s / 3600.0));
    }
    std::string text;
    if (hours >= 1)
        text = format("%lld %s", hours, ZQRMapView::localizedString("Unit.Hours", "").c_str());
    if (minutes > 0)
        text =
            format("%s %lld %s", text.c_str(), minutes, ZQRMapView::localizedString("Unit.Minutes", "").c_str());
    // Without hours the minutes pattern leaves a leading space, removed here.
    return trimmed(text);
}

std::string ZQRUnitFormatter::stringFromMeters(double meters) const
{
    const double m = std::isnan(meters) ? 0.0 : std::clamp(meters, -mscLongestDistance, mscLongestDistance);
    const int64_t whole = static_cast<int64_t>(m);
    int64_t rounded = whole;
    if (m >= 1000.0)
        rounded = ZQRMath::roundUp(whole, 100);
    else if (m >= 300.0)
        rounded = ZQRMath::roundUp(whole, 50);
    else if (m >= 100.0)
        rounded = ZQRMath::roundUp(whole, 10);
    // Tested after rounding, so 960 m, rounded up to 1000, already shows as 1 kilometre.
    if (rounded > 999) {
        const float kilometres = static_cast<float>(rounded) / 1000.0f;
        const char* pattern = kilometres == std::floor(kilometres) ? "%.0f %s" : "%.1f %s";
        return format(pattern, static_cast<double>(kilometres),
                      ZQRMapView::localizedString("Unit.Kilometers", "").c_str());
    }
    return format("%lld %s", static_cast<long long>(rounded),
                  ZQRMapView::localizedString("Unit.Meters", "").c_str());
}
