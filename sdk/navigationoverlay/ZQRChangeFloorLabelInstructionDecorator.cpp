/*
 * Builds a floor-change label for one instruction and shows or removes it through the overlay view
 * manager. The constructor prepares the anchor, the title and the view, and requests the icon,
 * which reaches the view through a callback. Nothing appears until setVisible(true), which needs
 * both a view and a converted position. New colours only trigger another icon request, and
 * dispose() removes the label and cuts off pending icons.
 */
#include "sdk/navigationoverlay/ZQRChangeFloorLabelInstructionDecorator.h"

#include "foundation/QxPosition.h"
#include "framework/ZQRAnchorMode.h"
#include "platform/runtime/Application.h"
#include "routing/QxINavigationInstruction.h"
#include "sdk/loading/ZQRResourceManager.h"
#include "sdk/navigation/ZQRNavigationUtils.h"
#include "sdk/navigationoverlay/ZQRInstructionOverlayView.h"
#include "sdk/overlays/ZQROverlayViewManager.h"
#include "sdk/parameters/ZQRThemeLoader.h"
#include "sdk/places/ZQRVenueLayout.h"
#include "sdk/positions/ZQRPositionUtils.h"

ZQRChangeFloorLabelInstructionDecorator::ZQRChangeFloorLabelInstructionDecorator(
    const std::weak_ptr<ZQRResourceManager>& resourceManager, std::shared_ptr<ZQRPositionUtils> positionUtils,
    Instruction instruction, Instruction nextInstruction, QxApplication::QxIApplication*, int32_t maneuverType,
    double, std::shared_ptr<ZQROverlayViewManager> overlayViewManager,
    const std::weak_ptr<ZQRVenueLayout>& venueLayout, ZQRNavigationColorDictionaryPtr colors)
    : mManeuverType(maneuverType), mQxInstruction(std::move(instruction)),
      mQxNextInstruction(std::move(nextInstruction)), mResourceManager(resourceManager),
      mPositionUtils(std::move(positionUtils)), mOverlayViewManager(std::move(overlayViewManager)),
      mVenueLayout(venueLayout), mColorDictionary(std::move(colors))
{
    // Runs once the members are initialised, because it reads the instructions, the helpers and
    // the colours from them.
    createChangeFloorLabel();
}

ZQRChangeFloorLabelInstructionDecorator::~ZQRChangeFloorLabelInstructionDecorator()
{
    dispose();
}

std::string ZQRChangeFloorLabelInstructionDecorator::viewID() const
{
    // The same ID serves for adding and removing, so it depends on nothing but the instruction's
    // index; without an instruction it falls back to 0.
    const int index = mQxInstruction ? static_cast<int>(mQxInstruction->getIndex()) : 0;
    return "ZQRChangeFloorLabelInstructionDecorator-" + std::to_string(index);
}

void ZQRChangeFloorLabelInstructionDecorator::createChangeFloorLabel()
{
    // An instruction without positions is not settled: it has no end to stand at.
    if (!mQxInstruction || mQxInstruction->getPositions().empty())
        return;
    // A copy of the last position: x and y are kept and only the height is replaced.
    QxEngine::QxPosition anchor = mQxInstruction->getPositions().back();
    anchor.mZOrAltitude = mscAltitude;
    ZQRPosition position(0.0, 0.0, 0.0);
    // The result is kept apart from the position: after a failure mPosition still holds a value,
    // which setVisible() must not use.
    mPositionConverted =
        mPositionUtils && mPositionUtils->convertQxPosition(anchor, mQxInstruction->getLayerName(), position);
    mPosition = position;

    // The title stays empty when the layout is gone, there is no next instruction or its layer has
    // no display name; the bubble is made all the same.
    std::string title;
    if (const std::shared_ptr<ZQRVenueLayout> venueLayout = mVenueLayout.lock(); venueLayout && mQxNextInstruction)
        title = venueLayout->getDisplayNameForLayerName(mQxNextInstruction->getLayerName()).value_or("");

    std::weak_ptr<ZQRThemeLoader> theme;
    if (mOverlayViewManager)
        theme =
            std::dynamic_pointer_cast<ZQRThemeLoader>(mOverlayViewManager->getTopLevelComponent("themeLoader"));
    // Made now rather than when the icon comes: the overlay's ready signal may show the bubble before that.
    mView = ZQRInstructionOverlayView::make(title, nullptr, mManeuverType != eGoDown, theme);
    // The first icon gets a transparent stroke; those requested later by updateIconTexture() keep
    // the background colour as stroke.
    requestIcon(true);
}

void ZQRChangeFloorLabelInstructionDecorator::updateIconTexture()
{
    requestIcon(false);
}

void ZQRChangeFloorLabelInstructionDecorator::requestIcon(bool transparentStroke)
{
    const std::optional<std::string> name = ZQRNavigationUtils::imageForManeuverType(mManeuverType);
    const std::optional<ZQRNavigationColors::StateColors> colors =
        ZQRNavigationColors::colorsOfState(mColorDictionary, ZQRNavigationColors::mscCurrent);
    const std::shared_ptr<ZQRResourceManager> resourceManager = mResourceManager.lock();
    // If anything is missing, the icon already shown stays. Returning before a ticket is taken
    // also leaves an earlier request valid.
    if (!mView || !name || !colors || !resourceManager)
        return;
    platform::Color stroke = colors->mBackground;
    if (transparentStroke)
        stroke.alpha = 0.0;
    // Only the newest request sets the icon: a cached image comes within the call, another a turn later.
    const ZQRLatestRequest::Ticket ticket = mRequests.next();
    resourceManager->getImage(*name, colors->mForeground, colors->mBackground, stroke,
                              [this, ticket](const ZQRResourceManager::ImagePtr& image) {
                                  // The ticket is tested before mView is read through the captured
                                  // pointer, so a request invalidated by dispose() does not touch
                                  // the decorator.
                                  if (ticket.isLatest() && mView)
                                      mView->updateImage(image);
                              });
}

void ZQRChangeFloorLabelInstructionDecorator::updateColors(int32_t, const ZQRNavigationColorDictionaryPtr& colors)
{
    // The dictionary must be replaced first, since requestIcon() takes its colours from the
    // member.
    mColorDictionary = colors;
    updateIconTexture();
}

void ZQRChangeFloorLabelInstructionDecorator::setVisible(bool visible)
{
    if (!mOverlayViewManager)
        return;
    if (!visible) {
        // Removal needs only the ID, so it does not depend on a view or a converted position.
        mOverlayViewManager->removeOverlayViewID(viewID());
        return;
    }
    if (!mView || !mPosition || !mPositionConverted)
        return;
    // The pointer's tip is at the leading edge.
    const ZQRAnchorMode mode =
        platform::Application::sharedApplication().isRightToLeft() ? ZQRAnchorModeRight : ZQRAnchorModeLeft;
    mOverlayViewManager->addOverlayViewID(viewID(), mView, *mPosition, mode);
}

void ZQRChangeFloorLabelInstructionDecorator::dispose()
{
    setVisible(false);
    // Without a view, a later setVisible(true) shows nothing and a later updateColors() requests
    // no icon.
    mView = nullptr;
    mRequests.invalidate();
}
