#pragma once
#include "sdk/navigationoverlay/ZQRPointInstructionDecorator.h"

// A pin at the start (type 10, at the instruction's own position), at a waypoint (16) or at the end (11) of
// a route (at the end of the instruction's stretch, at the altitude given there), standing on its point and
// drawn over the map; it looks the same whatever the current instruction.
//
// A waypoint or end pin of an instruction without positions has no place to stand: it gets no pin. Main
// thread only.
class ZQRPinInstructionDecorator : public ZQRPointInstructionDecorator
{
public:
    static constexpr int32_t mscZIndex = -994;
    static constexpr float mscScale = 20.0f;
    static constexpr float mscConstantSizeDistance = 200.0f;

    ZQRPinInstructionDecorator(const std::weak_ptr<ZQRResourceManager>& resourceManager,
                               std::shared_ptr<ZQRPositionUtils> positionUtils, Instruction instruction,
                               QxApplication::QxIApplication* application, int32_t maneuverType,
                               ZQRNavigationColorDictionaryPtr colors);

    // A pin does not change with the current instruction.
    void update(int32_t) override {}

    void createPin();
};
