#pragma once
#include "sdk/framework/ZQRSignal.h"

#include <memory>

class ZQRManipulator;

// The drag manipulator is fitted to the map: its altitude range and boundary test can be asked of the
// manipulator component. One of the three signals the explore solver waits for. Holds the component weakly.
class ZQRManipulatorReadySignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRManipulatorReadySignal";

    explicit ZQRManipulatorReadySignal(std::weak_ptr<ZQRManipulator> manipulator)
        : ZQRSignal(mscClassName), mManipulator(std::move(manipulator))
    {}

    // Null once the component is gone.
    std::shared_ptr<ZQRManipulator> getMManipulator() const { return mManipulator.lock(); }

private:
    std::weak_ptr<ZQRManipulator> mManipulator;
};
