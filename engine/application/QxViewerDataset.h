#pragma once

#include "foundation/QxRefPtr.h"

#include <cstdint>
#include <memory>
#include <string>

class QxIProjectionXform;
class QxLayer;
struct QxLayerDescription;
class QxOverlayImage;
class QxPendingTask;
class QxProjectionXform;
class QxSkyBox;

namespace QxEngine {

class QxViewer;
class QxViewerNotifications;
class QxViewVolume;

// The selected dataset of the viewer's configuration while it is in use: loading it (its layers under the
// scene root, its projection, extent, camera, states, clear colour and clip distances), the dataset-scene
// step of the next frame (the sky box and the background and foreground images it asks for, then the load
// threads), and unloading it. The viewer owns one and announces each phase through it (10 to 15).
// Main thread only.
class QxViewerDataset
{
public:
    // What the dataset sets of the view goes into `volume`; the notifications are the viewer's.
    QxViewerDataset(QxViewer& viewer, QxViewerNotifications& notifications, QxViewVolume& volume);
    QxViewerDataset(const QxViewerDataset&) = delete;
    QxViewerDataset& operator=(const QxViewerDataset&) = delete;
    ~QxViewerDataset();

    // Selects the configuration's dataset and creates its layers under the scene root; 0, or a
    // QxViewer::DatasetError. A dataset already selected is unloaded first. A layer that cannot be made (or
    // has no node) is skipped, and the logger is told which, of what type and why; so is a result of 103. On
    // 100, 102 and 103 the dataset stays selected and the layers added so far stay in the scene, but
    // notification 11 is not sent. On success the dataset's extent, camera element, state set (into the
    // render options, light nodes under the scene root), clear colour and clip distances are taken, 11 is
    // sent (redraw notifications held meanwhile), and the next frame runs the dataset-scene step (14, 15).
    int load(unsigned index);
    // Notification 12; the load threads are stopped, the layers taken apart and dropped, the projection, the
    // sky box, the images and the dataset's textures and models released; then 13.
    void unload();

    // Null when no layer carries a projection descriptor or no dataset is loaded.
    const QxIProjectionXform* getProjection() const;
    // Minimum x, maximum x, minimum y, maximum y in scene units, truncated: from the dataset's limits when it
    // has them, else from the scene's world bound. Null without a projection.
    const int32_t* getExtent() const;
    // The dataset-scene step has run: the load threads are started.
    bool isSceneReady() const { return mSceneReady; }

    // What the dataset-scene step made of the dataset's "sky", "background" and "foreground" elements; null
    // without them, and from the unloading on.
    QxSkyBox* getSkyBox() const { return mSkyBox.get(); }
    QxOverlayImage* getBackground() const { return mBackground.get(); }
    QxOverlayImage* getForeground() const { return mForeground.get(); }
    // The window changed: the images are rebuilt at the next updateOverlays.
    void markOverlaysDirty();
    // Each frame's update: rebuilds the images marked dirty.
    void updateOverlays();
    // The sky box and the images go; for the viewer's destruction, before the scene they draw into.
    void releaseOverlays();

private:
    struct ProjectionSettings;
    // The projection descriptors of the dataset's layers must agree: the first named one is kept in
    // `settings`. 0, 100 (a descriptor that does not parse) or 102.
    static int checkProjection(const std::string& descriptor, ProjectionSettings& settings);
    // The dataset's layer of the description, made by the layer registry, or null after telling the logger
    // why there is none.
    QxLayer* createLayer(const QxLayerDescription& description);
    void computeExtent();
    void runSceneTask();
    // The sky box (replacing an earlier one) and the images the dataset asks for.
    void createOverlays();

    QxViewer& mViewer;
    QxViewerNotifications& mNotifications;
    QxViewVolume& mVolume;
    ::QxRefPtr<QxProjectionXform> mProjection;
    int32_t mExtent[4] = {0, 0, 0, 0};
    ::QxRefPtr<QxPendingTask> mSceneTask;
    bool mSceneReady = false;
    std::unique_ptr<QxSkyBox> mSkyBox;
    std::unique_ptr<QxOverlayImage> mBackground;
    std::unique_ptr<QxOverlayImage> mForeground;
};

} // namespace QxEngine
