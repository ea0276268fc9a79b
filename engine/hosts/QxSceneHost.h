#pragma once

#include "archivemanager/QxArchiveManagerHost.h"
#include "foundation/QxRefPtr.h"
#include "foundation/QxVector.h"
#include "maths/QxScreenTransform.h"

#include <cstdint>

class QxAnimationManager;
class QxArchiveManager;
class QxLightingState;
class QxLogger;
class QxMarkerPrograms;
class QxNode;
class QxPendingTask;
class QxSpatialTagMap;
class QxTextLabelManager;

namespace QxEngine {

class QxIViewerListener;

// The viewer as the modules below it see it: what the scene's public handles, its pick handler and layer
// manager, the camera interface, the manipulators, the mode manager and the text label manager need of the engine
// part that owns the scene. They take it from their owner instead of including the viewer; the viewer
// (application/QxViewer.h) implements it. Main thread, except requestRedraw and postTask, which any thread
// may call.
class QxSceneHost : public QxArchiveManagerHost
{
public:
    // The phases the viewer announces to its listeners, in the order of its life.
    enum Notification : unsigned
    {
        eUpdateBegin = 0,
        eUpdateEnd = 1,
        eDrawBegin = 2,
        eDrawEnd = 3,
        eConfigurationLoading = 4,
        eConfigurationLoaded = 5,
        eConfigurationUnloading = 6,
        eConfigurationUnloaded = 7,
        eOverlaysLoading = 8,
        eOverlaysLoaded = 9,
        eDatasetLoading = 10,
        eDatasetLoaded = 11,
        eDatasetUnloading = 12,
        eDatasetUnloaded = 13,
        eDatasetSceneLoading = 14,
        eDatasetSceneLoaded = 15,
        eRedrawRequested = 16,
        eNotificationCount = 17
    };

    // Registers the listener once per code; with notifyNow a new registration is told at once when the
    // code's phase is already reached. Codes beyond 16 are ignored.
    virtual void addListener(unsigned code, QxIViewerListener* listener, bool notifyNow) = 0;
    virtual void removeListener(unsigned code, QxIViewerListener* listener) = 0;

    // The scene: its root, the tag map of its spatials, the archive manager that loads its layers.
    virtual QxNode* getSceneRoot() const = 0;
    virtual QxSpatialTagMap* getTagMap() const = 0;
    virtual QxArchiveManager* getArchiveManager() const = 0;
    // Where animation runs schedule their end alarms; never null.
    virtual QxAnimationManager* getAnimationManager() const = 0;
    // Minimum x, maximum x, minimum y, maximum y of the loaded dataset in scene units; null without one.
    virtual const int32_t* getDatasetExtent() const = 0;
    // The engine's log; never null.
    virtual QxLogger* getLogger() const = 0;

    // Drawing order changed (z-index): the bins are rebuilt at the next cull.
    virtual void setRenderOrderChanged() = 0;
    // Any thread. Runs the task on the main thread before the next frame (at once when the main thread is
    // running the pending tasks); null is ignored.
    virtual void postTask(const ::QxRefPtr<QxPendingTask>& task) = 0;

    // The viewer's render states that modes and handles switch.
    virtual QxLightingState* getLightingState() const = 0;
    virtual void setLightingEnabled(bool enabled) = 0;
    virtual void setFogEnabled(bool enabled) = 0;

    // The window and the camera's view of it: the screen's size and orientation, the fields of view in
    // radians, the field of view across the width in degrees, and the unit world-space direction through a
    // normalised screen point ((0, 0) top left).
    virtual QxScreenTransform getScreen() const = 0;
    virtual float getHorizontalFov() const = 0;
    virtual float getVerticalFov() const = 0;
    virtual void setFieldOfView(double degrees) = 0;
    virtual void computeViewRay(const float point[2], QxVector<3, float>& direction) = 0;

    // The builders of marker and line drawables, made on the first call and deleted when the configuration
    // is unloaded (a later call makes new ones); never null.
    virtual QxMarkerPrograms* getMarkerPrograms() = 0;
    // The label font and text label manager; the text jobs of the load threads ask for it while they run
    // (it outlives the load threads). Null when there is none.
    virtual QxTextLabelManager* getTextLabelManager() const = 0;
};

} // namespace QxEngine
