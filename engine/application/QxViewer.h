#pragma once

#include "foundation/QxRefPtr.h"
#include "foundation/QxVector.h"
#include "hosts/QxSceneHost.h"
#include "maths/QxScreenTransform.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QxAnimationManager;
class QxArchiveManager;
class QxCullVisitor;
class QxDrawList;
class QxIProjectionXform;
class QxLightingState;
class QxLogger;
class QxNode;
class QxOverlayFont;
class QxOverlayImage;
class QxPendingTask;
class QxRenderer;
class QxResourceRequestFactory;
class QxShaderConstantTable;
class QxSkyBox;
class QxStatisticsManager;
class QxTextLabelManager;
class QxSpatialTagMap;
class QxTransformUpdateVisitor;
class QxUpdateVisitor;
class QxXmlNode;

namespace QxEngine {

class QxIViewerListener;
class QxLoadThreadPool;
class QxPendingTaskQueue;
class QxRenderOptions;
class QxScreenOrientation;
class QxViewerDataset;
class QxViewerDiagnostics;
class QxViewerNotifications;
class QxViewerStatistics;
class QxViewerOverlays;
class QxLoadFailureLog;
class QxPictureBudget;
class QxViewVolume;

// The engine's core: it owns the scene root, the camera, the tag map, the render bins, the archive manager
// with its layers, the configuration and its selected dataset, and runs the frame; it announces every phase
// of its life to registered listeners by a notification code. The engine context creates and owns it.
// Its parts are objects of their own that it owns and hands out: the render options (the shared render
// states and the lights), the screen orientation, the pending-task queue, the load threads and the
// diagnostics. Others it keeps to itself: the listener registrations and redraw requests
// (QxViewerNotifications), the selected dataset's life (QxViewerDataset) and the fields of view and clip
// planes (QxViewVolume).
//
// Threads: everything runs on the thread that created the viewer (the main thread), except postTask and
// requestRedraw, which any thread may call. Listeners of eRedrawRequested may therefore be told on a load
// thread; every other notification comes on the main thread. The main-thread entry points assert that they
// are not called on a load thread.
class QxViewer : public QxSceneHost
{
public:
    // The viewer's error codes: results of loadDataset (100 to 103) and of set-up (104).
    enum DatasetError
    {
        eArchiveError = 100,
        eInvalidDatasetIndex = 101,
        eProjectionMismatch = 102,
        eNoValidLayer = 103,
        // Set-up: no rendering technique could be loaded.
        eTechniquesError = 104,
        eErrorTextCount = 105
    };

    // Renderer codes: 0 none, 1 no display, 2 desktop OpenGL, 3 OpenGL ES 1, 4 OpenGL ES 2, 5 Vulkan.
    enum RendererCode
    {
        eRendererNone = 0,
        eRendererNoHead = 1,
        eRendererOpenGL = 2,
        eRendererOpenGLES1 = 3,
        eRendererOpenGLES2 = 4,
        eRendererVulkan = 5
    };

    // Whether this build has the renderer of the code: 0, 1, 4 and 5.
    static bool isRendererCompiledIn(int code);

    // A viewer without a renderer code draws through the null renderer, which runs the whole frame and
    // draws nothing.
    QxViewer();
    // Code 4 draws through OpenGL ES 2 in the GL context current on the calling thread; without one (a
    // headless host, a test) it falls back to the null renderer with a warning, since GL calls without a
    // context are lost. Code 5 has no back end in this build yet and every other code draws nothing: both
    // get the null renderer. `surface` is the host's drawing layer for the Vulkan renderer; null otherwise.
    // The first rendered frame runs the pending-task step (an empty task is queued).
    QxViewer(int rendererCode, void* surface);
    QxViewer(const QxViewer&) = delete;
    QxViewer& operator=(const QxViewer&) = delete;
    // Tasks posted from now on run at once; the renderer first releases every back-end object it made;
    // pending tasks are dropped unrun; the configuration is unloaded (listeners still registered hear the
    // dataset's unloading notifications) and the load threads stopped; the renderer goes last, after
    // everything that could still hold a back-end object of it.
    ~QxViewer() override;

    // The text of an error code: below 100 the configuration's texts (the returned string is shared and
    // overwritten by the next such call: not for two threads), 100 to 104 the viewer's own, any larger
    // code one fixed out-of-range text. Never fails.
    const std::string& getErrorString(int code);

    // Registers the listener once per code (a second call for the same pair changes nothing and tells
    // nobody). With notifyNow, a new registration is told at once when the code's phase is already reached:
    // 4 without configuration, 5 with one, 8 or 9 with one whose overlays are not yet or already attached,
    // 10 with a configuration but no selected dataset, 11 with a selected dataset, 14 or 15 with a selected
    // dataset whose scene is not yet or already set up. Codes beyond 16 are ignored.
    void addListener(unsigned code, QxIViewerListener* listener, bool notifyNow) override;
    // Removes the listener's registration for the code, if any.
    void removeListener(unsigned code, QxIViewerListener* listener) override;
    // Tells the listeners of the code in registration order, over a copy of the list: listeners may add or
    // remove registrations meanwhile without changing this pass. Main thread, except eRedrawRequested.
    void notify(unsigned code);

    // Takes the configuration file into use: any configuration first unloaded (6, 7), then 4; the file read;
    // the "useShaders" flag, the camera element, the images folder for textures; the rendering techniques
    // of the renderer (the built-in file, then the bundle's shaders folder) completed by the configuration's
    // own; the viewer's default states bound into the built-in techniques; the configuration's textures and
    // models; the engine's debug wire cube (QxMarkerPrograms.h); then 5, and the overlay font
    // ("LucidaMono.qxf" of the bundle, else the engine's). The overlays are attached and the techniques
    // realised at the next frame (8, 9). 0, or the configuration's error code (8 not found or empty, 9 bad
    // XML), or 104 when no technique file of the renderer loads or the configuration's techniques fail; on
    // failure no configuration remains. The option and text are passed through for the configuration
    // reader.
    int setupFromConfiguration(const std::string& path, int option, const std::string& text);
    // Unloads the selected dataset, then drops the configuration, its textures, models, the debug wire cube,
    // the marker programs and the techniques between notifications 6 and 7. Sent also without a
    // configuration.
    void unloadConfiguration();
    // Places the camera from the first node of the selection, when there is one ("@x" and "@y" together,
    // else "@lat" and "@lon" through the projection; "@height"; "@yaw", "@pitch", "@roll" in degrees, each
    // defaulting to the camera's current angle). Angles 0 look along +y with +z up; yaw turns about +z,
    // pitch raises the view towards +z, roll turns about +y after both. False without a camera or a node,
    // or when a geographic position cannot be converted (no projection): the position then keeps x and y,
    // while the height and the angles still apply.
    static bool readCameraElement(QxXmlNode selection, const QxIProjectionXform* projection, QxCamera2* camera);
    // The bitmap font of the screen texts; null when neither the bundle nor the engine has one.
    QxOverlayFont* getOverlayFont() const { return mOverlayFont.get(); }
    // The text overlay node ("textOverlay"), the logo and the dataset's notice line; never null.
    QxViewerOverlays* getOverlays() const { return mOverlays.get(); }
    bool areOverlaysReady() const { return mOverlaysReady; }
    bool isDatasetSceneReady() const;
    QxConfig* getConfig() override { return mConfig.get(); }
    const QxConfig* getConfig() const { return mConfig.get(); }

    // Selects the dataset and creates its layers under the scene root; 0, or a DatasetError. A dataset
    // already selected is unloaded first. A layer that cannot be made (or has no node) is skipped, and the
    // logger is told which, of what type and why; so is a result of 103. On 100, 102 and 103 the dataset
    // stays selected and the layers added so far stay in the scene, but notification 11 is not sent. On
    // success the dataset's extent, camera element, state set (into the render options, light nodes under
    // the scene root), clear colour and clip distances are taken, 11 is sent, and the next frame starts the
    // load threads (14, 15).
    int loadDataset(unsigned index);
    // Notification 12; the load threads are stopped, the layers taken apart and dropped, the projection and
    // the dataset's textures and models released; then 13.
    void unloadDataset();
    // The dataset's projection, or null when no layer carries a projection descriptor or no dataset is
    // loaded.
    const QxIProjectionXform* getProjection() const override;
    // Minimum x, maximum x, minimum y, maximum y of the loaded dataset in scene units, truncated: from the
    // dataset's limits when it has them, else from the scene's world bound. Null without a projection.
    const int32_t* getDatasetExtent() const override;

    // The parts the viewer owns; never null, made with the viewer and kept for its life.
    QxRenderOptions* getRenderOptions() const { return mRenderOptions.get(); }
    QxScreenOrientation* getScreenOrientation() const { return mScreenOrientation.get(); }
    QxPendingTaskQueue* getPendingTasks() const { return mPendingTasks.get(); }
    QxLoadThreadPool* getLoadThreads() const { return mLoadThreads.get(); }
    QxViewerDiagnostics* getDiagnostics() const { return mDiagnostics.get(); }
    // The frame statistics and the performance graphs; the manager is current while the viewer works.
    QxViewerStatistics* getStatistics() const { return mStatistics.get(); }
    QxStatisticsManager* getStatisticsManager() const;
    // Shows the performance graphs (made with the configuration's techniques) or hides them.
    void setOverlayListOption(bool enabled);
    // The alarms of animation runs: due ones fire in each update, after the cull, which then asks for
    // another frame while any is left.
    QxAnimationManager* getAnimationManager() const override { return mAnimationManager.get(); }

    // What the scene's modes and handles switch of the render options (QxRenderOptions).
    QxLightingState* getLightingState() const override;
    void setLightingEnabled(bool enabled) override;
    void setFogEnabled(bool enabled) override;

    // The lighting of an XML archive whose root is a lighting state, applied as a dataset's state set would
    // be (lights and light nodes included); any other file changes nothing. False then.
    bool loadLightingState(const std::string& path);
    // Writes the viewer's lighting state as an XML archive; false when the file cannot be written.
    bool saveLightingState(const std::string& path);

    // What the dataset-scene step made of the selected dataset's "sky", "background" and "foreground"
    // elements; null without them, and from the dataset's unloading on.
    QxSkyBox* getSkyBox() const;
    QxOverlayImage* getBackground() const;
    QxOverlayImage* getForeground() const;

    // The renderer's clear colour (red, green, blue, alpha); resetClearColor gives (0.6, 0.8, 1, 1).
    void setClearColor(float red, float green, float blue, float alpha);
    void resetClearColor();

    QxShaderConstantTable* getShaderConstants() const { return mShaderConstants.get(); }
    QxLogger* getLogger() const override { return mLogger.get(); }

    // Any thread. Asks for a frame: the next render step draws. With notify, listeners of eRedrawRequested
    // are told: at once, or at the end of the running update or dataset notification, which hold them. A
    // request that races with the end of an update is told by one side or the other, never by neither.
    void requestRedraw(bool notify) override;
    bool isRedrawRequested() const;
    void markSceneChanged() { mSceneChanged.store(true); }
    bool isSceneChanged() const { return mSceneChanged.load(); }
    // Drawing order changed (z-index): the bins are rebuilt at the next cull.
    void setRenderOrderChanged() override;
    bool isRenderOrderChanged() const { return mRenderOrderChanged; }
    // Whether the update passes let groups with a batch walk their batched children (QxChildBatch), and the
    // cull has those batches fetch the children ahead of its walk; off, the passes walk every node themselves
    // and the cull looks ahead its own way. Engine-internal: on by default, switched off only to compare.
    void setChildBatchesEnabled(bool enabled);

    // Any thread. Hands the task to the pending-task queue (QxPendingTaskQueue::post): it runs on the main
    // thread at the next runPendingTasks, or at once when the main thread posts it from inside that step or
    // the viewer is being destroyed. Null is ignored.
    void postTask(const ::QxRefPtr<QxPendingTask>& task) override;
    // Tasks are pending, or finished load requests wait in the archive manager.
    bool hasPendingWork();
    // Main thread, before a frame: inside a renderer frame (started when it is not yet), runs the pending
    // tasks in order (tasks that other threads post meanwhile wait for the next run; those the main thread
    // posts meanwhile run at once), asks for a frame when there were any, then lets the archive manager
    // complete a finished load request. Does nothing when re-entered.
    void runPendingTasks();

    // Whether loading has finished: in this order the pending main-thread tasks, the queued load requests,
    // the finished requests waiting for the main thread and the load threads running a request are
    // counted (always all four), and only when all are 0 is the scene root's bound asked: finished when it
    // is up to date.
    bool getLoadingStatus(int& pendingTasks, int& queuedRequests, int& loadedObjects, int& busyThreads);
    // What of the configuration's bundle did not load, one message each (the file and why), in the order
    // reported; kept until the configuration is unloaded. A loading that "finished" with failures drew
    // only part of the map.
    std::vector<std::string> getLoadFailures() const;
    // Logs a failure once and keeps it for getLoadFailures. Any thread.
    void reportLoadFailure(const std::string& message) override;
    // Counts the decoded bytes of a bundle picture (by its file) against the bundle's budget
    // (QxInputLimits::mBundlePictureBytes); false, with nothing counted, when they would pass it. Kept until
    // the configuration is unloaded. Any thread.
    bool chargePictureBytes(const std::string& file, uint64_t bytes);
    uint64_t getPictureBytes() const;

    // The frame, once per tick on the main thread, in this order: update(); runPendingTasks() when
    // hasPendingWork(); draw() when isRedrawRequested(); endFrame() in every tick.
    //
    // update: the transform and update passes over the scene, the cull into the render bins when something
    // changed (a callback reported a change, the scene was marked changed or culling asked for, the camera
    // moved, a context changed below the root), then the clip planes from the depth range of what the
    // last cull drew: near = max(0.9 x nearest, minimum near), far = min(1.1 x farthest, near x ratio);
    // near = the minimum near when nothing was drawn, far = near x ratio when it is not beyond near. The
    // passes themselves run with the full clip range. When no load thread runs, one load request is served
    // on the main thread first. Last the due animation alarms fire (getAnimationManager), and while any is
    // scheduled a frame is asked for. Always true.
    bool update();
    // Draws the render queue of the last cull through the renderer, between its error checks: the renderer's
    // frame is started when it is not yet, the colour and depth buffers cleared, then renderList for every
    // visual in queue order. A frame of a screen turn (QxScreenOrientation::takeTransitionFrame) draws with
    // the full clip range. Nothing when re-entered. Always true.
    bool draw();
    // Ends the renderer's frame when one was started, then sets off the loads of the file textures the
    // frame found without image (one load request each, on the load queue) and hands back those whose
    // image arrived.
    void endFrame();
    // The next update culls again.
    void requestCull() { markSceneChanged(); }

    // Owned; never null.
    QxRenderer* getRenderer() const { return mRenderer.get(); }
    // Replaces the renderer by one the host (or a test) brings: the old one releases its back-end objects
    // first, the new one gets the camera and the viewport. Null is ignored. Not during a frame.
    void setRenderer(std::unique_ptr<QxRenderer> renderer);
    // The queue the last cull filled and draw() draws, in drawing order.
    const QxDrawList& getRenderQueue() const { return *mRenderLists; }
    QxCullVisitor* getCullVisitor() const { return mCullVisitor.get(); }
    // The minimum near distance and the largest far-to-near ratio of the clip planes (defaults 0.5 and
    // 100000): the ratio becomes far / near; the full range the passes use (the maximum far distance,
    // 100000 by default) is left.
    void setClipRange(float nearDistance, float farDistance);
    float getMinimumNear() const;
    float getMaximumFar() const;
    float getFarToNearRatio() const;
    // Seconds since the engine started, taken at each update.
    double getFrameTime() const { return mFrameTime; }
    unsigned getFrameCount() const { return mFrameCount; }
    bool isFrameStarted() const { return mFrameStarted; }

    // Window size in pixels: the fields of view follow it (a pixel keeps its angle), the projection is
    // rebuilt, the camera marked changed, the renderer's viewport set and a redraw requested.
    void updateProjection(unsigned width, unsigned height);
    // The field of view across the window width, in degrees: the pixel angle becomes tan(degrees / 2) over
    // half the width, then the projection is rebuilt for the current size. Ignored while the width is 0.
    void setFieldOfView(double degrees) override;
    // The camera's perspective for the window: near or far planes closer to 0 than 1e-6 become 0.1 and 10.
    void setClipPlanes(float nearDistance, float farDistance);
    // Radians.
    float getHorizontalFov() const override;
    float getVerticalFov() const override;
    // Unit world-space direction through a normalised screen point ((0, 0) top left, (0.5, 0.5) centre).
    void computeViewRay(const float point[2], QxVector<3, float>& direction) override;
    // The screen's size and orientation (QxScreenOrientation).
    QxScreenTransform getScreen() const override;
    // Made on the first call; deleted with the configuration (unloadConfiguration) and with the viewer.
    QxMarkerPrograms* getMarkerPrograms() override;

    int getRendererCode() const { return mRendererCode; }
    void* getSurface() const { return mSurface; }

    QxSpatialTagMap* getTagMap() const override { return mTagMap.get(); }
    QxNode* getSceneRoot() const override { return mSceneRoot.get(); }
    QxRenderBinRegistry* getRenderBins() const { return mRenderBins.get(); }
    QxArchiveManager* getArchiveManager() const override { return mArchiveManager.get(); }
    QxRenderingTechniqueLibrary* getTechniques() const { return mTechniques.get(); }
    // The label font and text labels; the font follows the configuration (loaded with it, unloaded with it).
    QxTextLabelManager* getTextLabelManager() const override { return mTextLabels.get(); }

    // The archive manager's and the layers' view of the viewer.
    QxCamera2* getCamera() override { return mCamera.get(); }
    const QxCamera2* getCamera() const { return mCamera.get(); }
    QxLoadQueue* getLoadQueue() override { return mLoadQueue.get(); }
    QxRenderingTechniqueLibrary* getTechniqueLibrary() override { return mTechniques.get(); }
    QxTextureLibrary* getTextureLibrary() override { return mTextureLibrary.get(); }
    QxRenderBinRegistry* getRenderBinRegistry() override { return mRenderBins.get(); }
    QxModelManager* getModelManager() override { return mModelManager.get(); }

private:
    void createRenderer(int rendererCode, void* surface);
    void createShaderConstants();
    // 0 or 104.
    int loadTechniques();
    void runOverlayTask();
    void runAnimationAlarms();
    // The camera's planes at the full depth range of the view volume.
    void applyFullClipRange();

    // Made first and destroyed last: the other parts tell listeners and ask for redraws while they are made
    // and taken apart. The dataset refers to the two before it.
    std::unique_ptr<QxViewerNotifications> mNotifications;
    std::unique_ptr<QxViewVolume> mViewVolume;
    std::unique_ptr<QxViewerDataset> mDataset;

    std::vector<std::string> mErrorTexts;
    std::string mConfigErrorText;
    std::unique_ptr<QxLogger> mLogger;
    std::unique_ptr<QxShaderConstantTable> mShaderConstants;
    bool mOverlaysReady = false;
    ::QxRefPtr<QxPendingTask> mOverlayTask;
    ::QxRefPtr<QxPendingTask> mTechniqueTask;
    ::QxRefPtr<QxOverlayFont> mOverlayFont;
    std::unique_ptr<QxViewerOverlays> mOverlays;
    int mRendererCode = eRendererNone;
    void* mSurface = nullptr;
    std::atomic<bool> mSceneChanged{false};
    bool mRenderOrderChanged = false;
    bool mChildBatchesEnabled = true;

    // Before the scene, so that it outlives the animations in it.
    std::unique_ptr<QxAnimationManager> mAnimationManager;
    std::unique_ptr<QxSpatialTagMap> mTagMap;
    ::QxRefPtr<QxNode> mSceneRoot;
    std::unique_ptr<QxCamera2> mCamera;
    std::unique_ptr<QxRenderBinRegistry> mRenderBins;
    std::unique_ptr<QxLoadQueue> mLoadQueue;
    std::unique_ptr<QxArchiveManager> mArchiveManager;
    std::unique_ptr<QxModelManager> mModelManager;
    std::unique_ptr<QxTextureLibrary> mTextureLibrary;
    std::unique_ptr<QxRenderingTechniqueLibrary> mTechniques;
    std::unique_ptr<QxMarkerPrograms> mMarkerPrograms;
    std::unique_ptr<QxConfig> mConfig;
    std::unique_ptr<QxTextLabelManager> mTextLabels;
    std::unique_ptr<QxRenderer> mRenderer;
    std::unique_ptr<QxDrawList> mRenderLists;
    ::QxRefPtr<QxTransformUpdateVisitor> mPreCullVisitor;
    ::QxRefPtr<QxUpdateVisitor> mBoundsVisitor;
    // The wake count the last update pass started with; none yet.
    unsigned long mUpdateWakes = ~0ul;
    ::QxRefPtr<QxCullVisitor> mCullVisitor;
    std::unique_ptr<QxResourceRequestFactory> mRequestFactory;
    std::unique_ptr<QxPendingTaskQueue> mPendingTasks;
    std::unique_ptr<QxRenderOptions> mRenderOptions;
    std::unique_ptr<QxScreenOrientation> mScreenOrientation;
    std::unique_ptr<QxLoadThreadPool> mLoadThreads;
    std::unique_ptr<QxViewerDiagnostics> mDiagnostics;
    // Made before the renderer, which counts into its manager, and destroyed after it.
    std::unique_ptr<QxViewerStatistics> mStatistics;
    std::unique_ptr<QxLoadFailureLog> mLoadFailures;
    std::unique_ptr<QxPictureBudget> mPictureBudget;
    double mFrameTime = 0.0;
    double mLastDrawTime = 0.0;
    double mFrameInterval = 0.0;
    unsigned mFrameCount = 0;
    bool mDrawing = false;
    bool mFrameStarted = false;
};

} // namespace QxEngine
