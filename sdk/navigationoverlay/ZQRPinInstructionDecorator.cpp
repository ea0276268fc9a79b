/*
 * Builds a pin as a point with one icon marker and leaves its later life to the base class. The
 * constructor passes its arguments down, then createPin() picks the position by maneuver type,
 * fills in the descriptor and hands it to build(), which also asks for the icon.
 */
#include "sdk/navigationoverlay/ZQRPinInstructionDecorator.h"

#include "foundation/QxPosition.h"
#include "objects/QxPointDescriptor.h"
#include "routing/QxINavigationInstruction.h"

ZQRPinInstructionDecorator::ZQRPinInstructionDecorator(const std::weak_ptr<ZQRResourceManager>& resourceManager,
                                                       std::shared_ptr<ZQRPositionUtils> positionUtils,
                                                       Instruction instruction,
                                                       QxApplication::QxIApplication* application,
                                                       int32_t maneuverType,
                                                       ZQRNavigationColorDictionaryPtr colors)
    : ZQRPointInstructionDecorator(resourceManager, std::move(positionUtils), std::move(instruction), application,
                                   maneuverType, std::move(colors))
{
    // The base constructor has fetched the instance factory by now, which build() needs.
    createPin();
}

void ZQRPinInstructionDecorator::createPin()
{
    if (!mQxInstruction)
        return;
    // The start stands where the route leaves; waypoints and the end where their stretch arrives.
    std::optional<QxEngine::QxPosition> position;
    if (mManeuverType == eStart)
        position = mQxInstruction->getPosition();
    else
        position = lastPosition();
    if (!position)
        return;
    QxEngine::QxRefPtr<Qx3DModule::QxPointDescriptor> descriptor = makeDescriptor();
    // The pin fades in between camera distances 1 and 5, is fully shown up to 900 and is gone from
    // 1000 on; at 950 it is partly faded.
    descriptor->mStartVisible = 1.0;
    descriptor->mFullyVisible = 5.0;
    descriptor->mStartInvisible = 900.0;
    descriptor->mFullyInvisible = 1000.0;
    descriptor->mAnchorMode = QxEngine::eBottom;
    descriptor->mGeometryConstantSizeDistance = mscConstantSizeDistance;
    descriptor->mDrawOnTop = true;
    descriptor->mZIndex = mscZIndex;
    descriptor->mScale = mscScale;
    descriptor->mPosition = *position;
    build(descriptor);
}
