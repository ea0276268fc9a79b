#pragma once

#include "application/QxIEngine.h"
#include "application/QxIEngineContextListener.h"
#include "scene/QxSpatialTag.h"

#include <memory>
#include <vector>

class QxFontManagerImpl;

namespace QxEngine {

class QxCameraImpl;
class QxIEngineContext;
class QxIEnginePostDrawCallback;
class QxViewer;

// The engine object of one engine context; it owns the layer manager. It does not own the context: the
// context is destroyed first, and from its destroying notification on the engine has no viewer and no
// toolbox (getViewer and getPositionToolbox give null), so that what the engine still owns lets go of the
// viewer in time.
class QxEngineImpl : public QxIEngine, public QxIEngineContextListener
{
public:
    explicit QxEngineImpl(QxIEngineContext* context);
    QxEngineImpl(const QxEngineImpl&) = delete;
    QxEngineImpl& operator=(const QxEngineImpl&) = delete;
    ~QxEngineImpl() override;

    QxLayerManager* getLayerManager() override { return mLayerManager.get(); }
    QxPositionToolbox* getPositionToolbox() override;
    QxICamera* getLayoutManager() override;
    QxFontManager* getFontManager() override;
    int getLastError() override { return mLastError; }
    std::list<QxRefPtr<QxSpatial>> query(const QxQuery& query) override;
    QxRefPtr<QxLight> getLight(unsigned index) override;
    QxRefPtr<QxLight> editLight(unsigned index) override;
    unsigned getNumberOfLights() override;

    // Callbacks run after each presented frame, in the order added; each is listed once and holds one
    // reference. A callback registered with another engine moves here. Null is ignored.
    void addPostDrawCallback(const QxRefPtr<QxIEnginePostDrawCallback>& callback);
    // Removes the first entry of the callback and releases its reference.
    void removePostDrawCallback(const QxRefPtr<QxIEnginePostDrawCallback>& callback);
    const std::vector<QxRefPtr<QxIEnginePostDrawCallback>>& getPostDrawCallbacks() const
    {
        return mPostDrawCallbacks;
    }
    // Calls each callback on a copy of the list: callbacks may add or remove callbacks meanwhile without
    // disturbing this run.
    void runPostDrawCallbacks(QxIEngineContext* context);

    QxViewer* getViewer() const { return mViewer; }
    QxIEngineContext* getEngineContext() const { return mContext; }
    void setLastError(int code) { mLastError = code; }

    void notify(unsigned code, QxIEngineContext* context) override;

private:
    std::vector<QxRefPtr<QxIEnginePostDrawCallback>> mPostDrawCallbacks;
    QxIEngineContext* mContext;
    QxViewer* mViewer;
    int mLastError = 0;
    std::unique_ptr<QxLayerManager> mLayerManager;
    QxSpatialTag mModelTag;
    QxSpatialTag mLayerTag;
    QxSpatialTag mQueryTag;
    std::unique_ptr<QxCameraImpl> mCamera;
    std::unique_ptr<QxFontManagerImpl> mFontManager;
};

} // namespace QxEngine
