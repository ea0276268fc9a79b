/*
 * Pins text labels to the map and takes them off again. check validates the words of a step, and
 * pin then reads the same words without testing them again, so check has to come first. The labels
 * are kept in mLabels by id, and an entry is changed only after the map view has accepted the
 * operation.
 */
#include "QxPinSteps.h"

#include "camera/ZQRSceneContext.h"
#include "framework/ZQRAnchorMode.h"
#include "framework/ZQRMapView.h"
#include "framework/ZQRPosition.h"
#include "platform/drawing/Color.h"
#include "platform/views/Label.h"

#include <cmath>
#include <cstdlib>
#include <optional>

namespace {

// Points of room on the left and on the right of the label's text.
constexpr double mscPadding = 6.0;

// LAT,LON@BUILDING/FLOOR: the position of that floor; nothing when the text is not of that form.
std::optional<ZQRPosition> readPosition(const std::string& text)
{
    const size_t at = text.find('@'), comma = text.find(',');
    // The comma must come before the '@'. "12,34@A/2" gives latitude 12, longitude 34, building A
    // and floor 2; further slashes would belong to the floor.
    if (at == std::string::npos || comma == std::string::npos || comma > at)
        return std::nullopt;
    const size_t slash = text.find('/', at);
    if (slash == std::string::npos || slash == at + 1 || slash + 1 == text.size())
        return std::nullopt;
    const std::string latitude = text.substr(0, comma), longitude = text.substr(comma + 1, at - comma - 1);
    char* end = nullptr;
    const double lat = std::strtod(latitude.c_str(), &end);
    // The number must fill its whole part, and "nan" or "inf", which strtod accepts, are refused.
    if (latitude.empty() || *end || !std::isfinite(lat))
        return std::nullopt;
    const double lon = std::strtod(longitude.c_str(), &end);
    if (longitude.empty() || *end || !std::isfinite(lon))
        return std::nullopt;
    return ZQRPosition(
        lat, lon, 0.0,
        std::make_shared<ZQRSceneContext>(text.substr(at + 1, slash - at - 1), text.substr(slash + 1)));
}

// An '@' alone decides that a text is meant as a position, so a place id containing one cannot be
// pinned. Text without it is taken as a place, even with a comma.
bool isPositionText(const std::string& text)
{
    return text.find('@') != std::string::npos;
}

} // namespace

std::string QxPinSteps::check(const std::vector<std::string>& a)
{
    if (a[0].empty())
        return "pin needs an id";
    if (isPositionText(a[1]) && !readPosition(a[1]))
        return "pin takes a place or LAT,LON@BUILDING/FLOOR, not '" + a[1] + "'";
    // Exactly one digit is allowed, because pin turns just the first character into the mode.
    if (a.size() > 2 && (a[2].size() != 1 || a[2][0] < '0' || a[2][0] > '8'))
        return "a pin's anchor mode is a number from 0 to 8, not '" + a[2] + "'";
    return {};
}

std::string QxPinSteps::pin(ZQRMapView& view, const std::vector<std::string>& a)
{
    const std::string& id = a[0];
    const int64_t mode = a.size() > 2 ? int64_t(a[2][0] - '0') : int64_t(kAnchorModeDefault);
    auto label = std::make_shared<platform::Label>();
    label->setText(id);
    label->setFontSize(14.0);
    label->setBold(true);
    label->setTextColor(platform::Color{1.0, 1.0, 1.0, 1.0});
    label->setBackgroundColor(platform::Color{0.80, 0.20, 0.35, 1.0});
    label->setCornerRadius(6.0);
    label->setTextAlignment(platform::TextStyle::Alignment::eCenter);
    const platform::Size text = label->intrinsicContentSize();
    // Text measuring 40.2 by 16.7 gets a frame of 53 by 23: 41 + 12 and 17 + 6.
    label->setFrame({{0.0, 0.0}, {std::ceil(text.width) + 2 * mscPadding, std::ceil(text.height) + mscPadding}});

    const std::optional<ZQRPosition> position = readPosition(a[1]);
    const bool pinned = position ? view.addOverlayViewID(id, label, *position, mode)
                                 : view.addOverlayViewID(id, label, a[1], mode);
    if (!pinned)
        return "the map pins nothing at '" + a[1] + "'";
    // Pinning again under the same id replaces the held label; a refused pin leaves the earlier
    // one in place.
    mLabels[id] = label;
    return {};
}

std::string QxPinSteps::unpin(ZQRMapView& view, const std::string& id)
{
    // An id this session did not pin is refused before the view is asked.
    if (!mLabels.count(id) || !view.removeOverlayViewID(id))
        return "no label '" + id + "' is pinned";
    mLabels.erase(id);
    return {};
}
