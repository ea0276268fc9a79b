#include "camera/QxCameraImpl.h"

#include "application/loading/QxConfig.h"
#include "camera/QxCamera2.h"
#include "camera/QxEulerAngleOffset.h"
#include "camera/QxIManipulatorManager.h"
#include "camera/QxOrientationFilter.h"
#include "camera/QxPickIntersector.h"
#include "cameramodifiers/QxCameraState.h"
#include "foundation/QxPositionToolbox.h"
#include "hosts/QxHandleHost.h"
#include "hosts/QxSceneHost.h"
#include "manipulators/QxManipulator.h"
#include "maths/QxAngles.h"
#include "renderbins/QxRenderBin.h"
#include "renderbins/QxRenderBinRegistry.h"
#include "scene/QxSpatialTagMap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace QxEngine {

namespace {

constexpr float mscInfinity = std::numeric_limits<float>::infinity();

QxVec3f column(const QxMatrix4f& m, int c)
{
    return QxVec3f(m[4 * c], m[4 * c + 1], m[4 * c + 2]);
}

// The camera axes for a heading and a pitch, built from the identity orientation by the same modifiers as
// setHeading and setPitch.
struct Axes
{
    QxVec3f mDirection;
    QxVec3f mUp;
    QxVec3f mRight;
};

Axes axesFor(double pitch, double heading)
{
    QxCameraState state;
    QxOrientationFilter filter;
    filter.setAbsolute(true);
    filter.setAngle(static_cast<float>(heading * mscDegreesToRadians));
    filter.apply(state);
    QxEulerAngleOffset offset;
    offset.setOffset(static_cast<float>(pitch * mscDegreesToRadians));
    offset.apply(state);
    const QxMatrix4f rotation(state.mOrientation);
    Axes axes;
    axes.mDirection = column(rotation, 1);
    axes.mUp = column(rotation, 2);
    axes.mRight = axes.mDirection.cross(axes.mUp).normalized();
    return axes;
}

// The camera's frustum at unit distance and the view's size in pixels.
struct ViewExtents
{
    float mLeft;
    float mRight;
    float mTop;
    float mBottom;
    float mWidth;
    float mHeight;
};

ViewExtents extentsOf(const QxCamera2& camera, const QxSceneHost& viewer)
{
    const QxCamera2::EdgeRatios& ratios = camera.getEdgeRatios();
    const QxScreenTransform screen = viewer.getScreen();
    return ViewExtents{ratios[QxCamera2::eLeftRatio],     ratios[QxCamera2::eRightRatio],
                       ratios[QxCamera2::eTopRatio],      ratios[QxCamera2::eBottomRatio],
                       static_cast<float>(screen.mWidth), static_cast<float>(screen.mHeight)};
}

// A ray whose z is this small against its length never reaches another altitude.
bool isHorizontal(const QxVec3f& ray)
{
    return !(std::fabs(ray.z()) > 1e-6f * ray.length());
}

bool isFinite(const QxVec3f& v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

} // namespace

QxCameraImpl::QxCameraImpl(QxHandleHost* engine) : mEngine(engine)
{
    if (QxCamera2* camera = getCamera()) {
        camera->setPosition(QxVec3f(0.0f, 0.0f, 0.0f));
        camera->setOrientation(QxVec3f(0.0f, 1.0f, 0.0f), QxVec3f(0.0f, 0.0f, 1.0f), QxVec3f(1.0f, 0.0f, 0.0f));
    }
    refresh();
}

QxCameraImpl::~QxCameraImpl() = default;

QxSceneHost* QxCameraImpl::getViewer() const
{
    return mEngine ? mEngine->getSceneHost() : nullptr;
}

QxCamera2* QxCameraImpl::getCamera() const
{
    QxSceneHost* viewer = getViewer();
    return viewer ? viewer->getCamera() : nullptr;
}

QxPositionToolbox* QxCameraImpl::getToolbox() const
{
    return mEngine ? mEngine->getPositionToolbox() : nullptr;
}

QxPosition QxCameraImpl::toScene(const QxPosition& position) const
{
    QxPosition converted = position;
    if (const QxPositionToolbox* toolbox = getToolbox())
        toolbox->convert(converted, toolbox->getSceneSRS());
    return converted;
}

QxPosition QxCameraImpl::fromScene(const QxVec3f& point) const
{
    const QxPositionToolbox* toolbox = getToolbox();
    return QxPosition(point.x(), point.y(), point.z(), toolbox ? toolbox->getSceneSRS() : QxConstRefPtr<QxSRS>());
}

void QxCameraImpl::orientCamera(const QxQuatf& orientation)
{
    const QxMatrix4f rotation(orientation);
    const QxVec3f direction = column(rotation, 1);
    const QxVec3f up = column(rotation, 2);
    getCamera()->setOrientation(direction, up, direction.cross(up));
}

void QxCameraImpl::changed()
{
    if (QxIManipulatorManager* manipulators = mEngine ? mEngine->getManipulatorManager() : nullptr)
        if (QxManipulator* manipulator = manipulators->getCurrentManipulator())
            manipulator->activate();
    if (QxSceneHost* viewer = getViewer())
        viewer->requestRedraw(true);
    refresh();
}

void QxCameraImpl::refresh()
{
    QxCamera2* camera = getCamera();
    if (!camera)
        return;
    mViewMatrix = camera->getViewMatrix();
    mViewpoint.mPosition = getPosition();
    mViewpoint.mHeading = getHeading();
    mViewpoint.mPitch = getPitch();
}

void QxCameraImpl::setPosition(const QxPosition& position)
{
    QxCamera2* camera = getCamera();
    if (!camera)
        return;
    const QxPosition scene = toScene(position);
    camera->setPosition(QxVec3f(static_cast<float>(scene.mXOrLongitude), static_cast<float>(scene.mYOrLatitude),
                                static_cast<float>(scene.mZOrAltitude)));
    changed();
}

void QxCameraImpl::setHeading(double degrees)
{
    QxCamera2* camera = getCamera();
    if (!camera)
        return;
    QxCameraState state;
    state.mPosition = camera->getPosition();
    state.mOrientation = camera->getOrientation();
    QxOrientationFilter filter;
    filter.setAbsolute(true);
    filter.setAngle(static_cast<float>(degrees * mscDegreesToRadians));
    filter.apply(state);
    orientCamera(state.mOrientation);
    changed();
}

void QxCameraImpl::setPitch(double degrees)
{
    QxCamera2* camera = getCamera();
    if (!camera)
        return;
    QxCameraState state;
    state.mPosition = camera->getPosition();
    state.mOrientation = camera->getOrientation();
    QxEulerAngleOffset offset;
    offset.setOffset(static_cast<float>(degrees * mscDegreesToRadians));
    offset.apply(state);
    orientCamera(state.mOrientation);
    changed();
}

QxPosition QxCameraImpl::getPosition()
{
    QxCamera2* camera = getCamera();
    return fromScene(camera ? camera->getPosition() : QxVec3f());
}

double QxCameraImpl::getHeading()
{
    QxCamera2* camera = getCamera();
    return camera ? camera->getOrientation().toEulerAngles(4)[0] * mscRadiansToDegrees : 0.0;
}

double QxCameraImpl::getPitch()
{
    QxCamera2* camera = getCamera();
    return camera ? -camera->getOrientation().toEulerAngles(4)[1] * mscRadiansToDegrees : 0.0;
}

void QxCameraImpl::setViewpoint(const QxIViewPoint& viewpoint)
{
    mViewpoint = viewpoint;
    setHeading(viewpoint.mHeading);
    setPitch(viewpoint.mPitch);
    setPosition(viewpoint.mPosition);
}

const QxIViewPoint& QxCameraImpl::getViewpoint()
{
    if (QxCamera2* camera = getCamera()) {
        const QxMatrix4f& view = camera->getViewMatrix();
        for (int i = 0; i < 16; ++i) {
            if (std::fabs(view[i] - mViewMatrix[i]) > 1e-6f) {
                refresh();
                break;
            }
        }
    }
    return mViewpoint;
}

void QxCameraImpl::worldToScreen(const QxPosition& position, double* x, double* y, double* depth)
{
    QxCamera2* camera = getCamera();
    if (!camera)
        return;
    const QxPosition scene = toScene(position);
    const QxVector<4, float> point(static_cast<float>(scene.mXOrLongitude), static_cast<float>(scene.mYOrLatitude),
                                   static_cast<float>(scene.mZOrAltitude), 1.0f);
    const QxVector<4, float> clip = camera->getProjectionMatrix() * (camera->getViewMatrix() * point);
    double sx, sy, sz;
    if (clip.w() > 0.0f) {
        const float scale = 2.0f * clip.w();
        sx = clip.x() / scale + 0.5f;
        sy = clip.y() / scale + 0.5f;
        sz = clip.z() / scale + 0.5f;
        // Nearer than the near plane or beyond the far plane: the point is not drawn, so it has no depth.
        if (sz < 0.0)
            sz = -mscInfinity;
        else if (sz > 1.0)
            sz = mscInfinity;
    } else {
        // In the plane of the eye or behind it: dividing by |w| would mirror the point onto the screen, where
        // whatever follows it (a view pinned to it) would show at a place it is not.
        auto edge = [](float c) { return c < 0.0f ? -mscInfinity : c > 0.0f ? mscInfinity : 0.5f; };
        sx = edge(clip.x());
        sy = edge(clip.y());
        sz = -mscInfinity;
    }
    if (x)
        *x = sx;
    if (y)
        *y = sy;
    if (depth)
        *depth = sz;
}

bool QxCameraImpl::screenToWorld(const double& x, const double& y, QxPosition& result)
{
    QxSceneHost* viewer = getViewer();
    QxCamera2* camera = getCamera();
    const QxConfig* config = viewer ? viewer->getConfig() : nullptr;
    if (!camera || !config || !config->hasSelectedDataset() || !viewer->getTagMap() ||
        !viewer->getRenderBinRegistry())
        return false;
    const QxConfigDataset* dataset = config->findDataset(config->getSelectedDataset().mName);
    if (!dataset)
        return false;
    const QxSpatialTagMap& tagMap = *viewer->getTagMap();
    QxRenderBinRegistry& bins = *viewer->getRenderBinRegistry();

    const float point[2] = {static_cast<float>(x), static_cast<float>(y)};
    QxVec3f direction;
    viewer->computeViewRay(point, direction);
    const QxVec3f origin = camera->getPosition();
    const QxSpatialTag& layoutTag = tagMap.findTag("spatialLayout");

    bool found = false;
    QxVec3f nearest;
    float nearestDistance = mscInfinity;
    for (const std::string& name : dataset->mPickTags) {
        const QxSpatialTag& tag = tagMap.findTag(name);
        if (!tag.isValid())
            continue;
        const std::set<std::uint32_t> tags = {tag.getValue()};
        QxPickIntersector pick(origin, direction, &tags, layoutTag, true);
        for (const char* binName : {"scene", "transparent"})
            if (QxRenderBin* bin = bins.getBin(binName))
                pick.intersectBin(*bin);
        if (!pick.hasHit())
            continue;
        const float distance = (pick.getHitPoint() - origin).lengthSquared();
        if (!found || distance < nearestDistance) {
            found = true;
            nearest = pick.getHitPoint();
            nearestDistance = distance;
        }
    }
    if (!found)
        return false;
    result = fromScene(nearest);
    return true;
}

bool QxCameraImpl::keepCurrent(QxIViewPoint& result)
{
    result = getViewpoint();
    return false;
}

bool QxCameraImpl::computeViewpoint(const std::vector<QxPosition>& positions, unsigned top, unsigned bottom,
                                    unsigned left, unsigned right, QxIViewPoint& result)
{
    return computeBaseViewpoint(positions, top, bottom, left, right, getPitch(), getHeading(), result);
}

bool QxCameraImpl::computeViewpoint(const std::vector<QxPosition>& positions, unsigned top, unsigned bottom,
                                    unsigned left, unsigned right, double pitch, double heading,
                                    QxIViewPoint& result)
{
    QxIManipulatorManager* manipulators = mEngine ? mEngine->getManipulatorManager() : nullptr;
    const QxManipulator* manipulator = manipulators ? manipulators->getCurrentManipulator() : nullptr;
    QxVec3f min, max;
    if (manipulator && manipulator->hasBoundingBox() && manipulator->getSceneBoundingBox(min, max))
        return computeViewpoint(positions, top, bottom, left, right, pitch, heading, min.z(), max.z(), result);
    return computeBaseViewpoint(positions, top, bottom, left, right, pitch, heading, result);
}

bool QxCameraImpl::computeViewpoint(const std::vector<QxPosition>& positions, unsigned top, unsigned bottom,
                                    unsigned left, unsigned right, double pitch, double heading,
                                    double minAltitude, double maxAltitude, QxIViewPoint& result)
{
    if (!computeBaseViewpoint(positions, top, bottom, left, right, pitch, heading, result))
        return false;
    const double altitude = result.mPosition.mZOrAltitude;
    if (!(altitude > maxAltitude || altitude < minAltitude))
        return true;
    const double bound = altitude > maxAltitude ? maxAltitude : minAltitude;

    QxSceneHost* viewer = getViewer();
    QxCamera2* camera = getCamera();
    const ViewExtents e = extentsOf(*camera, *viewer);
    const float pt = std::fabs(e.mTop) * e.mHeight / (e.mTop - e.mBottom);
    const float pb = std::fabs(e.mBottom) * e.mHeight / (e.mTop - e.mBottom);
    const float pl = std::fabs(e.mLeft) * e.mWidth / (e.mRight - e.mLeft);
    const float pr = std::fabs(e.mRight) * e.mWidth / (e.mRight - e.mLeft);
    const float cy = ((1.0f - float(top) / pt) * e.mTop + (1.0f - float(bottom) / pb) * e.mBottom) / 2.0f;
    const float cx = ((1.0f - float(left) / pl) * e.mLeft + (1.0f - float(right) / pr) * e.mRight) / 2.0f;
    const Axes axes = axesFor(pitch, heading);
    QxVec3f ray = axes.mDirection + axes.mUp * cy + axes.mRight * cx;
    ray.normalize();
    // Along a horizontal ray the altitude never changes: no viewpoint on it meets the limit.
    if (isHorizontal(ray))
        return keepCurrent(result);
    const QxVec3f framed(static_cast<float>(result.mPosition.mXOrLongitude),
                         static_cast<float>(result.mPosition.mYOrLatitude), static_cast<float>(altitude));
    const QxVec3f limited = framed - ray * ((static_cast<float>(altitude) - static_cast<float>(bound)) / ray.z());
    if (!isFinite(limited))
        return keepCurrent(result);
    result.mPosition = fromScene(limited);
    return true;
}

double QxCameraImpl::getFieldOfViewX()
{
    QxSceneHost* viewer = getViewer();
    return viewer ? static_cast<float>(viewer->getHorizontalFov() * mscRadiansToDegrees) : 0.0;
}

double QxCameraImpl::getFieldOfViewY()
{
    QxSceneHost* viewer = getViewer();
    return viewer ? static_cast<float>(viewer->getVerticalFov() * mscRadiansToDegrees) : 0.0;
}

void QxCameraImpl::setFieldOfView(double degrees)
{
    QxSceneHost* viewer = getViewer();
    if (!viewer)
        return;
    viewer->setFieldOfView(std::clamp(degrees, 1.0, 179.0));
    changed();
}

bool QxCameraImpl::frameOne(const QxPosition& position, unsigned top, unsigned bottom, unsigned left,
                            unsigned right, double pitch, double heading, QxIViewPoint& result)
{
    QxSceneHost* viewer = getViewer();
    QxCamera2* camera = getCamera();
    const ViewExtents e = extentsOf(*camera, *viewer);
    const QxScreenTransform screen = viewer->getScreen();
    const unsigned halfWidth = screen.mWidth / 2;
    const unsigned halfHeight = screen.mHeight / 2;
    if (halfWidth == 0 || halfHeight == 0)
        return keepCurrent(result);
    const float w = static_cast<float>(halfWidth);
    const float h = static_cast<float>(halfHeight);
    const float cx = ((1.0f - float(left) / w) * e.mLeft + (1.0f - float(right) / w) * e.mRight) / 2.0f;
    const float cy = ((1.0f - float(top) / h) * e.mTop + (1.0f - float(bottom) / h) * e.mBottom) / 2.0f;
    const Axes axes = axesFor(pitch, heading);
    const QxVec3f ray = axes.mDirection + axes.mUp * cy + axes.mRight * cx;
    // The camera keeps its altitude: a ray that does not climb or descend never sees the position from it.
    if (isHorizontal(ray))
        return keepCurrent(result);

    const QxPosition scene = toScene(position);
    const QxVec3f q(static_cast<float>(scene.mXOrLongitude), static_cast<float>(scene.mYOrLatitude),
                    static_cast<float>(scene.mZOrAltitude));
    const float k = (static_cast<float>(position.mZOrAltitude) - camera->getPosition().z()) / ray.z();
    // Not positive: from the camera's altitude the ray reaches the position only behind the camera (a camera
    // looking down from below it), or the camera would stand on it.
    const QxVec3f eye = q - ray * k;
    if (!(k > 0.0f) || !isFinite(eye))
        return keepCurrent(result);
    result.mPosition = fromScene(eye);
    result.mHeading = heading;
    result.mPitch = pitch;
    return true;
}

namespace {

// Scene points and the box around them.
struct PointCloud
{
    std::vector<QxVec3f> mPoints;
    QxVec3f mLow = QxVec3f::filled(mscInfinity);
    QxVec3f mHigh = QxVec3f::filled(-mscInfinity);
};

void addPoint(PointCloud& cloud, const QxVec3f& p)
{
    for (int i = 0; i < 3; ++i) {
        cloud.mLow[i] = std::min(cloud.mLow[i], p[i]);
        cloud.mHigh[i] = std::max(cloud.mHigh[i], p[i]);
    }
    cloud.mPoints.push_back(p);
}

// The view left inside the margins, at unit distance: vertically along up, horizontally along the
// left-pointing axis (so mLeft > mRight).
struct ReducedView
{
    float mTop;
    float mBottom;
    float mLeft;
    float mRight;

    float verticalCentre() const { return (mTop + mBottom) / 2.0f; }
    float horizontalCentre() const { return (mLeft + mRight) / 2.0f; }
};

// False when margins meet or cross, which leave no view to frame in.
bool reduceView(const ViewExtents& e, unsigned top, unsigned bottom, unsigned left, unsigned right,
                ReducedView& view)
{
    const float pt = std::fabs(e.mTop) * e.mHeight / (e.mTop - e.mBottom);
    const float pb = std::fabs(e.mBottom) * e.mHeight / (e.mTop - e.mBottom);
    const float pl = std::fabs(e.mLeft) * e.mWidth / (e.mRight - e.mLeft);
    const float pr = std::fabs(e.mRight) * e.mWidth / (e.mRight - e.mLeft);
    view.mTop = e.mTop * (1.0f - float(top) / pt);
    view.mBottom = e.mBottom * (1.0f - float(bottom) / pb);
    view.mLeft = e.mRight * (1.0f - float(left) / pr);
    view.mRight = e.mLeft * (1.0f - float(right) / pl);
    return view.mTop > view.mBottom && view.mLeft > view.mRight;
}

// The frame every point must fit in, measured from a base point on the plane through the nearest point.
// A point at depth a beyond that plane, seen from a camera k behind it and shifted by s along up, is inside
// the reduced view when bottom (a + k) <= y - s <= top (a + k); so every point fits when
// mHighV - top k <= s <= mLowV - bottom k, and likewise across. The extremes are the points highest, lowest,
// leftmost and rightmost in the view's plane.
struct Fit
{
    QxVec3f mBase;
    float mLowV = mscInfinity;
    float mHighV = -mscInfinity;
    float mLowH = mscInfinity;
    float mHighH = -mscInfinity;
    size_t mMaxY = 0;
    size_t mMinY = 0;
    size_t mMaxX = 0;
    size_t mMinX = 0;
};

Fit fitPoints(const PointCloud& cloud, const QxVec3f& d, const QxVec3f& u, const QxVec3f& l,
              const ReducedView& view)
{
    Fit fit;
    float depth0 = mscInfinity;
    for (const QxVec3f& p : cloud.mPoints)
        depth0 = std::min(depth0, d.dot(p));
    const QxVec3f centre = (cloud.mLow + cloud.mHigh) * 0.5f;
    // The box centre moved along the view onto the plane through the nearest point.
    fit.mBase = centre + d * (depth0 - d.dot(centre));

    float maxYValue = -mscInfinity, minYValue = mscInfinity, maxXValue = -mscInfinity, minXValue = mscInfinity;
    for (size_t i = 0; i < cloud.mPoints.size(); ++i) {
        const QxVec3f v = cloud.mPoints[i] - fit.mBase;
        const float a = d.dot(v);
        const float y = u.dot(v);
        const float x = l.dot(v);
        fit.mLowV = std::min(fit.mLowV, y - view.mBottom * a);
        fit.mHighV = std::max(fit.mHighV, y - view.mTop * a);
        fit.mLowH = std::min(fit.mLowH, x - view.mRight * a);
        fit.mHighH = std::max(fit.mHighH, x - view.mLeft * a);
        if (y > maxYValue) {
            maxYValue = y;
            fit.mMaxY = i;
        }
        if (y < minYValue) {
            minYValue = y;
            fit.mMinY = i;
        }
        if (x > maxXValue) {
            maxXValue = x;
            fit.mMaxX = i;
        }
        if (x < minXValue) {
            minXValue = x;
            fit.mMinX = i;
        }
    }
    return fit;
}

// Where the camera stands to see every point of the fit: as near as the binding axis allows (at least the
// near plane's distance), shifted to centre the fit's frame; then, on the axis with room to spare, its two
// extreme points centred on the view's centre line as far as the room allows, so that no other point,
// nearer or farther, leaves the view for their sake.
QxVec3f placeEye(const PointCloud& cloud, const Fit& fit, const QxVec3f& d, const QxVec3f& u, const QxVec3f& l,
                 const ReducedView& view, float nearDistance)
{
    const float vc = view.verticalCentre();
    const float hc = view.horizontalCentre();
    const float kv = (fit.mHighV - fit.mLowV) / (view.mTop - view.mBottom);
    const float kh = (fit.mHighH - fit.mLowH) / (view.mLeft - view.mRight);
    const float mv = (fit.mHighV + fit.mLowV) / 2.0f;
    const float mh = (fit.mHighH + fit.mLowH) / 2.0f;
    const bool horizontalBinds = kv <= kh;
    // When the nearest position alone bounds the view (the others lie inside the view from it: positions
    // lined up along the line of sight) both distances are 0 and the camera would stand on it. It stays at
    // least the near plane's distance behind it, where the camera draws it; farther back every position
    // still fits.
    const float k = std::max(horizontalBinds ? kh : kv, nearDistance);
    const float shiftUp = mv - vc * k;
    const float shiftLeft = mh - hc * k;
    QxVec3f eye = fit.mBase - d * k + u * shiftUp + l * shiftLeft;

    const QxVec3f& axis = horizontalBinds ? u : l;
    const QxVec3f& first = cloud.mPoints[horizontalBinds ? fit.mMaxY : fit.mMaxX];
    const QxVec3f& second = cloud.mPoints[horizontalBinds ? fit.mMinY : fit.mMinX];
    const float centreLine = horizontalBinds ? vc : hc;
    const QxVec3f beyond = eye + d * k;
    const float d1 = d.dot(first - beyond) + k;
    const float d2 = d.dot(second - beyond) + k;
    if (d1 + d2 > 0.0f) {
        const float c1 = axis.dot(first - beyond);
        const float c2 = axis.dot(second - beyond);
        const float s = (c2 * d1 + c1 * d2 - 2.0f * centreLine * d1 * d2) / (d1 + d2);
        const float shift = horizontalBinds ? shiftUp : shiftLeft;
        const float lowest = horizontalBinds ? fit.mHighV - view.mTop * k : fit.mHighH - view.mLeft * k;
        const float highest = horizontalBinds ? fit.mLowV - view.mBottom * k : fit.mLowH - view.mRight * k;
        const float balanced = std::clamp(shift + s, std::min(lowest, highest), std::max(lowest, highest));
        eye += axis * (balanced - shift);
    }
    return eye;
}

} // namespace

bool QxCameraImpl::computeBaseViewpoint(const std::vector<QxPosition>& positions, unsigned top, unsigned bottom,
                                        unsigned left, unsigned right, double pitch, double heading,
                                        QxIViewPoint& result)
{
    QxSceneHost* viewer = getViewer();
    if (!getCamera())
        return keepCurrent(result);
    if (positions.empty()) {
        result = getViewpoint();
        return true;
    }
    if (positions.size() == 1)
        return frameOne(positions[0], top, bottom, left, right, pitch, heading, result);

    PointCloud cloud;
    cloud.mPoints.reserve(positions.size());
    for (const QxPosition& position : positions) {
        const QxPosition scene = toScene(position);
        addPoint(cloud, QxVec3f(static_cast<float>(scene.mXOrLongitude), static_cast<float>(scene.mYOrLatitude),
                                static_cast<float>(scene.mZOrAltitude)));
    }
    if ((cloud.mHigh - cloud.mLow).lengthSquared() < 1e-6f)
        return frameOne(positions[0], top, bottom, left, right, pitch, heading, result);

    ReducedView view;
    if (!reduceView(extentsOf(*getCamera(), *viewer), top, bottom, left, right, view))
        return keepCurrent(result);

    const Axes axes = axesFor(pitch, heading);
    const QxVec3f& d = axes.mDirection;
    const QxVec3f& u = axes.mUp;
    const QxVec3f l = u.cross(d).normalized();
    const Fit fit = fitPoints(cloud, d, u, l, view);
    const QxVec3f eye = placeEye(cloud, fit, d, u, l, view, getCamera()->getFrustum()[QxCamera2::eNear]);
    if (!isFinite(eye))
        return keepCurrent(result);
    result.mPosition = fromScene(eye);
    result.mHeading = heading;
    result.mPitch = pitch;
    return true;
}

} // namespace QxEngine
