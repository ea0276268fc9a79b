#pragma once

#include <cstdint>

namespace QxEngine {

// Where a point's altitude is measured from.
enum QxAltitudeMode : std::int32_t
{
    // The altitude is added to the height of the ground under the point.
    eRelativeToGround = 0,
    eAbsolute = 1
};

// Which point of the box around a point's markers sits on the point's position.
enum QxAnchorMode : std::int32_t
{
    eTopLeft = 0,
    eTop = 1,
    eTopRight = 2,
    eLeft = 3,
    eCenter = 4,
    eRight = 5,
    eBottomLeft = 6,
    eBottom = 7,
    eBottomRight = 8
};

// How a point's markers are sized and laid out.
enum QxSizePolicy : std::int32_t
{
    // Side by side on one line, at their own size.
    eConstantScale = 0,
    // As eConstantScale, scaled so that the line fits the point's bounding rectangle.
    eFitRectangle = 1,
    // Words flowed into lines inside the rectangle, scaled with the camera's distance, hidden while they do
    // not all fit.
    eRectangleMultiline = 2,
    // Words flowed into lines and shrunk once until they all fit the rectangle.
    eFixedRectangleMultiline = 3
};

// How the camera turns a point about each of its axes: 0 not at all, 1 by half a turn when the point's axis
// points along the camera's, 2 following the camera's own angle.
struct QxOrientationConstraints
{
    std::int32_t mHeading = 2;
    std::int32_t mPitch = 2;
    std::int32_t mRoll = 1;
};

} // namespace QxEngine
