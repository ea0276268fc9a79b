/*
 * Drives the focused-place pin from signals. The handlers for map, place data, theme and place
 * info only store what they receive; the work starts in handleState(), which on entry makes the
 * pin if needed, places it, hosts it in a layer and starts the drop. The drop's end and a tap come
 * back through small callback objects that call bounce(). The themed icon takes a separate path:
 * it is requested once the pin exists and is set when the resource manager delivers it.
 */
#include "sdk/selection/ZQRMarkerOverlay.h"

#include "animation/QxAnimationChannels.h"
#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "archive/QxInstanceFactory.h"
#include "camera/QxAnimation.h"
#include "camera/QxAnimationDescriptor.h"
#include "camera/QxLoopModes.h"
#include "camera/QxSinusoidalVectorOffsetFunctorDescriptor.h"
#include "foundation/QxPositionToolbox.h"
#include "objects/QxIconMarker.h"
#include "objects/QxIconMarkerDescriptor.h"
#include "objects/QxMarker.h"
#include "objects/QxPoint.h"
#include "objects/QxPointDescriptor.h"
#include "renderer/QxITexture.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxLayerManager.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRStateClass.h"
#include "sdk/framework/ZQRStateSignal.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/loading/ZQRResourceManager.h"
#include "sdk/parameters/ZQRThemeLoader.h"
#include "sdk/parameters/ZQRThemeUpdatedSignal.h"
#include "sdk/places/ZQRPlaceDataLoadedSignal.h"
#include "sdk/places/ZQRPlaceInfoSignal.h"
#include "sdk/places/ZQRPoi.h"
#include "sdk/places/ZQRPoiDao.h"
#include "sdk/selection/ZQRDropAnimationCallback.h"
#include "sdk/selection/ZQRMarkerListener.h"

#include <cmath>

namespace {

// The pin's point: drawn on top of the map, of constant size up to 200 m away, fading out from 900 m.
QxEngine::QxRefPtr<Qx3DModule::QxPointDescriptor>
pinDescriptor(const QxEngine::QxRefPtr<QxEngine::QxITexture>& icon)
{
    QxEngine::QxRefPtr<Qx3DModule::QxPointDescriptor> descriptor = Qx3DModule::QxPointDescriptor::create();
    // With both bounds at 0 there is no fade-in close to the camera. The fade-out spans 900 to
    // 1000, so a pin 950 away is halfway between the two bounds.
    descriptor->mStartVisible = 0.0;
    descriptor->mFullyVisible = 0.0;
    descriptor->mStartInvisible = 900.0;
    descriptor->mFullyInvisible = 1000.0;
    descriptor->mDrawOnTop = true;
    descriptor->mZIndex = -999;
    descriptor->mScale = 30.0f;
    descriptor->mGeometryConstantSizeDistance = 200.0f;
    // This is the pin's only marker, so it has index 0, the index loadTheme() edits to replace the
    // icon. The icon given here may be null.
    QxEngine::QxRefPtr<Qx3DModule::QxIconMarkerDescriptor> marker = Qx3DModule::QxIconMarkerDescriptor::create();
    marker->mIcon = icon;
    descriptor->mMarkers.push_back(marker);
    return descriptor;
}

// Offset along the pin's local y axis: offset * sin(angle), the angle going from `from` to `to` over the
// whole animation.
QxEngine::QxRefPtr<QxEngine::QxFunctorDescriptor> verticalOffset(float offset, double from, double to)
{
    QxEngine::QxRefPtr<QxEngine::QxSinusoidalVectorOffsetFunctorDescriptor> functor =
        QxEngine::QxSinusoidalVectorOffsetFunctorDescriptor::create();
    // A zero base makes the place itself the zero of the movement. With offset 5 the pin is 5 away
    // at angle pi/2, about 3.54 at pi/4 and 0 at angle 0.
    functor->mBase = QxVec3f(0.0f, 0.0f, 0.0f);
    functor->mOffset = QxVec3f(0.0f, offset, 0.0f);
    functor->mStartAngle = from;
    functor->mEndAngle = to;
    return functor;
}

QxEngine::QxRefPtr<QxEngine::QxAnimationDescriptor> animationDescriptor(float duration)
{
    QxEngine::QxRefPtr<QxEngine::QxAnimationDescriptor> descriptor = QxEngine::QxAnimationDescriptor::create();
    descriptor->mLoopMode = QxEngine::QxLoopModes::mscNoLoop;
    descriptor->mDuration = duration;
    // No callback by default: getDropAnimation() adds one afterwards, while the bounce keeps null,
    // so the end of a bounce does not start another.
    descriptor->mCallback = nullptr;
    return descriptor;
}

} // namespace

ZQRMarkerOverlay::ZQRMarkerOverlay(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{}

ZQRMarkerOverlay::~ZQRMarkerOverlay()
{
    // The pin is reference counted, so releasing mPin alone need not remove it from the map. It is
    // detached first, and mMarkerListener must still be set here because it is the argument that
    // names the listener to remove.
    if (mPin) {
        mPin->setLayer(nullptr, true);
        mPin->removeListener(mMarkerListener);
    }
    mMarkerListener = nullptr;
    mAnimationCallback = nullptr;
    // The descriptor holds its own reference to the callback, which clearing mAnimationCallback
    // does not release. The descriptor exists only if a drop was requested.
    if (mAnimationDescr)
        mAnimationDescr->mCallback = nullptr;
    mPin = nullptr;
    mQxApplication = nullptr;
}

void ZQRMarkerOverlay::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRMarkerOverlay>()
        .handles(&ZQRMarkerOverlay::handleMapLoaded)
        .handles(&ZQRMarkerOverlay::handlePlaceDataLoaded)
        .handles(&ZQRMarkerOverlay::handleThemeUpdated)
        .handles(&ZQRMarkerOverlay::handlePlaceInfo)
        .handles(&ZQRMarkerOverlay::handleState);
}

void ZQRMarkerOverlay::handleMapLoaded(const ZQRMapLoadedSignal& signal)
{
    mQxApplication = signal.getMQxApplication();
}

void ZQRMarkerOverlay::handlePlaceDataLoaded(const ZQRPlaceDataLoadedSignal& signal)
{
    mPoiDao = signal.getMPoiDao();
}

void ZQRMarkerOverlay::handleThemeUpdated(const ZQRThemeUpdatedSignal&)
{
    // A component that is missing or of another type makes the cast null, which leaves the member
    // empty and makes loadTheme() return early.
    mThemeLoader = std::dynamic_pointer_cast<ZQRThemeLoader>(getTopLevelComponent("themeLoader"));
    mResourceManager = std::dynamic_pointer_cast<ZQRResourceManager>(getTopLevelComponent("resourceManager"));
}

void ZQRMarkerOverlay::handlePlaceInfo(const ZQRPlaceInfoSignal& signal)
{
    // Only stored: a pin already on show stays where it is until placeInfo is entered again.
    mPlaceID = signal.getMPlaceID();
}

void ZQRMarkerOverlay::handleState(const ZQRStateSignal& signal)
{
    // Leaving is handled before entering, so a signal with placeInfo as both old and new state
    // takes the pin out, then places and drops it again for the current mPlaceID.
    if (signal.getOldState() == ZQRStateClass::ePlaceInfo && mPin)
        mPin->setLayer(nullptr, true);
    if (signal.getNewState() != ZQRStateClass::ePlaceInfo)
        return;
    if (!mPin && !createPin())
        return;
    showPinOnPlace();
}

bool ZQRMarkerOverlay::createPin()
{
    QxEngine::QxIEngine* engine = mQxApplication ? mQxApplication->getEngine() : nullptr;
    if (!engine || !engine->getInstanceFactory())
        return false;
    // The pin starts with the empty texture, so it can be made and shown before the themed icon
    // arrives. Without a resource manager the icon stays null.
    QxEngine::QxRefPtr<QxEngine::QxITexture> icon;
    if (const std::shared_ptr<ZQRResourceManager> resourceManager = mResourceManager.lock())
        icon = resourceManager->getTextureEmpty();
    QxEngine::QxRefPtr<Qx3DModule::QxPoint> pin = engine->getInstanceFactory()->instantiate(pinDescriptor(icon));
    if (!pin)
        return false;
    // mPin has to be set before loadTheme() runs, since that method returns at once without a pin.
    mPin = pin;
    // weak_from_this() yields a usable reference only once a shared_ptr owns the overlay, which is
    // not yet so in the constructor. The member keeps the listener for removeListener() in the
    // destructor.
    mMarkerListener = new ZQRMarkerListener(weak_from_this());
    mPin->addListener(mMarkerListener);
    loadTheme();
    return true;
}

// Expects mPin to be set, which handleState() ensures before the call.
void ZQRMarkerOverlay::showPinOnPlace()
{
    const std::shared_ptr<ZQRPoiDao> poiDao = mPoiDao.lock();
    const std::shared_ptr<ZQRPoi> poi = poiDao ? poiDao->get(mPlaceID) : nullptr;
    if (!poi)
        return;
    QxEngine::QxIEngine* engine = mQxApplication ? mQxApplication->getEngine() : nullptr;
    if (!engine)
        return;
    const QxEngine::QxRefPtr<QxEngine::QxLayer> layer = engine->getLayerManager()->editLayer(poi->getLayerName());
    // The POI's centre is a place of the scene, while a hosted pin stands in its layer's frame, which the
    // layer's offset (a floor's elevation) lifts: unconverted, the pin would float that high above the place.
    QxEngine::QxPosition center = poi->getCenter();
    if (layer) {
        // The subtraction below works component by component, so the centre must first be in the
        // scene's reference system. Without a toolbox it is used as it stands.
        if (QxEngine::QxPositionToolbox* toolbox = engine->getPositionToolbox())
            toolbox->convert(center, toolbox->getSceneSRS());
        // For example, a centre at altitude 12 in a layer lifted by 8 gets the local altitude 4,
        // and the layer's offset brings it back to 12.
        const QxEngine::QxPosition offset = layer->getPosition();
        center.mXOrLongitude -= offset.mXOrLongitude;
        center.mYOrLatitude -= offset.mYOrLatitude;
        center.mZOrAltitude -= offset.mZOrAltitude;
    }
    // The position is set before the layer, so the pin joins the layer already standing at the new
    // place.
    mPin->setPosition(center, true);
    // Without the POI's layer the pin stays out of every layer, yet drops all the same.
    if (layer)
        mPin->setLayer(layer, true);
    QxEngine::QxRefPtr<QxEngine::QxAnimation> drop = engine->getInstanceFactory()->instantiate(getDropAnimation());
    mPin->setAnimation(mscDropAnimationName, drop);
    if (drop)
        drop->start(0.0f, -1.0f, -1.0f, -1.0f);
}

QxEngine::QxRefPtr<QxEngine::QxAnimationDescriptor> ZQRMarkerOverlay::getDropAnimation()
{
    // The descriptor and its callback are made once and reused by later drops. Making them here
    // rather than in the constructor gives weak_from_this() an owner to refer to.
    if (!mAnimationDescr) {
        mAnimationDescr = animationDescriptor(mscDropDuration);
        mAnimationCallback = new ZQRDropAnimationCallback(weak_from_this());
        mAnimationDescr->mCallback = mAnimationCallback;
    }
    // From rest at the top (sin pi/2) down to the place, faster and faster.
    mAnimationDescr->mFunctors[QxEngine::QxAnimationChannels::mscLocalPositionChannel] =
        verticalOffset(mscDropHeight, M_PI / 2.0, 0.0);
    return mAnimationDescr;
}

QxEngine::QxRefPtr<QxEngine::QxAnimationDescriptor> ZQRMarkerOverlay::getBounceAnimation()
{
    // No callback is attached. The functor set below gives an offset of 0 at angle 0, 1.5 at pi/2
    // and 0 again at pi, so the pin ends where it began.
    if (!mUpAndDownAnimationDescr)
        mUpAndDownAnimationDescr = animationDescriptor(mscBounceDuration);
    // Up and back: highest at half time.
    mUpAndDownAnimationDescr->mFunctors[QxEngine::QxAnimationChannels::mscLocalPositionChannel] =
        verticalOffset(mscBounceHeight, 0.0, M_PI);
    return mUpAndDownAnimationDescr;
}

void ZQRMarkerOverlay::bounce()
{
    // Checked anew on each call, because bounce() is public and also entered from engine
    // callbacks, outside the checks made in handleState().
    QxEngine::QxIEngine* engine = mQxApplication ? mQxApplication->getEngine() : nullptr;
    if (!mPin || !engine || !engine->getInstanceFactory())
        return;
    QxEngine::QxRefPtr<QxEngine::QxAnimation> bounce =
        engine->getInstanceFactory()->instantiate(getBounceAnimation());
    // The bounce has a name of its own, apart from the drop's, so setting it replaces an earlier
    // bounce and not the drop.
    mPin->setAnimation(mscBounceAnimationName, bounce);
    if (bounce)
        bounce->start(0.0f, -1.0f, -1.0f, -1.0f);
}

void ZQRMarkerOverlay::loadTheme()
{
    // Both are locked into local pointers, which keeps them alive for the whole method even if
    // their owners let go meanwhile.
    const std::shared_ptr<ZQRResourceManager> resourceManager = mResourceManager.lock();
    const std::shared_ptr<ZQRThemeLoader> themeLoader = mThemeLoader.lock();
    if (!mPin || !resourceManager || !themeLoader)
        return;
    // Each colour is optional and is dereferenced for the texture request, so all three must be
    // present before that call.
    const std::optional<platform::Color> foreground = themeLoader->colorAccent();
    const std::optional<platform::Color> background = themeLoader->colorAccentInverse();
    const std::optional<platform::Color> stroke = themeLoader->colorAccentDark();
    // A theme without one of the colours leaves the blank icon.
    if (!foreground || !background || !stroke)
        return;
    // The callback captures a weak reference instead of this: the texture may arrive after the
    // overlay is gone, and a strong one would prolong the overlay's life until delivery.
    const std::weak_ptr<ZQRMarkerOverlay> weak = weak_from_this();
    resourceManager->getTexture(mscPinTextureName, *foreground, *background, *stroke,
                                [weak](const ZQRResourceManager::TextureRef& texture) {
                                    const std::shared_ptr<ZQRMarkerOverlay> overlay = weak.lock();
                                    // A null texture is dropped here, so the pin keeps the icon it
                                    // has.
                                    if (!overlay || !texture || !overlay->mPin)
                                        return;
                                    // Index 0 is the marker pinDescriptor() added. The marker may
                                    // be null or of another kind, and then no icon is set.
                                    QxEngine::QxRefPtr<Qx3DModule::QxMarker> marker = overlay->mPin->editMarker(0);
                                    if (Qx3DModule::QxIconMarker* icon = marker ? marker->asIconMarker() : nullptr)
                                        icon->setIcon(texture);
                                });
}
