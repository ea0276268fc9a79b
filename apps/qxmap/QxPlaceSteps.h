#pragma once
#include <string>
#include <vector>

class ZQRMapView;

// The session's steps on the map's places through the map view's place interface.
class QxPlaceSteps
{
public:
    // Place colours: `color PLACE #RRGGBB[AA]` colours a place (a shop's shape, or a run-time place's icon),
    // `reset-color PLACE` gives it back its own colours.
    static bool isColorStep(const std::string& name);
    // The reason the arguments of a colour step are wrong; empty when right.
    static std::string checkColor(const std::string& name, const std::vector<std::string>& arguments);
    // Runs a colour step; the reason it cannot be done (the map has no such place) when not, else empty.
    static std::string runColor(ZQRMapView& view, const std::string& name,
                                const std::vector<std::string>& arguments);
};
