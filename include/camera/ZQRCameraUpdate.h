#pragma once
#include "camera/ZQRCameraTarget.h"
#include "camera/ZQRViewMode.h"

#include <functional>
#include <memory>
#include <vector>

class ZQRCameraDistanceRange;
class ZQRCameraHeading;
class ZQRCameraPitch;
class ZQRCameraUpdateBuilder;

// Where the host or a component wants the camera: targets to frame, view mode, heading, pitch, distance range
// and paddings (screen points). Made only through cameraUpdateWithBuilderBlock; immutable, shared as it is
// (std::shared_ptr<const ZQRCameraUpdate>). The builder's altitude bounds are folded into the distance range.
class ZQRCameraUpdate
{
public:
    // A builder with its defaults, filled by the callback (which may be empty), made into an update.
    static std::shared_ptr<const ZQRCameraUpdate>
    cameraUpdateWithBuilderBlock(const std::function<void(ZQRCameraUpdateBuilder&)>& block);
    explicit ZQRCameraUpdate(const ZQRCameraUpdateBuilder& builder);

    const std::vector<ZQRCameraTarget>& getTargets() const { return mTargets; }
    ZQRViewMode getViewMode() const { return mViewMode; }
    const std::shared_ptr<const ZQRCameraHeading>& getHeading() const { return mHeading; }
    double getPaddingTop() const { return mPaddingTop; }
    double getPaddingBottom() const { return mPaddingBottom; }
    double getPaddingLeft() const { return mPaddingLeft; }
    double getPaddingRight() const { return mPaddingRight; }
    const std::shared_ptr<const ZQRCameraPitch>& getPitch() const { return mPitch; }
    const std::shared_ptr<const ZQRCameraDistanceRange>& getDistanceRange() const { return mDistanceRange; }

    // True for the same object; false for null; otherwise equal view modes, paddings within
    // kDoublePrecision, and equal pitches, headings and distance ranges. The targets are not compared.
    bool isEqualToCameraUpdate(const ZQRCameraUpdate* other) const;

private:
    std::vector<ZQRCameraTarget> mTargets;
    ZQRViewMode mViewMode;
    std::shared_ptr<const ZQRCameraHeading> mHeading;
    double mPaddingTop;
    double mPaddingBottom;
    double mPaddingLeft;
    double mPaddingRight;
    std::shared_ptr<const ZQRCameraPitch> mPitch;
    std::shared_ptr<const ZQRCameraDistanceRange> mDistanceRange;
};
