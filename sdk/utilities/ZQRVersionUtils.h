#pragma once
#include <string>

// Dotted version texts ("2.1.3").
class ZQRVersionUtils
{
public:
    // -1, 0 or 1 as `first` is older than, as new as or newer than `second`. Components compare as integers
    // (a component's leading integer, 0 when it has none), position by position; trailing components that
    // only one text has count when one of them is greater than 0 ("1.2" equals "1.2.0").
    static int compareVersions(const std::string& first, const std::string& second);
};
