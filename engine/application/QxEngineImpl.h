#pragma once

#include "application/QxIEngine.h"
#include "application/QxIEngineContextListener.h"
#include "foundation/QxRefPtr.h"
#include "hosts/QxHandleHost.h"
#include "scene/QxSpatialTag.h"

#include <memory>
#include <string>
#include <vector>

class QxCameraAnimationManager;
class QxFontManagerImpl;
class QxSpatial;

namespace QxApplication {
class QxIApplication;
}

namespace QxEngine {

class QxCameraImpl;
class QxDatabaseImpl;
class QxEngineContextImpl;
class QxImageProvider;
class QxIEngineContext;
class QxIEnginePostDrawCallback;
class QxTextureManagerImpl;
class QxViewer;

// The engine object of one engine context; it owns the layer manager. It does not own the context: the
// context is destroyed first, and from its destroying notification on the engine has no viewer and no
// toolbox (getViewer and getPositionToolbox give null), so that what the engine still owns lets go of the
// viewer in time.
class QxEngineImpl : public QxIEngine, public QxIEngineContextListener, public QxHandleHost
{
public:
    // The application, when given, makes the instance factory.
    explicit QxEngineImpl(QxEngineContextImpl* context, QxApplication::QxIApplication* application = nullptr);
    QxEngineImpl(const QxEngineImpl&) = delete;
    QxEngineImpl& operator=(const QxEngineImpl&) = delete;
    ~QxEngineImpl() override;

    QxIDatabase* getDatabase() override;
    QxLayerManager* getLayerManager() override { return mLayerManager.get(); }
    QxPositionToolbox* getPositionToolbox() override;
    QxICamera* getLayoutManager() override;
    QxFontManager* getFontManager() override;
    QxITextureManager* getTextureManager() override;
    QxFileLoader* getFileLoader() override;
    // The image provider, made on the first call and kept; closed when the engine context goes.
    QxImageProvider* getImageProvider();
    QxInstanceFactory* getInstanceFactory() override { return mInstanceFactory.get(); }
    QxIAnimationManager* getAnimationManager() override;
    int getLastError() override { return mLastError; }
    const std::string& getErrorString(int code) override;
    void releaseRenderObjects(int contextLost) override;
    void reloadTechniques() override;
    void updateTexture(const std::string& textureId, QxTextureBinding* binding) override;
    void setBackgroundColor(float red, float green, float blue, float alpha) override;
    bool isLoaded(int& pendingTasks, int& queuedRequests, int& loadedRequests, int& busyThreads) override;
    std::vector<std::string> getLoadFailures() override;
    std::list<QxRefPtr<QxSpatial>> query(const QxQuery& query) override;
    QxRefPtr<QxLight> getLight(unsigned index) override;
    QxRefPtr<QxLight> editLight(unsigned index) override;
    unsigned getNumberOfLights() override;

    void addPostDrawCallback(const QxRefPtr<QxIEnginePostDrawCallback>& callback) override;
    // The callback forgets this engine when it leaves it, so that it never reaches an engine that is gone.
    void removePostDrawCallback(const QxRefPtr<QxIEnginePostDrawCallback>& callback) override;
    const std::vector<QxRefPtr<QxIEnginePostDrawCallback>>& getPostDrawCallbacks() const override
    {
        return mPostDrawCallbacks;
    }
    // Calls each callback on a copy of the list: callbacks may add or remove callbacks meanwhile without
    // disturbing this run.
    void runPostDrawCallbacks(QxIEngineContext* context);

    QxViewer* getViewer() const { return mViewer; }
    // Records the next `frames` drawn frames of the viewer's statistics into a new CSV file named after the
    // base in the configuration's statistics folder (QxStatisticsManager::startRecording); the recording
    // ends by itself once it holds them. False without a viewer, for no frame or no base name, or when the file
    // cannot be created.
    bool recordStatistics(const std::string& baseName, int frames);
    // The handles' view of this engine.
    QxIEngine* getEngine() override { return this; }
    QxSceneHost* getSceneHost() const override;
    QxIManipulatorManager* getManipulatorManager() override;
    QxIEngineContext* getEngineContext() const { return mContext; }
    void setLastError(int code) { mLastError = code; }

    void notify(unsigned code, QxIEngineContext* context) override;

private:
    // The public geometry of a model a layer placed, moved into that layer's public handle.
    QxRefPtr<QxSpatial> adoptModel(const ::QxRefPtr<::QxSpatial>& node);

    std::vector<QxRefPtr<QxIEnginePostDrawCallback>> mPostDrawCallbacks;
    QxIEngineContext* mContext;
    QxViewer* mViewer;
    int mLastError = 0;
    std::string mErrorText;
    std::vector<std::string> mErrorTexts;
    std::unique_ptr<QxDatabaseImpl> mDatabase;
    std::unique_ptr<QxInstanceFactory> mInstanceFactory;
    std::unique_ptr<QxLayerManager> mLayerManager;
    QxSpatialTag mModelTag;
    QxSpatialTag mLayerTag;
    QxSpatialTag mQueryTag;
    std::unique_ptr<QxCameraImpl> mCamera;
    std::unique_ptr<QxFontManagerImpl> mFontManager;
    std::unique_ptr<QxTextureManagerImpl> mTextureManager;
    std::unique_ptr<QxFileLoader> mFileLoader;
    std::unique_ptr<QxImageProvider> mImageProvider;
    std::unique_ptr<QxCameraAnimationManager> mAnimationManager;
};

} // namespace QxEngine
