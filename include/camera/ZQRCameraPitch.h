#pragma once
#include <memory>

// The pitch a camera update asks for, one of three kinds: keep the camera's (ZQRCameraPitchCurrent), the
// explore pitch of the parameters (ZQRCameraPitchDefault), or a value in degrees (ZQRCameraPitchValue). Only
// the kinds are made, through the factories here. Immutable: a copy is the same object.
class ZQRCameraPitch : public std::enable_shared_from_this<ZQRCameraPitch>
{
public:
    // The pitch of a value made from a NaN, in degrees.
    static constexpr double mscDefaultPitch = -55.0;
    // The range a value is clamped to, in degrees: from nearly straight down to just below level (a level
    // camera would look along the floors and divide by a zero sine).
    static constexpr double mscMinPitch = -89.0;
    static constexpr double mscMaxPitch = -1.0;

    virtual ~ZQRCameraPitch() = default;

    static std::shared_ptr<const ZQRCameraPitch> cameraPitchCurrent();
    static std::shared_ptr<const ZQRCameraPitch> cameraPitchDefault();
    // A NaN becomes mscDefaultPitch; then the value is clamped to [mscMinPitch, mscMaxPitch].
    static std::shared_ptr<const ZQRCameraPitch> cameraPitchWithPitch(double pitch);

    // True for the same object; otherwise the kind's own equality: a value of another kind is never equal.
    bool isEqualToPitch(const ZQRCameraPitch* other) const;
    virtual bool isEqual(const ZQRCameraPitch* other) const = 0;
    // The same object; a pitch is always shared, as the factories make it.
    std::shared_ptr<const ZQRCameraPitch> copy() const { return shared_from_this(); }
};
