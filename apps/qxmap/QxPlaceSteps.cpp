/*
 * Adds, moves, resizes, removes and colours places on a map view from the words of a step. The
 * check methods parse the arguments and report what is wrong with them; the run methods parse them
 * again and use the results untested, so a step must be checked before it is run. mFloors
 * remembers the floor last accepted for each place, which lets a later move leave the floor out.
 */
#include "QxPlaceSteps.h"

#include "camera/ZQRSceneContext.h"
#include "framework/ZQRAltitudeMode.h"
#include "framework/ZQRAnchorMode.h"
#include "framework/ZQRDisplayMode.h"
#include "framework/ZQRMapView.h"
#include "framework/ZQRPlaceOrientation.h"
#include "framework/ZQRPlaceOrientationFacing.h"
#include "framework/ZQRPlaceSize.h"
#include "framework/ZQRPlaceVisibilityRamp.h"
#include "framework/ZQRPosition.h"
#include "platform/drawing/Color.h"

#include <cmath>
#include <cstdlib>
#include <optional>

namespace {

// The scale a place added without size= gets: the map view's short form's.
constexpr float mscDefaultPlaceScale = 20.0f;

// The empty test is needed because strtod on an empty text stops at the terminator at once and
// would pass as 0. Trailing characters, as in "12px", and values that overflow to infinity are
// refused.
std::optional<double> readFinite(const std::string& text)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// LAT,LON with an optional @BUILDING/FLOOR; the scene is null without it.
struct PlacePosition
{
    double mLatitude;
    double mLongitude;
    std::shared_ptr<const ZQRSceneContext> mScene;
};

// With needsFloor, a text without '@' is refused. "12.5,8.25@A/2" gives 12.5, 8.25 and the scene
// of building A, floor 2. Once an '@' is there, building and floor must both be filled in,
// whatever needsFloor says.
std::optional<PlacePosition> readPlacePosition(const std::string& text, bool needsFloor)
{
    const size_t at = text.find('@'), comma = text.find(',');
    if (comma == std::string::npos || (at != std::string::npos && comma > at) ||
        (needsFloor && at == std::string::npos))
        return std::nullopt;
    const std::optional<double> latitude = readFinite(text.substr(0, comma));
    // Without an '@' the longitude runs to the end of the text; with one it stops just before it.
    const std::optional<double> longitude =
        readFinite(text.substr(comma + 1, at == std::string::npos ? std::string::npos : at - comma - 1));
    if (!latitude || !longitude)
        return std::nullopt;
    PlacePosition position{*latitude, *longitude, nullptr};
    if (at != std::string::npos) {
        const size_t slash = text.find('/', at);
        if (slash == std::string::npos || slash == at + 1 || slash + 1 == text.size())
            return std::nullopt;
        position.mScene =
            std::make_shared<ZQRSceneContext>(text.substr(at + 1, slash - at - 1), text.substr(slash + 1));
    }
    return position;
}

// Both ends of the range are allowed, so a scale of 0 is valid.
std::optional<float> readScale(const std::string& text)
{
    const std::optional<double> scale = readFinite(text);
    if (!scale || *scale < 0.0 || *scale > 1000.0)
        return std::nullopt;
    return float(*scale);
}

// The data of a place named by its id: a JSON object with the id, escaped, as its name.
std::string nameData(const std::string& id)
{
    std::string escaped;
    for (const char c : id) {
        // A quote or backslash would otherwise end or distort the JSON string.
        if (c == '"' || c == '\\') {
            escaped += '\\';
            escaped += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            static const char* hex = "0123456789abcdef";
            escaped += "\\u00";
            escaped += hex[(c >> 4) & 0xf];
            escaped += hex[c & 0xf];
        } else {
            escaped += c;
        }
    }
    return "{\"name\": \"" + escaped + "\"}";
}

// A refusal by the map is reported as an ordinary answer, such as "move-place p1: false", and not
// as an error text.
std::string answer(const std::string& name, const std::string& id, bool done)
{
    return name + " " + id + ": " + (done ? "true" : "false");
}

} // namespace

bool QxPlaceSteps::isRunTimePlaceStep(const std::string& name)
{
    return name == "add-place" || name == "move-place" || name == "resize-place" || name == "remove-place";
}

bool QxPlaceSteps::isRunTimePlaceSetting(const std::string& word)
{
    // rfind with position 0 matches only at the start of the word, so "size=5" is a setting and
    // "resize=5" is not.
    return word == "animated" || word.rfind("image=", 0) == 0 || word.rfind("size=", 0) == 0;
}

std::string QxPlaceSteps::checkRunTimePlaceStep(const std::string& name, const std::vector<std::string>& a)
{
    // a[0] is read for every step and a[1] for all but remove-place, so the caller must have made
    // sure of the number of arguments.
    if (a[0].empty())
        return name + " needs an id";
    if (name == "add-place") {
        if (!readPlacePosition(a[1], true))
            return "add-place takes a position LAT,LON@BUILDING/FLOOR, not '" + a[1] + "'";
        for (size_t i = 2; i < a.size(); ++i) {
            if (a[i].rfind("size=", 0) == 0 && !readScale(a[i].substr(5)))
                return "a place's size is a scale from 0 to 1000, not '" + a[i] + "'";
            if (a[i] == "animated")
                return "add-place takes image=URL and size=S, not 'animated'";
        }
    }
    if (name == "move-place" && !readPlacePosition(a[1], false))
        return "move-place takes a position LAT,LON or LAT,LON@BUILDING/FLOOR, not '" + a[1] + "'";
    if (name == "resize-place" && !readScale(a[1]))
        return "resize-place takes a scale from 0 to 1000, not '" + a[1] + "'";
    // The words after the first two are optional. Those of add-place were handled above; the other
    // steps accept nothing but "animated" there.
    for (size_t i = 2; i < a.size(); ++i)
        if (name != "add-place" && a[i] != "animated")
            return name + " takes only 'animated' after its arguments, not '" + a[i] + "'";
    return {};
}

std::string QxPlaceSteps::runRunTimePlaceStep(ZQRMapView& view, const std::string& name,
                                              const std::vector<std::string>& a)
{
    const std::string& id = a[0];
    // The size test keeps an id that happens to read "animated" from being taken for the flag.
    const bool animated = a.size() > 2 && a.back() == "animated";
    if (name == "add-place") {
        // This relies on the check having accepted the text. Because a floor is required, the
        // scene is never null here.
        const PlacePosition at = *readPlacePosition(a[1], true);
        std::string image;
        float scale = mscDefaultPlaceScale;
        // When a setting is given twice the later one wins: "size=10 size=30" adds the place with
        // scale 30.
        for (size_t i = 2; i < a.size(); ++i) {
            if (a[i].rfind("image=", 0) == 0)
                image = a[i].substr(6);
            else if (a[i].rfind("size=", 0) == 0)
                scale = *readScale(a[i].substr(5));
        }
        const bool done =
            view.addPlaceID(id, image, nameData(id), ZQRPosition(at.mLatitude, at.mLongitude, 0.0, at.mScene),
                            ZQRPlaceSize(scale), kAnchorModeDefault, ZQRAltitudeModeAbsolute, ZQRDisplayModeOnTop,
                            *ZQRPlaceOrientation::placeOrientationFacing(), ZQRPlaceVisibilityRamp());
        // The floor is noted only when the map took the place, so a refused add does not change
        // what a later move falls back on.
        if (done)
            mFloors[id] = at.mScene;
        return answer(name, id, done);
    }
    if (name == "move-place") {
        PlacePosition to = *readPlacePosition(a[1], false);
        // A bare LAT,LON keeps the place on its remembered floor. After an add on A/2, moving to
        // "12,34" stays on A/2; after a move to "12,34@A/3", later bare moves stay on A/3. For an
        // id with no remembered floor the scene passed on is null.
        if (!to.mScene) {
            const auto known = mFloors.find(id);
            to.mScene = known == mFloors.end() ? nullptr : known->second;
        }
        const bool done = view.setPlaceID(id, ZQRPosition(to.mLatitude, to.mLongitude, 0.0, to.mScene), animated);
        if (done)
            mFloors[id] = to.mScene;
        return answer(name, id, done);
    }
    if (name == "resize-place")
        return answer(name, id, view.setPlaceID(id, ZQRPlaceSize(*readScale(a[1])), animated));
    const bool done = view.removePlaceID(id);
    // Forgetting the floor keeps a place added later under this id from starting with an old one.
    if (done)
        mFloors.erase(id);
    return answer(name, id, done);
}

namespace {

// "#RRGGBB" or "#RRGGBBAA", hexadecimal digits in either case; none for anything else.
std::optional<platform::Color> readHexColor(const std::string& text)
{
    // Only these two lengths are allowed, which also guarantees that the loop below always finds
    // digits in pairs and fills at most four components.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
        return std::nullopt;
    const auto digit = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    // Alpha starts at 1, so a colour without its last pair is opaque.
    double components[4] = {1.0, 1.0, 1.0, 1.0};
    for (size_t i = 1, component = 0; i < text.size(); i += 2, ++component) {
        const int high = digit(text[i]), low = digit(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // "#FF8000" gives 1.0, 128 / 255 or about 0.502, and 0.0.
        components[component] = (high * 16 + low) / 255.0;
    }
    return platform::Color{components[0], components[1], components[2], components[3]};
}

} // namespace

bool QxPlaceSteps::isColorStep(const std::string& name)
{
    return name == "color" || name == "reset-color";
}

std::string QxPlaceSteps::checkColor(const std::string& name, const std::vector<std::string>& a)
{
    if (a[0].empty())
        return name + " needs a place";
    if (name == "color" && !readHexColor(a[1]))
        return "color takes #RRGGBB or #RRGGBBAA, not '" + a[1] + "'";
    return {};
}

std::string QxPlaceSteps::runColor(ZQRMapView& view, const std::string& name, const std::vector<std::string>& a)
{
    // The colour is read without a test because checkColor has accepted it. Unlike the place steps
    // above, a refusal here comes back as a reason, and success as an empty text.
    const bool done = name == "color" ? view.setPlaceID(a[0], *readHexColor(a[1])) : view.resetPlaceIDColor(a[0]);
    if (!done)
        return "the map has no place '" + a[0] + "' to colour";
    return {};
}
