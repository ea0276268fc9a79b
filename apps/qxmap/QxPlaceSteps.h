#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

class ZQRMapView;
class ZQRSceneContext;

// The session's steps on the map's places through the map view's place interface: the host's own places,
// each put on the map at run time and known to the map by its id, and the places' colours.
class QxPlaceSteps
{
public:
    // Run-time places: `add-place ID LAT,LON@BUILDING/FLOOR [image=URL] [size=S]` (data {"name": ID}),
    // `move-place ID LAT,LON[@BUILDING/FLOOR] [animated]` (without a floor: the one the place was last put on),
    // `resize-place ID S [animated]`, `remove-place ID`.
    static bool isRunTimePlaceStep(const std::string& name);
    // Which optional words the steps take: image=URL and size=S after add-place, animated after a move or
    // resize.
    static bool isRunTimePlaceSetting(const std::string& word);
    // The reason the arguments are wrong; empty when right.
    static std::string checkRunTimePlaceStep(const std::string& name, const std::vector<std::string>& arguments);
    // Runs the step and says the map's answer ("add-place kiosk: true"): a refusal is an answer, not the
    // session's end.
    std::string runRunTimePlaceStep(ZQRMapView& view, const std::string& name,
                                    const std::vector<std::string>& arguments);

    // Place colours: `color PLACE #RRGGBB[AA]` colours a place (a shop's shape, or a run-time place's icon),
    // `reset-color PLACE` gives it back its own colours.
    static bool isColorStep(const std::string& name);
    // The reason the arguments of a colour step are wrong; empty when right.
    static std::string checkColor(const std::string& name, const std::vector<std::string>& arguments);
    // Runs a colour step; the reason it cannot be done (the map has no such place) when not, else empty.
    static std::string runColor(ZQRMapView& view, const std::string& name,
                                const std::vector<std::string>& arguments);

private:
    // The floor each place was last put on, for moves that name none.
    std::map<std::string, std::shared_ptr<const ZQRSceneContext>> mFloors;
};
