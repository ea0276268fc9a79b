#pragma once
#include <string>

// Durations and distances as short texts in the user's language ("1 h 5 min", "1.3 km"), with the unit
// words of the SDK's strings table ("Unit.Hours", "Unit.Minutes", "Unit.Meters", "Unit.Kilometers"). No
// state; any thread.
class ZQRUnitFormatter
{
public:
    // Whole hours and minutes, minutes rounded up; below one second counts as one second. From a day on,
    // hours only, rounded up.
    std::string stringFromSeconds(double seconds) const;
    // Metres below 100 as they are (fraction dropped); up to 300 rounded up to tens, up to 1000 to fifties,
    // then to hundreds; from 1000 in kilometres with one decimal when it has one.
    std::string stringFromMeters(double meters) const;
};
