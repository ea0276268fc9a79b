/*
 * Places an icon marker at the last position of an instruction and adapts it to the current
 * instruction. The constructor fills a point descriptor and has the base class build the point
 * from it; update later sets scale and drawing order on that point, so it does nothing where no
 * point was built.
 */
#include "sdk/navigationoverlay/ZQRManeuverInstructionDecorator.h"

#include "foundation/QxPosition.h"
#include "objects/QxIconMarker.h"
#include "objects/QxMarker.h"
#include "objects/QxPoint.h"
#include "objects/QxPointDescriptor.h"
#include "routing/QxINavigationInstruction.h"
#include "sdk/positions/ZQRPositionUtils.h"

ZQRManeuverInstructionDecorator::ZQRManeuverInstructionDecorator(
    const std::weak_ptr<ZQRResourceManager>& resourceManager, std::shared_ptr<ZQRPositionUtils> positionUtils,
    Instruction instruction, QxApplication::QxIApplication* application, int32_t maneuverType, double routeWidth,
    ZQRNavigationColorDictionaryPtr colors)
    : ZQRPointInstructionDecorator(resourceManager, std::move(positionUtils), std::move(instruction), application,
                                   maneuverType, std::move(colors)),
      mRouteWidth(routeWidth)
{
    // Needs the instruction, position utilities and maneuver type that the base constructor has
    // stored.
    createManeuver();
}

void ZQRManeuverInstructionDecorator::createManeuver()
{
    const std::optional<QxEngine::QxPosition> last = lastPosition();
    if (!last)
        return;
    QxEngine::QxRefPtr<Qx3DModule::QxPointDescriptor> descriptor = makeDescriptor();
    // The visible range opens at 0 without a fade-in and closes between 900 and 1000.
    descriptor->mStartVisible = 0.0;
    descriptor->mFullyVisible = 0.0;
    descriptor->mStartInvisible = 900.0;
    descriptor->mFullyInvisible = 1000.0;
    descriptor->mGeometryConstantSizeDistance = mscConstantSizeDistance;
    descriptor->mPosition = *last;
    // Replaces whatever height the copied route position carried.
    descriptor->mPosition.mZOrAltitude = mscAltitude;
    if (mManeuverType == eGoDown || mManeuverType == eGoUp || mManeuverType == eChangeLayer) {
        descriptor->mOrientationConstraints = QxEngine::QxOrientationConstraints{2, 2, 1};
    } else {
        // Flat on the floor, pointing along the last leg.
        descriptor->mOrientationConstraints = QxEngine::QxOrientationConstraints{0, 0, 0};
        const std::vector<QxEngine::QxPosition>& positions = mQxInstruction->getPositions();
        // A heading takes two positions: for A, B, C it is that from B to C. With fewer, or
        // without position utilities, the descriptor keeps the orientation it came with.
        if (positions.size() >= 2 && mPositionUtils)
            descriptor->mOrientation.mFirst =
                mPositionUtils->computeHeadingAngleFromA(positions[positions.size() - 2], positions.back());
    }
    descriptor->mAnchorMode = QxEngine::eCenter;
    descriptor->mDrawOnTop = true;
    build(descriptor);
}

// With a route width of 2 the current marker gets scale 18 and the others 15. Instruction 3 has
// order -803 while it is not current and -993 while it is.
void ZQRManeuverInstructionDecorator::update(int32_t currentInstruction)
{
    if (!mPoint || !mQxInstruction)
        return;
    const int32_t index = static_cast<int32_t>(mQxInstruction->getIndex());
    const bool current = index == currentInstruction;
    const double scale = mRouteWidth * (current ? mscCurrentScale : mscOtherScale);
    const QxEngine::QxRefPtr<Qx3DModule::QxMarker> marker = mPoint->editMarker(0);
    // A marker that is missing or no icon goes unscaled, but the point still gets its drawing
    // order.
    if (Qx3DModule::QxIconMarker* icon = marker ? marker->asIconMarker() : nullptr)
        icon->setScale(static_cast<float>(scale));
    mPoint->setZIndex(current ? mscCurrentZIndex : mscOtherZIndex - index);
}
