#pragma once
#include "sdk/framework/ZQRSignal.h"

#include <memory>

class ZQRPositionUtils;

// The position utilities of the loaded map exist: posted by the utilities controller, heard by every
// component that converts positions. Held weakly: the controller owns the utilities, and a component keeps
// its own reference for as long as it needs them.
class ZQRPositionUtilsReadySignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRPositionUtilsReadySignal";

    explicit ZQRPositionUtilsReadySignal(std::weak_ptr<ZQRPositionUtils> positionUtils)
        : ZQRSignal(mscClassName), mPositionUtils(std::move(positionUtils))
    {}

    // Null once the controller has replaced or dropped them.
    std::shared_ptr<ZQRPositionUtils> getMPositionUtils() const { return mPositionUtils.lock(); }

private:
    std::weak_ptr<ZQRPositionUtils> mPositionUtils;
};
