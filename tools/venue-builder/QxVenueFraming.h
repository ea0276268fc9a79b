#pragma once

#include "QxVenueDescription.h"
#include "QxVenueGeometry.h"

// How a venue is first seen: along its main axis, the longer side of the smallest rectangle at any angle
// around the outer rings of the floors' and the site's outlines, which runs across the screen (not around
// the buildings' footprints: one drawn without an outline has the box around its floors, which holds no
// slant). Every place of the map database carries the same heading, so that the camera keeps its bearing
// from the global view to a building and to a room. Holds no reference to the description.
class QxVenueFraming
{
public:
    // Where the configuration's camera starts: looking down at mscStartPitch across the main axis at the
    // centre of the venue's box (the outlines' rectangle from the lowest slab to the highest), from far
    // enough that the sphere around the box fits a cone of mscHalfFieldOfView with a tenth to spare. That
    // cone is the engine's own field of view (52 degrees over 400 pixels), which the host program's
    // engine-only drawing spreads across any window's width: the venue shows whole across most of it. The
    // map view fits its first view to its own window; this is only what is drawn before.
    struct StartView
    {
        // Scene metres.
        double mX = 0.0, mY = 0.0, mHeight = 0.0;
        // Degrees: the engine's heading (clockwise from looking north) and a pitch that looks down below 0.
        double mHeading = 0.0;
        double mPitch = 0.0;
        // Metres from the camera to the far side of the venue.
        double mReach = 0.0;
    };

    static constexpr double mscStartPitch = -45.0;
    // Degrees.
    static constexpr double mscHalfFieldOfView = 26.0;
    // Rectangles whose sides differ by less than this share count as square: their axis is the side nearer
    // east-west, so that a square venue is not turned by a drawing's slant of a few centimetres.
    static constexpr double mscSquareTolerance = 0.05;

    explicit QxVenueFraming(const QxVenueDescription& venue);

    // Degrees, in (-90, 90]: the engine camera's heading that has the main axis across the screen, the
    // one of the two that looks more northward.
    double getHeading() const { return mHeading; }
    const QxVenueGeometry::OrientedRect& getRectangle() const { return mRectangle; }
    StartView computeStartView() const;

private:
    QxVenueGeometry::OrientedRect mRectangle;
    double mHeading = 0.0;
    double mLowestSlab = 0.0;
    double mHighestSlab = 0.0;
};
