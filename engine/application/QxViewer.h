#pragma once

#include "scene/QxSceneHost.h"
#include "foundation/QxMutex.h"
#include "foundation/QxRefPtr.h"
#include "foundation/QxScreenTransform.h"
#include "foundation/QxVector.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class QxArchiveManager;
struct QxConfigDataset;
class QxCullVisitor;
class QxDrawList;
class QxFogState;
class QxFontCache;
class QxIProjectionXform;
class QxLightingState;
class QxLightNode;
class QxLogger;
class QxLoadThread;
class QxLoadWorker;
class QxMaterialState;
class QxNode;
class QxOverlayFont;
class QxPendingTask;
class QxRenderBatch;
class QxRenderingTechniqueInstance;
class QxTransform;
class QxRenderer;
class QxResourceRequestFactory;
class QxProjectionXform;
class QxShaderConstantTable;
class QxSpatialTagMap;
class QxStateSet;
class QxTransformUpdateVisitor;
class QxUpdateVisitor;
class QxWireState;
class QxXmlNode;

namespace QxEngine {

class QxIViewerListener;

// The engine's core: it owns the scene root, the camera, the tag map, the render bins, the archive manager
// with its layers, the configuration and its selected dataset, and the list of main-thread tasks, and announces
// every phase of its life to registered listeners by a notification code. The engine context creates and owns it.
//
// Threads: everything runs on the thread that created the viewer (the main thread), except postTask and
// requestRedraw, which any thread may call. Listeners of eRedrawRequested may therefore be told on a load
// thread; every other notification comes on the main thread.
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
    // The renderer first releases every back-end object it made; pending tasks are dropped unrun; the
    // configuration is unloaded (listeners still registered hear the dataset's unloading notifications);
    // the renderer goes last, after everything that could still hold a back-end object of it.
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
    // remove registrations meanwhile without changing this pass.
    void notify(unsigned code);

    // Takes the configuration file into use: any configuration first unloaded (6, 7), then 4; the file read;
    // the "useShaders" flag, the camera element, the images folder for textures; the rendering techniques
    // of the renderer (the built-in file, then the bundle's shaders folder) completed by the configuration's
    // own; the viewer's default states bound into the built-in techniques; the configuration's textures and
    // models; then 5, and the overlay font ("LucidaMono.qxf" of the bundle, else the engine's). The overlays
    // are attached and the techniques realised at the next frame (8, 9). 0, or the configuration's error code
    // (8 not found or empty, 9 bad XML), or 104 when no technique file of the renderer loads or the
    // configuration's techniques fail; on failure no configuration remains. The option and text are passed
    // through for the configuration reader.
    int setupFromConfiguration(const std::string& path, int option, const std::string& text);
    // Unloads the selected dataset, then drops the configuration, its textures, models and techniques
    // between notifications 6 and 7. Sent also without a configuration.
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
    bool areOverlaysReady() const { return mOverlaysReady; }
    bool isDatasetSceneReady() const { return mDatasetSceneReady; }
    QxConfig* getConfig() override { return mConfig.get(); }
    const QxConfig* getConfig() const { return mConfig.get(); }

    // Selects the dataset and creates its layers under the scene root; 0, or a DatasetError. A dataset
    // already selected is unloaded first. On 100, 102 and 103 the dataset stays selected and the layers
    // added so far stay in the scene, but notification 11 is not sent. On success the dataset's extent,
    // camera element, state set, clear colour and clip distances are taken, 11 is sent, and the next frame
    // starts the load threads (14, 15).
    int loadDataset(unsigned index);
    // Notification 12; the load threads are stopped, the layers taken apart and dropped, the projection and
    // the dataset's textures and models released; then 13.
    void unloadDataset();
    // The dataset's projection, or null when no layer carries a projection descriptor or no dataset is
    // loaded.
    const QxIProjectionXform* getProjection() const;
    // Minimum x, maximum x, minimum y, maximum y of the loaded dataset in scene units, truncated: from the
    // dataset's limits when it has them, else from the scene's world bound. Null without a projection.
    const int32_t* getDatasetExtent() const override { return mProjection ? mDatasetExtent : nullptr; }

    // The viewer's states take the set's lighting, material and fog, where the set (or a set it inherits
    // from) has them. Each light of the lighting fills a light slot (a new light state when the slot is
    // empty) and gets a new light node under the scene root; light nodes of an earlier lighting leave the
    // scene.
    void applyStateSet(const QxStateSet& stateSet);
    // The viewer's lighting, whose slots 0 to getNumLights() - 1 are the light slots.
    QxLightingState* getLightingState() const override { return mLightingState.get(); }
    QxMaterialState* getMaterialState() const { return mMaterialState.get(); }
    QxFogState* getFogState() const { return mFogState.get(); }
    // One per light slot, in slot order.
    const std::vector<::QxRefPtr<QxLightNode>>& getLightNodes() const { return mLightNodes; }
    // Each switch also sets the enabled flag of the viewer's own state.
    void setLightingEnabled(bool enabled) override;
    bool isLightingEnabled() const { return mLightingEnabled; }
    void setFogEnabled(bool enabled) override;
    bool isFogEnabled() const { return mFogEnabled; }
    void setFogStart(float start);
    void setFogEnd(float end);
    void setFogDensity(float density);
    QxWireState* getWireState() const { return mWireState.get(); }
    void setWireframe(bool enabled);
    void toggleWireframe();
    // Fog and lighting switched off (the lighting state's own flag is left), both options cleared.
    void resetRenderOptions();
    // Stored for the host; nothing in the viewer reads them.
    void setOptionA(bool option) { mOptionA = option; }
    void setOptionB(bool option) { mOptionB = option; }
    void setExternalFlag() { mExternalFlag = true; }
    // New default states (fog, wire frame, lighting, material), replacing the current ones.
    void createDefaultStates();

    // The renderer's clear colour (red, green, blue, alpha); resetClearColor gives (0.6, 0.8, 1, 1).
    void setClearColor(float red, float green, float blue, float alpha);
    void resetClearColor();

    QxShaderConstantTable* getShaderConstants() const { return mShaderConstants.get(); }
    QxLogger* getLogger() const { return mLogger.get(); }

    // Any thread. Asks for a frame: the next render step draws. With notify, listeners of eRedrawRequested
    // are told (at the end of the running update or dataset notification when notifications are held).
    void requestRedraw(bool notify) override;
    bool isRedrawRequested() const { return mRedrawRequested.load(); }
    void markSceneChanged() { mSceneChanged.store(true); }
    bool isSceneChanged() const { return mSceneChanged.load(); }
    // Drawing order changed (z-index): the bins are rebuilt at the next cull.
    void setRenderOrderChanged() override;
    bool isRenderOrderChanged() const { return mRenderOrderChanged; }

    // Any thread. Runs the task at once when the main thread is running the pending tasks (a task posting a
    // task) or the viewer is being destroyed; otherwise appends it for the next runPendingTasks. Null is
    // ignored. addPendingTask is the same operation.
    void postTask(const ::QxRefPtr<QxPendingTask>& task) override;
    void addPendingTask(const ::QxRefPtr<QxPendingTask>& task) { postTask(task); }
    // Removes the first pending entry of the task without running it; a task of the running pass that has
    // not run yet is skipped.
    void cancelTask(QxPendingTask* task);
    // Tasks are pending, or finished load requests wait in the archive manager.
    bool hasPendingWork();
    // Main thread, before a frame: runs the pending tasks in order (tasks that other threads post meanwhile
    // wait for the next run), then lets the archive manager complete a finished load request. Does nothing
    // when re-entered.
    void runPendingTasks();
    unsigned getPendingTaskCount();
    // Developer aids for a debug overlay or a log. The build text: the platform and compile options, then,
    // with a configuration, its "largeMemoryFootPrint" and "tesmar" flags.
    std::string getBuildInfoText() const;
    // The window size, the queued load requests, what each load thread runs ("empty" when idle) and the
    // finished requests waiting for the main thread.
    std::string getLoadingInfoText();
    // Three unit axes through the transform: red x, green y, blue z, as lines. One batch, made on the first
    // call and rewritten by the next ones.
    QxRenderBatch* makeAxisBatch(const QxTransform& transform);

    // Whether loading has finished: in this order the pending main-thread tasks, the queued load requests,
    // the finished requests waiting for the main thread and the load threads running a request are
    // counted (always all four), and only when all are 0 is the scene root's bound asked: finished when it
    // is up to date.
    bool getLoadingStatus(int& pendingTasks, int& queuedRequests, int& loadedObjects, int& busyThreads);

    // The device turned: a pair (landscape, side) that differs from the last reported one, more than half a
    // second after the last change, turns the screen to mode 0 (portrait), 2 (landscape, side) or 4
    // (landscape, other side) with a transition; other calls are ignored.
    void deviceOrientation(bool landscape, bool side);
    // The next mode of the orientation list, with a transition of mOrientationTransitionDuration.
    void nextOrientation();
    // The mode at that index of the list (0 to 3), at once.
    void setOrientationIndex(int index);
    // A touch point of a window of the given size turned with the screen when it is rotated.
    void mapTouchPoint(float& x, float& y, float width, float height) const;

    // The frame, once per tick on the main thread, in this order: update(); runPendingTasks() when
    // hasPendingWork(); draw() when isRedrawRequested(); endFrame() in every tick.
    //
    // update: the transform and update passes over the scene, the cull into the render bins when something
    // changed (a callback reported a change, the scene was marked changed or culling asked for, the camera
    // moved, a context changed below the root), then the clip planes from the depth range of what the
    // last cull drew: near = max(0.9 x nearest, minimum near), far = min(1.1 x farthest, near x ratio);
    // near = the minimum near when nothing was drawn, far = near x ratio when it is not beyond near. The
    // passes themselves run with the full clip range. When no load thread runs, one load request is served
    // on the main thread first. Always true.
    bool update();
    // Draws the render queue of the last cull through the renderer, between its error checks: the renderer's
    // frame is started when it is not yet, the colour and depth buffers cleared, then renderList for every
    // visual in queue order. Nothing when re-entered. Always true.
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
    float getMinimumNear() const { return mNear; }
    float getMaximumFar() const { return mFar; }
    float getFarToNearRatio() const { return mFarToNearRatio; }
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
    // Near or far planes closer to 0 than 1e-6 become 0.1 and 10.
    void setClipPlanes(float nearDistance, float farDistance);
    // Radians.
    float getHorizontalFov() const override { return mHorizontalFov; }
    float getVerticalFov() const override { return mVerticalFov; }
    // Unit world-space direction through a normalised screen point ((0, 0) top left, (0.5, 0.5) centre).
    void computeViewRay(const float point[2], QxVector<3, float>& direction) override;
    QxScreenTransform getScreen() const override { return mScreen; }

    int getRendererCode() const { return mRendererCode; }
    void* getSurface() const { return mSurface; }


    // Starts the configuration's load threads ("./flags/flag[@name='loadThreads']/@value", 1 when absent):
    // with two or more the last takes only resource requests and the others everything else; with 0 the
    // update step runs the queue on the main thread instead; a negative count runs nothing. Stops the
    // threads that run first.
    void startLoadThreads();
    // Stops the load threads: queued requests are cancelled, a request being run finishes, then each thread
    // is joined; their accessors go with the resource-access registry.
    void stopLoadThreads();
    int getLoadThreadCount() const { return int(mLoadThreads.size()); }
    QxLoadThread* getLoadThread(int index) const;
    // Null unless the configuration asks for no load thread.
    QxLoadWorker* getMainThreadWorker() const { return mMainThreadWorker.get(); }

    QxSpatialTagMap* getTagMap() const override { return mTagMap.get(); }
    QxNode* getSceneRoot() const override { return mSceneRoot.get(); }
    QxRenderBinRegistry* getRenderBins() const { return mRenderBins.get(); }
    QxArchiveManager* getArchiveManager() const override { return mArchiveManager.get(); }
    QxRenderingTechniqueLibrary* getTechniques() const { return mTechniques.get(); }
    // The label font; it follows the configuration (loaded with it, unloaded with it).
    QxFontCache* getFontCache() const { return mFontCache.get(); }

    // The archive manager's and the layers' view of the viewer.
    QxCamera2* getCamera() override { return mCamera.get(); }
    const QxCamera2* getCamera() const { return mCamera.get(); }
    QxLoadQueue* getLoadQueue() override { return mLoadQueue.get(); }
    QxRenderingTechniqueLibrary* getTechniqueLibrary() override { return mTechniques.get(); }
    QxTextureLibrary* getTextureLibrary() override { return mTextureLibrary.get(); }
    QxRenderBinRegistry* getRenderBinRegistry() override { return mRenderBins.get(); }
    QxModelManager* getModelManager() override { return mModelManager.get(); }

private:
    // The projection descriptors of the dataset's layers must agree; builds mProjection from the first
    // named one. 0, 100 or 102.
    struct ProjectionSettings;
    int checkProjection(const std::string& descriptor, ProjectionSettings& settings);
    void computeDatasetExtent();
    bool isMainThread() const { return std::this_thread::get_id() == mMainThread; }

    void createRenderer(int rendererCode, void* surface);
    void createShaderConstants();
    // 0 or 104.
    int loadTechniques();
    void bindDefaultStates();
    void runOverlayTask();
    // Starts the load threads once the dataset's scene is in place.
    void runDatasetSceneTask();

    std::thread::id mMainThread;
    std::vector<std::string> mErrorTexts;
    std::string mConfigErrorText;
    std::unique_ptr<QxLogger> mLogger;
    std::unique_ptr<QxShaderConstantTable> mShaderConstants;
    bool mOptionA = false;
    bool mOptionB = false;
    bool mExternalFlag = false;
    bool mOverlaysReady = false;
    bool mDatasetSceneReady = false;
    int mDatasetExtent[4] = {0, 0, 0, 0};
    int mOrientationModes[4] = {0, 0, 0, 0};
    int mOrientationIndex = 0;
    int mOrientationCount = 0;
    double mOrientationTransitionEnd = 0.0;
    double mOrientationTransitionDuration = 1.0;
    bool mOrientationSettled = true;
    ::QxRefPtr<QxPendingTask> mOverlayTask;
    ::QxRefPtr<QxPendingTask> mTechniqueTask;
    ::QxRefPtr<QxPendingTask> mDatasetSceneTask;
    ::QxRefPtr<QxOverlayFont> mOverlayFont;
    ::QxRefPtr<QxRenderBatch> mAxisBatch;
    ::QxRefPtr<QxRenderingTechniqueInstance> mAxisTechnique;
    int mRendererCode = eRendererNone;
    void* mSurface = nullptr;
    std::vector<std::unique_ptr<QxLoadThread>> mLoadThreads;
    std::unique_ptr<QxLoadWorker> mMainThreadWorker;
    std::atomic<bool> mRedrawRequested{false};
    std::atomic<bool> mRedrawNotificationPending{false};
    std::atomic<bool> mSceneChanged{false};
    std::atomic<bool> mNotificationsEnabled{true};
    bool mRenderOrderChanged = false;
    bool mFogEnabled = false;
    bool mLightingEnabled = false;

    std::unique_ptr<QxSpatialTagMap> mTagMap;
    ::QxRefPtr<QxNode> mSceneRoot;
    std::unique_ptr<QxCamera2> mCamera;
    std::unique_ptr<QxRenderBinRegistry> mRenderBins;
    std::unique_ptr<QxLoadQueue> mLoadQueue;
    std::unique_ptr<QxArchiveManager> mArchiveManager;
    std::unique_ptr<QxModelManager> mModelManager;
    std::unique_ptr<QxTextureLibrary> mTextureLibrary;
    std::unique_ptr<QxRenderingTechniqueLibrary> mTechniques;
    std::unique_ptr<QxConfig> mConfig;
    ::QxRefPtr<QxProjectionXform> mProjection;
    std::unique_ptr<QxFontCache> mFontCache;
    std::unique_ptr<QxRenderer> mRenderer;
    std::unique_ptr<QxDrawList> mRenderLists;
    ::QxRefPtr<QxTransformUpdateVisitor> mPreCullVisitor;
    ::QxRefPtr<QxUpdateVisitor> mBoundsVisitor;
    ::QxRefPtr<QxCullVisitor> mCullVisitor;
    std::unique_ptr<QxResourceRequestFactory> mRequestFactory;
    double mFrameTime = 0.0;
    double mLastDrawTime = 0.0;
    double mFrameInterval = 0.0;
    unsigned mFrameCount = 0;
    bool mDrawing = false;
    bool mFrameStarted = false;

    ::QxRefPtr<QxFogState> mFogState;
    ::QxRefPtr<QxWireState> mWireState;
    ::QxRefPtr<QxLightingState> mLightingState;
    ::QxRefPtr<QxMaterialState> mMaterialState;
    std::vector<::QxRefPtr<QxLightNode>> mLightNodes;

    QxScreenTransform mScreen;
    // Radians; follow the window size through the angle of one pixel.
    float mHorizontalFov = 0.0f;
    float mVerticalFov = 0.0f;
    double mPixelAngle;
    float mNear = 0.5f;
    float mFar = 100000.0f;
    float mFarToNearRatio = 100000.0f;

    // Guards the listener lists: eRedrawRequested may be sent from any thread.
    QxMutex mListenerMutex;
    std::vector<QxIViewerListener*> mListeners[eNotificationCount];

    QxMutex mTaskMutex;
    std::vector<::QxRefPtr<QxPendingTask>> mPendingTasks;
    // The tasks of the running pass, taken from mPendingTasks; entries before mRunningIndex have run.
    std::vector<::QxRefPtr<QxPendingTask>> mRunningBatch;
    size_t mRunningIndex = 0;
    bool mRunningTasks = false;
    std::atomic<bool> mDestroying{false};
};

} // namespace QxEngine
