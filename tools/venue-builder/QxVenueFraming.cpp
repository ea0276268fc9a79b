#include "QxVenueFraming.h"

#include "maths/QxAngles.h"

#include <algorithm>
#include <cmath>
#include <utility>

QxVenueFraming::QxVenueFraming(const QxVenueDescription& venue)
{
    std::vector<QxVenueDescription::Point> corners;
    bool first = true;
    for (const QxVenueDescription::Floor* floor : venue.getFloors()) {
        if (!floor->mOutlinePolygon.mRings.empty())
            corners.insert(corners.end(), floor->mOutlinePolygon.mRings[0].begin(),
                           floor->mOutlinePolygon.mRings[0].end());
        else
            for (const QxVenueDescription::Point& corner :
                 QxVenueDescription::makeRectangle(floor->mOutline).mRings[0])
                corners.push_back(corner);
        mLowestSlab = first ? floor->mElevation : std::min(mLowestSlab, floor->mElevation);
        mHighestSlab = first ? floor->mElevation : std::max(mHighestSlab, floor->mElevation);
        first = false;
    }
    const QxVenueGeometry geometry;
    mRectangle = geometry.computeMinimumRectangle(corners);
    if (mRectangle.mWidth >= (1.0 - mscSquareTolerance) * mRectangle.mLength &&
        std::fabs(mRectangle.mAngle) > 0.25 * M_PI) {
        mRectangle.mAngle += mRectangle.mAngle > 0.0 ? -0.5 * M_PI : 0.5 * M_PI;
        std::swap(mRectangle.mLength, mRectangle.mWidth);
    }
    // The camera's heading turns the scene the other way on the screen: a side at angle a from east lies
    // across the screen at the heading -a.
    mHeading = -qxToDegrees(mRectangle.mAngle);
    if (mHeading <= -90.0)
        mHeading += 180.0;
    // To a hundredth of a degree, as the files write it, and no negative zero.
    mHeading = std::round(mHeading * 100.0) / 100.0;
    mHeading = mHeading == 0.0 ? 0.0 : mHeading;
}

QxVenueFraming::StartView QxVenueFraming::computeStartView() const
{
    const double heading = qxToRadians(mHeading), pitch = qxToRadians(mscStartPitch);
    // The engine's view direction for that heading and pitch: clockwise from north, down below the horizon.
    const double aheadX = std::sin(heading) * std::cos(pitch), aheadY = std::cos(heading) * std::cos(pitch),
                 aheadZ = std::sin(pitch);
    const double depth = mHighestSlab - mLowestSlab;
    const double radius = 0.5 * std::sqrt(mRectangle.mLength * mRectangle.mLength +
                                          mRectangle.mWidth * mRectangle.mWidth + depth * depth);
    // A tenth more leaves a margin around the venue.
    const double distance = 1.1 * std::max(radius, 1.0) / std::sin(qxToRadians(mscHalfFieldOfView));
    StartView view;
    view.mX = mRectangle.mCentre.mX - distance * aheadX;
    view.mY = mRectangle.mCentre.mY - distance * aheadY;
    view.mHeight = 0.5 * (mLowestSlab + mHighestSlab) - distance * aheadZ;
    view.mHeading = mHeading;
    view.mPitch = mscStartPitch;
    view.mReach = distance + radius;
    return view;
}
