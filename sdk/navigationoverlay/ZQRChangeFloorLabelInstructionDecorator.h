#pragma once
#include "foundation/QxReferenced.h"
#include "framework/ZQRPosition.h"
#include "sdk/navigationoverlay/ZQRInstructionDecorator.h"
#include "sdk/utilities/ZQRLatestRequest.h"

#include <memory>
#include <optional>
#include <string>

class ZQRInstructionOverlayView;
class ZQROverlayViewManager;
class ZQRPositionUtils;
class ZQRResourceManager;
class ZQRVenueLayout;

namespace QxApplication {
class QxIApplication;
}
namespace QxNavigationModule {
class QxINavigationInstruction;
}

// The bubble at the end of a floor-changing instruction (maneuver 12, go up, or 13, go down) that names the
// floor of the next instruction, with the go-up or go-down icon sliding through it. The bubble is an overlay
// view: the overlay view manager pins it, at 1.5 above the instruction's last position, by the middle of its
// leading edge (its left edge, or its right edge in a right-to-left layout), where its pointer's tip is.
//
// The bubble is made at once, without its icon; the icon, recoloured in the current-state colours, is set
// when the resource manager delivers it (only the newest request sets it), so that showing the bubble never
// waits for the icon. An instruction without positions has no end to stand at: it gets no bubble. A position
// that cannot be converted to a public one shows nothing. Main thread only.
class ZQRChangeFloorLabelInstructionDecorator : public ZQRInstructionDecorator
{
public:
    using Instruction = QxEngine::QxConstRefPtr<QxNavigationModule::QxINavigationInstruction>;

    static constexpr double mscAltitude = 1.5;

    // The route width has no effect on the bubble.
    ZQRChangeFloorLabelInstructionDecorator(
        const std::weak_ptr<ZQRResourceManager>& resourceManager, std::shared_ptr<ZQRPositionUtils> positionUtils,
        Instruction instruction, Instruction nextInstruction, QxApplication::QxIApplication* application,
        int32_t maneuverType, double routeWidth, std::shared_ptr<ZQROverlayViewManager> overlayViewManager,
        const std::weak_ptr<ZQRVenueLayout>& venueLayout, ZQRNavigationColorDictionaryPtr colors);
    ~ZQRChangeFloorLabelInstructionDecorator() override;

    // The bubble does not change with the current instruction.
    void update(int32_t) override {}
    // Keeps the dictionary and asks the icon again.
    void updateColors(int32_t currentInstruction, const ZQRNavigationColorDictionaryPtr& colors) override;
    // Hands the bubble to the overlay view manager, or takes it back.
    void setVisible(bool visible) override;
    void dispose() override;

    // Anchor, title and the bubble, then its icon.
    void createChangeFloorLabel();
    // Asks the icon again (new colours).
    void updateIconTexture();

    // "ZQRChangeFloorLabelInstructionDecorator-<instruction index>".
    std::string viewID() const;

    int32_t getMManeuverType() const { return mManeuverType; }
    const Instruction& getMQxInstruction() const { return mQxInstruction; }
    const Instruction& getMQxNextInstruction() const { return mQxNextInstruction; }
    // Null for an instruction without positions, and after dispose.
    const std::shared_ptr<ZQRInstructionOverlayView>& getMView() const { return mView; }
    // None for an instruction without positions.
    const std::optional<ZQRPosition>& getMPosition() const { return mPosition; }
    const ZQRNavigationColorDictionaryPtr& getMColorDictionary() const { return mColorDictionary; }

private:
    // Asks the icon in the colours of the current state, the stroke being the background colour, made
    // transparent or not; the answer goes to the bubble.
    void requestIcon(bool transparentStroke);

    int32_t mManeuverType;
    Instruction mQxInstruction;
    Instruction mQxNextInstruction;
    std::weak_ptr<ZQRResourceManager> mResourceManager;
    std::shared_ptr<ZQRPositionUtils> mPositionUtils;
    std::shared_ptr<ZQROverlayViewManager> mOverlayViewManager;
    std::shared_ptr<ZQRInstructionOverlayView> mView;
    std::optional<ZQRPosition> mPosition;
    // Whether the position utilities could convert the anchor: only then is the bubble handed over.
    bool mPositionConverted = false;
    std::weak_ptr<ZQRVenueLayout> mVenueLayout;
    ZQRNavigationColorDictionaryPtr mColorDictionary;
    ZQRLatestRequest mRequests;
};
