/*
 * Carries the shared life of a point with one icon: fetching the engine services, building the
 * point, recolouring its icon and showing or hiding it. A derived class calls makeDescriptor(),
 * completes the result and passes it to build(); the point then stays off the map until
 * setVisible(true). Icons arrive through a callback of the resource manager, so a request ticket
 * decides whether a delivery still counts. After dispose() there is no point, and showing, hiding
 * or a late image has no effect.
 */
#include "sdk/navigationoverlay/ZQRPointInstructionDecorator.h"

#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "archive/QxInstanceFactory.h"
#include "foundation/QxPosition.h"
#include "objects/QxIconMarker.h"
#include "objects/QxIconMarkerDescriptor.h"
#include "objects/QxMarker.h"
#include "objects/QxPoint.h"
#include "objects/QxPointDescriptor.h"
#include "renderer/QxITexture.h"
#include "routing/QxINavigationInstruction.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxLayerManager.h"
#include "sdk/loading/ZQRResourceManager.h"
#include "sdk/navigation/ZQRNavigationUtils.h"
#include "sdk/positions/ZQRPositionUtils.h"

ZQRPointInstructionDecorator::ZQRPointInstructionDecorator(
    const std::weak_ptr<ZQRResourceManager>& resourceManager, std::shared_ptr<ZQRPositionUtils> positionUtils,
    Instruction instruction, QxApplication::QxIApplication* application, int32_t maneuverType,
    ZQRNavigationColorDictionaryPtr colors)
    : mManeuverType(maneuverType), mQxInstruction(std::move(instruction)), mResourceManager(resourceManager),
      mPositionUtils(std::move(positionUtils)), mColorDictionary(std::move(colors))
{
    // Only the services are fetched here; no point exists until a derived class calls build().
    // Without an application or engine both pointers stay null, and build() makes nothing.
    if (QxEngine::QxIEngine* engine = application ? application->getEngine() : nullptr) {
        mQxInstanceFactory = engine->getInstanceFactory();
        mQxLayerManager = engine->getLayerManager();
    }
}

ZQRPointInstructionDecorator::~ZQRPointInstructionDecorator()
{
    // The derived part is already gone while a base destructor runs, so this call runs this
    // class's own dispose().
    dispose();
}

QxEngine::QxRefPtr<Qx3DModule::QxPointDescriptor> ZQRPointInstructionDecorator::makeDescriptor() const
{
    QxEngine::QxRefPtr<Qx3DModule::QxPointDescriptor> descriptor = Qx3DModule::QxPointDescriptor::create();
    QxEngine::QxRefPtr<Qx3DModule::QxIconMarkerDescriptor> marker = Qx3DModule::QxIconMarkerDescriptor::create();
    if (const std::shared_ptr<ZQRResourceManager> resourceManager = mResourceManager.lock())
        marker->mIcon = resourceManager->getTextureEmpty();
    // updateIconTexture() edits marker 0, so this marker has to stay the first one.
    descriptor->mMarkers.push_back(marker);
    return descriptor;
}

std::optional<QxEngine::QxPosition> ZQRPointInstructionDecorator::lastPosition() const
{
    if (!mQxInstruction || mQxInstruction->getPositions().empty())
        return std::nullopt;
    return mQxInstruction->getPositions().back();
}

void ZQRPointInstructionDecorator::build(const QxEngine::QxRefPtr<Qx3DModule::QxPointDescriptor>& descriptor)
{
    if (!mQxInstanceFactory)
        return;
    // The point is stored before its image is requested, because the callback drops a texture that
    // finds no mPoint.
    mPoint =
        mQxInstanceFactory->instantiate(QxEngine::QxConstRefPtr<Qx3DModule::QxPointDescriptor>(descriptor.get()));
    updateIconTexture();
}

void ZQRPointInstructionDecorator::updateIconTexture()
{
    const std::optional<std::string> name = ZQRNavigationUtils::markerNameForManeuverType(mManeuverType);
    const std::optional<ZQRNavigationColors::StateColors> colors =
        ZQRNavigationColors::colorsOfState(mColorDictionary, ZQRNavigationColors::mscCurrent);
    const std::shared_ptr<ZQRResourceManager> resourceManager = mResourceManager.lock();
    // A maneuver type without a marker name, a missing set of current-state colours or a resource
    // manager that is gone leaves the icon as it is.
    if (!name || !colors || !resourceManager)
        return;
    // Only the newest request sets the icon: an older one's texture may come later than a newer one's.
    const ZQRLatestRequest::Ticket ticket = mRequests.next();
    resourceManager->getTexture(*name, colors->mForeground, colors->mBackground, colors->mStroke,
                                [this, ticket](const ZQRResourceManager::TextureRef& texture) {
                                    if (!texture || !ticket.isLatest() || !mPoint)
                                        return;
                                    const QxEngine::QxRefPtr<Qx3DModule::QxMarker> marker = mPoint->editMarker(0);
                                    if (Qx3DModule::QxIconMarker* icon = marker ? marker->asIconMarker() : nullptr)
                                        icon->setIcon(texture);
                                });
}

void ZQRPointInstructionDecorator::updateColors(int32_t, const ZQRNavigationColorDictionaryPtr& colors)
{
    mColorDictionary = colors;
    updateIconTexture();
}

void ZQRPointInstructionDecorator::setVisible(bool visible)
{
    if (!mPoint)
        return;
    QxEngine::QxRefPtr<QxEngine::QxLayer> layer;
    // Without a layer manager or an instruction the layer stays null even when visible is true,
    // and the point is then in no layer.
    if (visible && mQxLayerManager && mQxInstruction)
        layer = mQxLayerManager->editLayer(mQxInstruction->getLayerName());
    mPoint->setLayer(layer, true);
}

void ZQRPointInstructionDecorator::dispose()
{
    // setVisible() needs mPoint, so the point leaves its layer before the reference is dropped.
    setVisible(false);
    mPoint = nullptr;
    mRequests.invalidate();
}
