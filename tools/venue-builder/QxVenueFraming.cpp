#include "QxVenueFraming.h"

#include "foundation/QxAngles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

struct Vec
{
    double mX, mY, mZ;
    Vec operator-(const Vec& o) const { return {mX - o.mX, mY - o.mY, mZ - o.mZ}; }
    Vec operator*(double k) const { return {mX * k, mY * k, mZ * k}; }
    double dot(const Vec& o) const { return mX * o.mX + mY * o.mY + mZ * o.mZ; }
};

} // namespace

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
    // The engine's axes for that heading and pitch: clockwise from north, down below the horizon.
    const Vec ahead{std::sin(heading) * std::cos(pitch), std::cos(heading) * std::cos(pitch), std::sin(pitch)};
    const Vec right{std::cos(heading), -std::sin(heading), 0.0};
    const Vec up{-std::sin(heading) * std::sin(pitch), -std::cos(heading) * std::sin(pitch), std::cos(pitch)};
    const Vec centre{mRectangle.mCentre.mX, mRectangle.mCentre.mY, 0.5 * (mLowestSlab + mHighestSlab)};
    const double c = std::cos(mRectangle.mAngle), s = std::sin(mRectangle.mAngle);
    const double halfLength = std::max(0.5 * mRectangle.mLength, 1.0),
                 halfWidth = std::max(0.5 * mRectangle.mWidth, 1.0);
    std::array<Vec, 8> box;
    for (size_t i = 0; i < box.size(); ++i) {
        const double u = (i & 1) ? halfLength : -halfLength, v = (i & 2) ? halfWidth : -halfWidth;
        box[i] = {centre.mX + u * c - v * s, centre.mY + u * s + v * c, (i & 4) ? mHighestSlab : mLowestSlab};
    }
    // The engine's field of view: 52 degrees over 400 pixels, one pixel's tangent the same across and up.
    const double pixel = std::tan(qxToRadians(26.0)) / 200.0;
    // A twentieth of the window stays free around the venue.
    const double spanX = 0.95 * 0.5 * mscReferenceWidth * pixel, spanY = 0.95 * 0.5 * mscReferenceHeight * pixel;
    const auto fits = [&](double distance) {
        const Vec eye = centre - ahead * distance;
        for (const Vec& corner : box) {
            const Vec v = corner - eye;
            const double depth = v.dot(ahead);
            if (!(depth > 0.0) || std::fabs(v.dot(right)) > spanX * depth || std::fabs(v.dot(up)) > spanY * depth)
                return false;
        }
        return true;
    };
    double near = 0.0, far = 1.0;
    while (!fits(far) && far < 1e7)
        far *= 2.0;
    for (int i = 0; i < 48; ++i) {
        const double middle = 0.5 * (near + far);
        (fits(middle) ? far : near) = middle;
    }
    const Vec eye = centre - ahead * far;
    StartView view;
    view.mX = eye.mX;
    view.mY = eye.mY;
    view.mHeight = eye.mZ;
    view.mHeading = mHeading;
    view.mPitch = mscStartPitch;
    double radius = 0.0;
    for (const Vec& corner : box)
        radius = std::max(radius, std::sqrt((corner - centre).dot(corner - centre)));
    view.mReach = far + radius;
    return view;
}
