#include "sdk/location/ZQRLocationOverlay.h"

#include "animation/QxAnimationChannels.h"
#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "application/QxIEngineContext.h"
#include "archive/QxInstanceFactory.h"
#include "camera/QxAnimation.h"
#include "camera/QxAnimationDescriptor.h"
#include "camera/QxVectorInterpolationFunctorDescriptor.h"
#include "camera/ZQRSceneContext.h"
#include "foundation/QxLogger.h"
#include "foundation/QxPositionToolbox.h"
#include "framework/ZQRLocation.h"
#include "framework/ZQRPosition.h"
#include "hosts/QxSceneHost.h"
#include "objects/QxIconMarker.h"
#include "objects/QxIconMarkerDescriptor.h"
#include "objects/QxMarker.h"
#include "objects/QxPoint.h"
#include "objects/QxPointDescriptor.h"
#include "renderer/QxITexture.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxLayerManager.h"
#include "sdk/compass/ZQRCompassDataSignal.h"
#include "sdk/compass/ZQRCompassParams.h"
#include "sdk/compass/ZQRCompassStateSignal.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/loading/ZQRResourceManager.h"
#include "sdk/location/ZQRLocationDataSignal.h"
#include "sdk/parameters/ZQRAppParams.h"
#include "sdk/parameters/ZQRThemeLoader.h"
#include "sdk/parameters/ZQRThemeUpdatedSignal.h"
#include "sdk/places/ZQRVenueLayout.h"
#include "sdk/positions/ZQRPositionUtils.h"
#include "sdk/positions/ZQRPositionUtilsReadySignal.h"

#include <algorithm>
#include <optional>
#include <string>

namespace {

using PointRef = QxEngine::QxRefPtr<Qx3DModule::QxPoint>;

// The three markers share their fading (fully shown up to 900 m, gone from 1000 m), their altitude taken as
// it is, and being drawn over the map; the pin stands on the location facing the camera, the circle and
// the heading marker lie centred on it in the ground plane, under the pin.
QxEngine::QxRefPtr<Qx3DModule::QxPointDescriptor>
markerDescriptor(bool pin, int zIndex, const QxEngine::QxRefPtr<QxEngine::QxITexture>& icon)
{
    QxEngine::QxRefPtr<Qx3DModule::QxPointDescriptor> descriptor = Qx3DModule::QxPointDescriptor::create();
    descriptor->mStartVisible = 0.0;
    descriptor->mFullyVisible = 0.0;
    descriptor->mStartInvisible = 900.0;
    descriptor->mFullyInvisible = 1000.0;
    descriptor->mAltitudeMode = QxEngine::eAbsolute;
    descriptor->mDrawOnTop = true;
    descriptor->mZIndex = zIndex;
    if (pin) {
        descriptor->mScale = 30.0f;
        descriptor->mGeometryConstantSizeDistance = 200.0f;
    } else {
        descriptor->mAnchorMode = QxEngine::eCenter;
        // Fixed in the ground plane, turned only by the marker's own heading.
        descriptor->mOrientationConstraints = QxEngine::QxOrientationConstraints{0, 0, 0};
        descriptor->mForceFrontFace = false;
        descriptor->mOrientation.mFirst = 0.0f;
    }
    QxEngine::QxRefPtr<Qx3DModule::QxIconMarkerDescriptor> marker = Qx3DModule::QxIconMarkerDescriptor::create();
    marker->mIcon = icon;
    descriptor->mMarkers.push_back(marker);
    return descriptor;
}

// A marker's move from `from` to `to` over the whole duration, at constant speed.
QxEngine::QxRefPtr<QxEngine::QxAnimationDescriptor> moveDescriptor(const QxEngine::QxPosition& from,
                                                                   const QxEngine::QxPosition& to)
{
    QxEngine::QxRefPtr<QxEngine::QxVectorInterpolationFunctorDescriptor> slide =
        QxEngine::QxVectorInterpolationFunctorDescriptor::create();
    slide->mStartPosition = from;
    slide->mEndPosition = to;
    slide->mStartTime = 0.0f;
    slide->mEndTime = ZQRLocationOverlay::mscAnimationDuration;
    slide->mSmooth = false;
    QxEngine::QxRefPtr<QxEngine::QxAnimationDescriptor> descriptor = QxEngine::QxAnimationDescriptor::create();
    descriptor->mDuration = ZQRLocationOverlay::mscAnimationDuration;
    descriptor->mFunctors[QxEngine::QxAnimationChannels::mscPositionChannel] = slide;
    return descriptor;
}

QxEngine::QxPosition minus(QxEngine::QxPosition position, const QxEngine::QxPosition& offset)
{
    position.mXOrLongitude -= offset.mXOrLongitude;
    position.mYOrLatitude -= offset.mYOrLatitude;
    position.mZOrAltitude -= offset.mZOrAltitude;
    return position;
}

// Hosts the marker in the layer and puts it on `from` when it glides from there, else on `to` (scene
// coordinates in the layer's frame), then binds the glide to `to`. Layer first: a geometry changing layers
// keeps where it is drawn, so on a floor lifted or lowered apart from the one it leaves it would stand off its
// floor, while a position set in a layer is one of that layer's frame. A glide drives the node's translation,
// which the layer's spatial layout keeps in the frame of the tile it filed the node under: both ends are
// shifted as the start was when it was set.
void place(Qx3DModule::QxPoint& marker, const QxEngine::QxRefPtr<QxEngine::QxLayer>& layer,
           const QxEngine::QxPosition& to, const std::optional<QxEngine::QxPosition>& from,
           QxEngine::QxInstanceFactory* factory)
{
    QxEngine::QxRefPtr<QxEngine::QxAnimation> move = marker.editAnimation(ZQRLocationOverlay::mscAnimationName);
    // A glide still under way ends where it is; no earlier one stays bound, which would hold the marker.
    if (move && move->isPlaying())
        move->stop();
    move = nullptr;
    marker.setAnimation(ZQRLocationOverlay::mscAnimationName, move);
    marker.setLayer(layer, true);
    marker.setPosition(from ? *from : to, true);
    if (!from || !factory)
        return;
    const QxEngine::QxPosition shift = minus(*from, marker.getLocalPosition());
    move = factory->instantiate(moveDescriptor(minus(*from, shift), minus(to, shift)));
    marker.setAnimation(ZQRLocationOverlay::mscAnimationName, move);
    if (move)
        move->start(0.0f, -1.0f, -1.0f, -1.0f);
}

} // namespace

ZQRLocationOverlay::ZQRLocationOverlay(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{}

ZQRLocationOverlay::~ZQRLocationOverlay()
{
    removeLocationOverlay();
    mQxApplication = nullptr;
}

void ZQRLocationOverlay::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRLocationOverlay>()
        .handles(&ZQRLocationOverlay::handleMapLoaded)
        .handles(&ZQRLocationOverlay::handleParametersLoaded)
        .handles(&ZQRLocationOverlay::handlePositionUtilsReady)
        .handles(&ZQRLocationOverlay::handleThemeUpdated)
        .handles(&ZQRLocationOverlay::handleLocationData)
        .handles(&ZQRLocationOverlay::handleCompassData)
        .handles(&ZQRLocationOverlay::handleCompassState);
}

void ZQRLocationOverlay::handleMapLoaded(const ZQRMapLoadedSignal& signal)
{
    mQxApplication = signal.getMQxApplication();
}

void ZQRLocationOverlay::handleParametersLoaded(const ZQRParametersLoadedSignal& signal)
{
    mVenueLayout = signal.getMVenueLayout();
    mAppParams = signal.getMAppParams();
}

void ZQRLocationOverlay::handlePositionUtilsReady(const ZQRPositionUtilsReadySignal& signal)
{
    mPositionUtils = signal.getMPositionUtils();
}

void ZQRLocationOverlay::handleThemeUpdated(const ZQRThemeUpdatedSignal&)
{
    mThemeLoader = std::dynamic_pointer_cast<ZQRThemeLoader>(getTopLevelComponent("themeLoader"));
    mResourceManager = std::dynamic_pointer_cast<ZQRResourceManager>(getTopLevelComponent("resourceManager"));
    loadTheme();
}

void ZQRLocationOverlay::handleLocationData(const ZQRLocationDataSignal& signal)
{
    if (signal.getMLocation())
        updateLocationOverlay(*signal.getMLocation());
    else
        removeLocationOverlay();
}

void ZQRLocationOverlay::handleCompassData(const ZQRCompassDataSignal& signal)
{
    const std::shared_ptr<ZQRAppParams> params = mAppParams.lock();
    if (!params || !mHeadingVisible)
        return;
    // With the compass parameters on, the camera turns with the heading instead of a marker.
    const std::shared_ptr<ZQRCompassParams>& compass = params->getMCompassParams();
    if (compass && compass->getMEnabled())
        return;
    updateHeading(static_cast<float>(signal.getMDirection()));
}

void ZQRLocationOverlay::handleCompassState(const ZQRCompassStateSignal& signal)
{
    if (!signal.getMEnabled())
        removeMarker(mHeading);
}

void ZQRLocationOverlay::setCompassHeadingMarkerVisible(bool visible)
{
    mHeadingVisible = visible;
    if (!visible)
        removeMarker(mHeading);
}

void ZQRLocationOverlay::updateLocationOverlay(const ZQRLocation& location)
{
    const ZQRPosition* position = location.getPosition();
    const std::shared_ptr<ZQRVenueLayout> venueLayout = mVenueLayout.lock();
    QxEngine::QxIEngine* engine = mQxApplication ? mQxApplication->getEngine() : nullptr;
    if (!position || !venueLayout || !engine || !engine->getLayerManager())
        return;
    // A position without scene lies outside.
    const std::optional<std::string> layerName =
        venueLayout->getLayerNameForSceneContext(position->getScene() ? *position->getScene() : ZQRSceneContext());
    if (!layerName)
        return;
    const QxEngine::QxRefPtr<QxEngine::QxLayer> layer = engine->getLayerManager()->editLayer(*layerName);
    if (!layer)
        return;

    if (!createMarker(Marker::ePin)) {
        logMissingPin();
        return;
    }
    if (location.getAccuracy() > 0.0)
        createMarker(Marker::eAccuracy);

    const QxEngine::QxPositionToolbox* toolbox =
        mPositionUtils ? mPositionUtils->getMQxPositionToolbox() : nullptr;
    QxEngine::QxPosition target;
    if (!toolbox || !mPositionUtils->convertZQRPosition(*position, target))
        return;
    // Scene coordinates, taken in the layer's frame as setPosition takes them.
    toolbox->convert(target, toolbox->getSceneSRS());
    // Where the pin stands on its floor now, as this overlay put it there: read back from the engine it would
    // be where the floor was last drawn, which a hidden floor's offset has not reached.
    std::optional<QxEngine::QxPosition> from;
    const QxEngine::QxRefPtr<QxEngine::QxLayer> current = mPin->getLayer();
    if (current && current.get() == layer.get() && mPinAt) {
        QxEngine::QxPosition now = *mPinAt;
        const QxEngine::QxRefPtr<QxEngine::QxAnimation> move = mPin->editAnimation(mscAnimationName);
        if (mGlideFrom && move && move->isPlaying()) {
            const double t = std::clamp(move->getCursor() / mscAnimationDuration, 0.0f, 1.0f);
            now.mXOrLongitude = mGlideFrom->mXOrLongitude + t * (now.mXOrLongitude - mGlideFrom->mXOrLongitude);
            now.mYOrLatitude = mGlideFrom->mYOrLatitude + t * (now.mYOrLatitude - mGlideFrom->mYOrLatitude);
            now.mZOrAltitude = mGlideFrom->mZOrAltitude + t * (now.mZOrAltitude - mGlideFrom->mZOrAltitude);
        }
        if (mPositionUtils->computeDistanceFromA(now, target) >= mscMinimumAnimatedDistance)
            from = now;
    }
    mPinAt = target;
    mGlideFrom = from;

    QxEngine::QxInstanceFactory* factory = engine->getInstanceFactory();
    place(*mPin, layer, target, from, factory);
    if (mAccuracy) {
        place(*mAccuracy, layer, target, from, factory);
        // The icon spans one unit: scaled to the diameter.
        mAccuracy->setScale(static_cast<float>(2.0 * location.getAccuracy()));
    }
    if (mHeading)
        place(*mHeading, layer, target, from, factory);
}

void ZQRLocationOverlay::removeLocationOverlay()
{
    mPinAt.reset();
    mGlideFrom.reset();
    removeMarker(mPin);
    removeMarker(mHeading);
    removeMarker(mAccuracy);
}

void ZQRLocationOverlay::updateHeading(float heading)
{
    if (!createMarker(Marker::eHeading))
        return;
    mHeading->setOrientation(QxEngine::QxOrientation{heading, 0.0f, 0.0f});
}

bool ZQRLocationOverlay::createMarker(Marker kind)
{
    PointRef& marker = kind == Marker::ePin ? mPin : kind == Marker::eAccuracy ? mAccuracy : mHeading;
    if (marker)
        return true;
    QxEngine::QxIEngine* engine = mQxApplication ? mQxApplication->getEngine() : nullptr;
    if (!engine || !engine->getInstanceFactory())
        return false;
    QxEngine::QxRefPtr<QxEngine::QxITexture> icon;
    if (const std::shared_ptr<ZQRResourceManager> resourceManager = mResourceManager.lock())
        icon = resourceManager->getTextureEmpty();
    // Drawn in this order, the pin last: heading marker over the circle, pin over both.
    const int zIndex = kind == Marker::ePin ? -998 : kind == Marker::eAccuracy ? -996 : -997;
    marker = engine->getInstanceFactory()->instantiate(markerDescriptor(kind == Marker::ePin, zIndex, icon));
    if (!marker)
        return false;
    loadTheme();
    return true;
}

void ZQRLocationOverlay::removeMarker(PointRef& marker)
{
    if (!marker)
        return;
    marker->setLayer(nullptr, true);
    QxEngine::QxRefPtr<QxEngine::QxAnimation> none;
    marker->setAnimation(mscAnimationName, none);
    marker = nullptr;
}

void ZQRLocationOverlay::loadTheme()
{
    const std::shared_ptr<ZQRResourceManager> resourceManager = mResourceManager.lock();
    const std::shared_ptr<ZQRThemeLoader> themeLoader = mThemeLoader.lock();
    if (!resourceManager || !themeLoader)
        return;
    const std::optional<platform::Color> accent = themeLoader->colorAccent();
    const std::optional<platform::Color> inverse = themeLoader->colorAccentInverse();
    const std::optional<platform::Color> dark = themeLoader->colorAccentDark();
    // A theme without one of the colours leaves the blank icons.
    if (!accent || !inverse || !dark)
        return;
    const std::weak_ptr<ZQRLocationOverlay> weak = weak_from_this();
    const auto request = [&](const PointRef& marker, PointRef ZQRLocationOverlay::*member, const char* name,
                             const platform::Color& foreground) {
        if (!marker)
            return;
        resourceManager->getTexture(
            name, foreground, *accent, *dark, [weak, member](const ZQRResourceManager::TextureRef& texture) {
                const std::shared_ptr<ZQRLocationOverlay> overlay = weak.lock();
                // The marker may have been removed (and another made) meanwhile.
                const PointRef* target = overlay ? &((*overlay).*member) : nullptr;
                if (!texture || !target || !*target)
                    return;
                const QxEngine::QxRefPtr<Qx3DModule::QxMarker> first = (*target)->editMarker(0);
                if (Qx3DModule::QxIconMarker* icon = first ? first->asIconMarker() : nullptr)
                    icon->setIcon(texture);
            });
    };
    request(mPin, &ZQRLocationOverlay::mPin, mscPinTextureName, *inverse);
    request(mAccuracy, &ZQRLocationOverlay::mAccuracy, mscAccuracyTextureName, *accent);
    request(mHeading, &ZQRLocationOverlay::mHeading, mscHeadingTextureName, *accent);
}

void ZQRLocationOverlay::logMissingPin()
{
    if (mMissingPinLogged)
        return;
    mMissingPinLogged = true;
    QxEngine::QxIEngineContext* context = mQxApplication ? mQxApplication->getEngineContext() : nullptr;
    QxEngine::QxSceneHost* viewer = context ? context->getViewer() : nullptr;
    QxLogger* logger = viewer ? viewer->getLogger() : nullptr;
    if (!logger)
        return;
    QxLogStream line = logger->log(2);
    line << "The location is not shown: the engine made no point for its pin";
    line.flush();
}
