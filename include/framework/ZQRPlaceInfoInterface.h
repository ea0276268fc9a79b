#pragma once
#include <string>

// Opens the place information screen for a place, as if the user had picked it. Main thread only.
class ZQRPlaceInfoInterface
{
public:
    virtual ~ZQRPlaceInfoInterface() = default;

    virtual void showPlaceInfo(const std::string& placeID) = 0;
};
