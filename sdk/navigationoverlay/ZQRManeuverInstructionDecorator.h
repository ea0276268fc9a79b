#pragma once
#include "sdk/navigationoverlay/ZQRPointInstructionDecorator.h"

// An instruction's maneuver marker at the end of its stretch of route, 1.5 above it, drawn over the map: an
// arrow lying flat and turned along the stretch's last leg for an ordinary maneuver; facing the camera for a
// change of floor or layer (types 12, 13, 15). The current instruction's marker is larger (route width × 9)
// and drawn over the others (-993); the others are route width × 7.5, ordered -800 minus their index.
//
// An instruction without positions has no end to stand at: it gets no marker. Main thread only.
class ZQRManeuverInstructionDecorator : public ZQRPointInstructionDecorator
{
public:
    static constexpr double mscCurrentScale = 9.0;
    static constexpr double mscOtherScale = 7.5;
    static constexpr int32_t mscCurrentZIndex = -993;
    // This minus the instruction's index.
    static constexpr int32_t mscOtherZIndex = -800;
    static constexpr float mscConstantSizeDistance = 150.0f;
    static constexpr double mscAltitude = 1.5;

    ZQRManeuverInstructionDecorator(const std::weak_ptr<ZQRResourceManager>& resourceManager,
                                    std::shared_ptr<ZQRPositionUtils> positionUtils, Instruction instruction,
                                    QxApplication::QxIApplication* application, int32_t maneuverType,
                                    double routeWidth, ZQRNavigationColorDictionaryPtr colors);

    // The marker's size and drawing order for that current instruction.
    void update(int32_t currentInstruction) override;

    void createManeuver();
    void loadTexture() { updateIconTexture(); }

    double getMRouteWidth() const { return mRouteWidth; }

private:
    double mRouteWidth;
};
