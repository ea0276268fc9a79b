#pragma once
#include "camera/ZQRCameraTarget.h"
#include "camera/ZQRViewMode.h"

#include <cmath>
#include <memory>
#include <vector>

class ZQRCameraDistanceRange;
class ZQRCameraHeading;
class ZQRCameraPitch;

// What a camera update is made from; filled by the host's callback in
// ZQRCameraUpdate::cameraUpdateWithBuilderBlock. Defaults: no targets, view mode unknown, current heading, current
// pitch, current altitude range, zero paddings (screen points kept free at the edges when targets are framed), no
// altitude bounds (NaN, metres). Heading, pitch and distance range are immutable objects, so keeping them is
// keeping a copy.
class ZQRCameraUpdateBuilder
{
public:
    ZQRCameraUpdateBuilder();

    const std::vector<ZQRCameraTarget>& getTargets() const { return mTargets; }
    void setTargets(std::vector<ZQRCameraTarget> targets) { mTargets = std::move(targets); }
    ZQRViewMode getViewMode() const { return mViewMode; }
    void setViewMode(ZQRViewMode viewMode) { mViewMode = viewMode; }
    const std::shared_ptr<const ZQRCameraHeading>& getHeading() const { return mHeading; }
    // A null heading keeps the one set before.
    void setHeading(std::shared_ptr<const ZQRCameraHeading> heading);
    double getPaddingTop() const { return mPaddingTop; }
    void setPaddingTop(double padding) { mPaddingTop = padding; }
    double getPaddingBottom() const { return mPaddingBottom; }
    void setPaddingBottom(double padding) { mPaddingBottom = padding; }
    double getPaddingLeft() const { return mPaddingLeft; }
    void setPaddingLeft(double padding) { mPaddingLeft = padding; }
    double getPaddingRight() const { return mPaddingRight; }
    void setPaddingRight(double padding) { mPaddingRight = padding; }
    // When either bound is a number, the update's distance range is the altitude range of the two (a NaN
    // bound there takes that range's default) instead of getDistanceRange().
    double getMinAltitude() const { return mMinAltitude; }
    void setMinAltitude(double altitude) { mMinAltitude = altitude; }
    double getMaxAltitude() const { return mMaxAltitude; }
    void setMaxAltitude(double altitude) { mMaxAltitude = altitude; }
    const std::shared_ptr<const ZQRCameraPitch>& getPitch() const { return mPitch; }
    // A null pitch keeps the one set before.
    void setPitch(std::shared_ptr<const ZQRCameraPitch> pitch);
    const std::shared_ptr<const ZQRCameraDistanceRange>& getDistanceRange() const { return mDistanceRange; }
    // A null range keeps the one set before.
    void setDistanceRange(std::shared_ptr<const ZQRCameraDistanceRange> distanceRange);

private:
    std::vector<ZQRCameraTarget> mTargets;
    ZQRViewMode mViewMode = ZQRViewMode::eUnknown;
    std::shared_ptr<const ZQRCameraHeading> mHeading;
    double mPaddingTop = 0.0;
    double mPaddingBottom = 0.0;
    double mPaddingLeft = 0.0;
    double mPaddingRight = 0.0;
    double mMinAltitude = NAN;
    double mMaxAltitude = NAN;
    std::shared_ptr<const ZQRCameraPitch> mPitch;
    std::shared_ptr<const ZQRCameraDistanceRange> mDistanceRange;
};
