// The host's own places on the map (run-time places) of the place data source: add, move, resize, remove.
#include "sdk/placedata/ZQRPlaceDataSource.h"

#include "animation/QxAnimationChannels.h"
#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "archive/QxInstanceFactory.h"
#include "camera/QxAnimation.h"
#include "camera/QxAnimationDescriptor.h"
#include "camera/QxIAnimationCallback.h"
#include "camera/QxVectorInterpolationFunctorDescriptor.h"
#include "camera/ZQRSceneContext.h"
#include "framework/ZQRPlaceDynamic.h"
#include "framework/ZQRPlaceOrientationFacing.h"
#include "framework/ZQRPlaceOrientationFixed.h"
#include "framework/ZQRPlaceOrientationFlat.h"
#include "framework/ZQRPlaceSize.h"
#include "framework/ZQRPlaceVisibilityRamp.h"
#include "framework/ZQRPosition.h"
#include "objects/QxIconMarker.h"
#include "objects/QxIconMarkerDescriptor.h"
#include "objects/QxMarker.h"
#include "objects/QxPoint.h"
#include "objects/QxPointDescriptor.h"
#include "renderer/QxITexture.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxLayerManager.h"
#include "scene/QxQuery.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/loading/ZQRResourceManager.h"
#include "sdk/placedata/ZQRPlaceDataAddedSignal.h"
#include "sdk/placedata/ZQRPlaceDataPositionSignal.h"
#include "sdk/placedata/ZQRPlaceDataRemovedSignal.h"
#include "sdk/places/ZQRPlaceDao.h"
#include "sdk/places/ZQRPoiDao.h"
#include "sdk/places/ZQRVenueLayout.h"
#include "sdk/positions/ZQRPositionUtils.h"
#include "sdk/positions/ZQRPositionUtilsReadySignal.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <utility>

namespace {

// The animations bound to a run-time place's point, and how long each runs.
constexpr const char* scPlacePositionAnimation = "animationPosition";
constexpr const char* scPlaceScaleAnimation = "animationScale";
constexpr float scPlaceAnimationDuration = 0.5f;
// A shorter move is made at once: an animation of it would not show.
constexpr double scPlaceLeastAnimatedMove = 0.1;
// The short form's values.
constexpr float scPlaceDefaultScale = 20.0f;
constexpr int64_t scPlaceDefaultAnchorMode = 7;
constexpr int64_t scPlaceDefaultAltitudeMode = 1;
constexpr int64_t scPlaceDefaultDisplayMode = 1;
// Drawn on top, a run-time place stays under the map's own pins (the focused place's is -999).
constexpr int32_t scPlaceOnTopZIndex = -995;

// Public modes to the engine's: a value outside a table counts as its first entry.
QxEngine::QxAnchorMode placeAnchorMode(int64_t mode)
{
    static const std::map<int64_t, QxEngine::QxAnchorMode> table = {
        {0, QxEngine::eTopLeft},    {1, QxEngine::eTop},    {2, QxEngine::eTopRight},
        {3, QxEngine::eLeft},       {4, QxEngine::eCenter}, {5, QxEngine::eRight},
        {6, QxEngine::eBottomLeft}, {7, QxEngine::eBottom}, {8, QxEngine::eBottomRight},
    };
    const auto found = table.find(mode);
    return found == table.end() ? QxEngine::eTopLeft : found->second;
}

QxEngine::QxAltitudeMode placeAltitudeMode(int64_t mode)
{
    static const std::map<int64_t, QxEngine::QxAltitudeMode> table = {
        {0, QxEngine::eRelativeToGround},
        {1, QxEngine::eAbsolute},
    };
    const auto found = table.find(mode);
    return found == table.end() ? QxEngine::eRelativeToGround : found->second;
}

// The orientation's own copy (the place keeps it): the host's object may change its heading later.
std::shared_ptr<const ZQRPlaceOrientation> orientationCopy(const ZQRPlaceOrientation& orientation)
{
    if (const auto* fixed = dynamic_cast<const ZQRPlaceOrientationFixed*>(&orientation))
        return ZQRPlaceOrientation::placeOrientationFixedWithHeading(fixed->getHeading());
    if (dynamic_cast<const ZQRPlaceOrientationFlat*>(&orientation))
        return ZQRPlaceOrientation::placeOrientationFlat();
    return ZQRPlaceOrientation::placeOrientationFacing();
}

// A geographic engine position, which the engine converts into the scene.
QxEngine::QxPosition geographicOfPlace(const ZQRPosition& position)
{
    return QxEngine::QxPosition(position.getLongitude(), position.getLatitude(), position.getAltitude());
}

// Tells the data source that an animated resize ran to its end. Holds no engine object: the point is found
// again by its id, and nothing happens once the data source is gone.
class PlaceScaleEndCallback : public QxEngine::QxIAnimationCallback
{
public:
    explicit PlaceScaleEndCallback(std::function<void()> ended) : mEnded(std::move(ended)) {}
    void onFinish(QxEngine::QxRefPtr<QxEngine::QxAnimation>) override
    {
        if (mEnded)
            mEnded();
    }

private:
    std::function<void()> mEnded;
};

QxEngine::QxRefPtr<QxEngine::QxAnimationDescriptor>
placeInterpolation(const std::pair<std::string, std::string>& channel, const QxEngine::QxPosition& from,
                   const QxEngine::QxPosition& to)
{
    QxEngine::QxRefPtr<QxEngine::QxAnimationDescriptor> descriptor = QxEngine::QxAnimationDescriptor::create();
    descriptor->mDuration = scPlaceAnimationDuration;
    QxEngine::QxRefPtr<QxEngine::QxVectorInterpolationFunctorDescriptor> functor =
        QxEngine::QxVectorInterpolationFunctorDescriptor::create();
    functor->mStartTime = 0.0f;
    functor->mEndTime = scPlaceAnimationDuration;
    functor->mStartPosition = from;
    functor->mEndPosition = to;
    descriptor->mFunctors[channel] = functor;
    return descriptor;
}

} // namespace

void ZQRPlaceDataSource::handlePositionUtilsReady(const ZQRPositionUtilsReadySignal& signal)
{
    mPositionUtils = signal.getMPositionUtils();
}

bool ZQRPlaceDataSource::addPlaceID(const std::string& placeID, const std::string& imageURL,
                                    const std::string& data, const ZQRPosition& position)
{
    return addPlaceID(placeID, imageURL, data, position, ZQRPlaceSize(scPlaceDefaultScale),
                      scPlaceDefaultAnchorMode, scPlaceDefaultAltitudeMode, scPlaceDefaultDisplayMode,
                      *ZQRPlaceOrientation::placeOrientationFacing(), ZQRPlaceVisibilityRamp());
}

bool ZQRPlaceDataSource::addPlaceID(const std::string& placeID, const std::string& imageURL,
                                    const std::string& data, const ZQRPosition& position, const ZQRPlaceSize& size,
                                    int64_t anchorMode, int64_t altitudeMode, int64_t displayMode,
                                    const ZQRPlaceOrientation& orientation,
                                    const ZQRPlaceVisibilityRamp& visibilityRamp)
{
    if (!mPositionUtils || !mPositionUtils->isPositionValid(position))
        return false;
    const std::shared_ptr<ZQRPlace> existing = mPlaceDao->get(placeID);
    if (existing && !std::dynamic_pointer_cast<ZQRPlaceDynamic>(existing))
        return false;
    // Made before the old place goes, so that data which makes no place leaves the old one on the map.
    const std::shared_ptr<ZQRPlaceDynamic> place =
        ZQRPlaceDynamic::initWithId(placeID, imageURL, data, position, size, anchorMode, altitudeMode, displayMode,
                                    orientationCopy(orientation), visibilityRamp);
    if (!place)
        return false;
    if (existing)
        removePlaceID(placeID);

    mPlaceDao->add(place);
    if (!addToMap(*place)) {
        // A place that the map cannot show is no place: a host told true would look for it in vain.
        mPlaceDao->remove(placeID);
        mPoiDao->remove(placeID);
        return false;
    }
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRPlaceDataAddedSignal>(place),
                                                               mapView);
    return true;
}

bool ZQRPlaceDataSource::addToMap(const ZQRPlaceDynamic& place)
{
    QxEngine::QxIEngine* engine = mQxApplication ? mQxApplication->getEngine() : nullptr;
    QxEngine::QxInstanceFactory* factory = engine ? engine->getInstanceFactory() : nullptr;
    if (!factory)
        return false;

    QxEngine::QxRefPtr<Qx3DModule::QxPointDescriptor> descriptor = Qx3DModule::QxPointDescriptor::create();
    descriptor->mID = place.getID();
    descriptor->mPosition = geographicOfPlace(place.getPosition());
    descriptor->mAnchorMode = placeAnchorMode(place.getAnchorMode());
    descriptor->mAltitudeMode = placeAltitudeMode(place.getAltitudeMode());
    descriptor->mDrawOnTop = place.getDisplayMode() == scPlaceDefaultDisplayMode;
    if (descriptor->mDrawOnTop)
        descriptor->mZIndex = scPlaceOnTopZIndex;
    descriptor->mGeometryConstantSizeDistance = place.getSize().getConstantSizeDistance();
    descriptor->mScale = place.getSize().getScale();
    const ZQRPlaceVisibilityRamp& ramp = place.getVisibilityRamp();
    descriptor->mStartVisible = ramp.getStartVisible();
    descriptor->mFullyVisible = ramp.getFullyVisible();
    descriptor->mStartInvisible = ramp.getStartInvisible();
    descriptor->mFullyInvisible = ramp.getFullyInvisible();
    // Facing (and any kind this layer does not know) keeps the descriptor's defaults: 2, 2, 1.
    const ZQRPlaceOrientation* orientation = place.getOrientation().get();
    if (const auto* fixed = dynamic_cast<const ZQRPlaceOrientationFixed*>(orientation)) {
        descriptor->mOrientationConstraints = {0, 0, 0};
        descriptor->mOrientation.mFirst = fixed->getHeading();
    } else if (dynamic_cast<const ZQRPlaceOrientationFlat*>(orientation)) {
        descriptor->mOrientationConstraints = {2, 0, 0};
    }

    const std::shared_ptr<ZQRResourceManager> resourceManager =
        std::dynamic_pointer_cast<ZQRResourceManager>(getTopLevelComponent("resourceManager"));
    QxEngine::QxRefPtr<Qx3DModule::QxIconMarkerDescriptor> marker = Qx3DModule::QxIconMarkerDescriptor::create();
    if (resourceManager)
        marker->mIcon = resourceManager->getTextureEmpty();
    descriptor->mMarkers.push_back(marker);

    const QxEngine::QxRefPtr<Qx3DModule::QxPoint> point = factory->instantiate(descriptor);
    if (!point)
        return false;
    if (const std::optional<std::string> layerName = layerNameForPosition(place.getPosition())) {
        if (QxEngine::QxRefPtr<QxEngine::QxLayer> layer = engine->getLayerManager()->editLayer(*layerName))
            point->setLayer(layer, true);
    }
    if (resourceManager) {
        // The callback holds the point: one removed meanwhile takes its icon harmlessly.
        QxEngine::QxRefPtr<Qx3DModule::QxPoint> held = point;
        resourceManager->getTexture(place.getImageURL(), [held](const ZQRResourceManager::TextureRef& texture) {
            if (!texture)
                return;
            if (const QxEngine::QxRefPtr<Qx3DModule::QxMarker> first = held->editMarker(0))
                if (Qx3DModule::QxIconMarker* icon = first->asIconMarker())
                    icon->setIcon(texture);
        });
    }
    return true;
}

bool ZQRPlaceDataSource::removePlaceID(const std::string& placeID)
{
    const std::shared_ptr<ZQRPlaceDynamic> place =
        std::dynamic_pointer_cast<ZQRPlaceDynamic>(mPlaceDao->get(placeID));
    if (!place)
        return false;
    removeFromMap(placeID);
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRPlaceDataRemovedSignal>(place),
                                                               mapView);
    return true;
}

void ZQRPlaceDataSource::removeFromMap(const std::string& placeID)
{
    if (const QxEngine::QxRefPtr<Qx3DModule::QxPoint> point = getQxPointForPlaceID(placeID))
        point->setLayer(nullptr, true);
    // Also without a point (one in no layer is not found): a place announced as removed is gone.
    mPlaceDao->remove(placeID);
    mPoiDao->remove(placeID);
    mScaleRuns.erase(placeID);
}

QxEngine::QxRefPtr<Qx3DModule::QxPoint> ZQRPlaceDataSource::getQxPointForPlaceID(const std::string& placeID) const
{
    if (!std::dynamic_pointer_cast<ZQRPlaceDynamic>(mPlaceDao->get(placeID)))
        return nullptr;
    QxEngine::QxIEngine* engine = mQxApplication ? mQxApplication->getEngine() : nullptr;
    if (!engine)
        return nullptr;
    // Points only: a model of the map may carry the same id (a place of the map without place data).
    QxEngine::QxQuery query;
    query.where("ID", QxEngine::QxQuery::eEqual, placeID);
    query.where("class", QxEngine::QxQuery::eEqual, "Qx3DModule::QxPoint");
    for (const QxEngine::QxRefPtr<QxEngine::QxSpatial>& spatial : engine->query(query))
        if (Qx3DModule::QxPoint* point = spatial ? spatial->asPoint() : nullptr)
            return QxEngine::QxRefPtr<Qx3DModule::QxPoint>(point);
    return nullptr;
}

std::optional<std::string> ZQRPlaceDataSource::layerNameForPosition(const ZQRPosition& position) const
{
    const std::shared_ptr<ZQRVenueLayout> venueLayout = mVenueLayout.lock();
    if (!venueLayout)
        return std::nullopt;
    const std::shared_ptr<const ZQRSceneContext> scene =
        position.getScene() ? position.getScene() : ZQRSceneContext::initOutside();
    return venueLayout->getLayerNameForSceneContext(*scene);
}

bool ZQRPlaceDataSource::setPlaceID(const std::string& placeID, const ZQRPosition& position, bool animated)
{
    const QxEngine::QxRefPtr<Qx3DModule::QxPoint> point = getQxPointForPlaceID(placeID);
    if (!point)
        return false;
    QxEngine::QxIEngine* engine = mQxApplication ? mQxApplication->getEngine() : nullptr;
    if (!engine || !mPositionUtils || !mPositionUtils->isPositionValid(position))
        return false;
    // A point put in no layer is neither drawn nor found again: the place would be lost to the host.
    const std::optional<std::string> layerName = layerNameForPosition(position);
    QxEngine::QxRefPtr<QxEngine::QxLayer> layer;
    if (layerName)
        layer = engine->getLayerManager()->editLayer(*layerName);
    if (!layer)
        return false;

    if (const QxEngine::QxRefPtr<QxEngine::QxAnimation> running = point->editAnimation(scPlacePositionAnimation))
        running->stop();
    point->setLayer(layer, true);
    // Where the point stands in its layer (the animated value, where a stopped move left it), and where it
    // goes: the animation drives that same value.
    const QxEngine::QxPosition from = point->getLocalPosition();
    const QxEngine::QxPosition to = geographicOfPlace(position);
    const double distance = mPositionUtils->computeDistanceFromA(from, to);
    QxEngine::QxInstanceFactory* factory = engine->getInstanceFactory();
    if (animated && distance >= scPlaceLeastAnimatedMove && factory) {
        QxEngine::QxRefPtr<QxEngine::QxAnimation> move =
            factory->instantiate(placeInterpolation(QxEngine::QxAnimationChannels::mscPositionChannel, from, to));
        point->setAnimation(scPlacePositionAnimation, move);
        if (move)
            move->start(0.0f, -1.0f, -1.0f, -1.0f);
    } else {
        point->setPosition(to, true);
    }

    if (const std::shared_ptr<ZQRPlace> place = mPlaceDao->get(placeID))
        if (ZQRMapView* mapView = getMapView())
            ZQRNotificationCenter::postAsyncNotificationWithSignal(
                std::make_shared<ZQRPlaceDataPositionSignal>(place, position), mapView);
    return true;
}

bool ZQRPlaceDataSource::setPlaceID(const std::string& placeID, const ZQRPlaceSize& size, bool animated)
{
    const QxEngine::QxRefPtr<Qx3DModule::QxPoint> point = getQxPointForPlaceID(placeID);
    if (!point)
        return false;
    settlePlaceScale(*point, placeID, std::nullopt);

    const float current = point->getScale();
    QxEngine::QxIEngine* engine = mQxApplication ? mQxApplication->getEngine() : nullptr;
    QxEngine::QxInstanceFactory* factory = engine ? engine->getInstanceFactory() : nullptr;
    // No ratio to a scale of 0 (or none): such a point takes its size at once.
    const bool canAnimate = std::isfinite(current) && current != 0.0f && factory && mPositionUtils &&
                            mPositionUtils->getMQxPositionToolbox();
    if (animated && canAnimate) {
        const float ratio = size.getScale() / current;
        // The local scale multiplies the point's own: it goes from 1 to the ratio, and is folded into the own
        // scale when the run ends (PlaceScaleEndCallback) or is interrupted (settlePlaceScale).
        QxEngine::QxRefPtr<QxEngine::QxAnimationDescriptor> descriptor =
            placeInterpolation(QxEngine::QxAnimationChannels::mscLocalScaleChannel,
                               mPositionUtils->newPositionInSceneLon(1.0, 1.0, 1.0),
                               mPositionUtils->newPositionInSceneLon(ratio, ratio, ratio));
        const std::uint64_t run = ++mLastScaleRun;
        std::weak_ptr<void> alive = mAlive;
        descriptor->mCallback = new PlaceScaleEndCallback([this, alive, placeID, run] {
            if (alive.expired())
                return;
            if (const QxEngine::QxRefPtr<Qx3DModule::QxPoint> found = getQxPointForPlaceID(placeID))
                settlePlaceScale(*found, placeID, run);
        });
        QxEngine::QxRefPtr<QxEngine::QxAnimation> resize = factory->instantiate(descriptor);
        point->setAnimation(scPlaceScaleAnimation, resize);
        if (resize) {
            mScaleRuns[placeID] = ScaleRun{ratio, run};
            resize->start(0.0f, -1.0f, -1.0f, -1.0f);
        }
    } else {
        point->setScale(size.getScale());
    }
    point->setGeometryConstantSizeDistance(size.getConstantSizeDistance());
    return true;
}

void ZQRPlaceDataSource::settlePlaceScale(Qx3DModule::QxPoint& point, const std::string& placeID,
                                          std::optional<std::uint64_t> run)
{
    const auto found = mScaleRuns.find(placeID);
    if (run && (found == mScaleRuns.end() || found->second.mRun != *run))
        return;
    const QxEngine::QxRefPtr<QxEngine::QxAnimation> running = point.editAnimation(scPlaceScaleAnimation);
    // Where the run stands: a finished run is no longer bound, and one that ended keeps its end cursor.
    float cursor = scPlaceAnimationDuration;
    if (running && running->getCursor() >= 0.0f)
        cursor = running->getCursor();
    // Stopped even when it does not play yet (started in this very instant): it would play later.
    if (running)
        running->stop();
    if (found == mScaleRuns.end())
        return;
    const float ratio = found->second.mRatio;
    mScaleRuns.erase(found);

    const float fraction = std::clamp(cursor / scPlaceAnimationDuration, 0.0f, 1.0f);
    const float local = 1.0f + (ratio - 1.0f) * fraction;
    QxEngine::QxIEngine* engine = mQxApplication ? mQxApplication->getEngine() : nullptr;
    QxEngine::QxInstanceFactory* factory = engine ? engine->getInstanceFactory() : nullptr;
    if (!factory || !mPositionUtils || !mPositionUtils->getMQxPositionToolbox())
        return;
    // The local scale goes back to 1 within this call (a seek applies at once), and the own scale takes it
    // over in the same turn: no frame shows the one without the other.
    const QxEngine::QxPosition one = mPositionUtils->newPositionInSceneLon(1.0, 1.0, 1.0);
    QxEngine::QxRefPtr<QxEngine::QxAnimation> reset =
        factory->instantiate(placeInterpolation(QxEngine::QxAnimationChannels::mscLocalScaleChannel, one, one));
    if (!reset)
        return;
    point.setAnimation(scPlaceScaleAnimation, reset);
    reset->seek(0.0f);
    QxEngine::QxRefPtr<QxEngine::QxAnimation> none;
    point.setAnimation(scPlaceScaleAnimation, none);
    point.setScale(point.getScale() * local);
}
