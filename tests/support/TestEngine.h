#pragma once

#include "application/QxEngineContextImpl.h"
#include "application/QxEngineImpl.h"
#include "application/QxIApplication.h"
#include "application/QxViewer.h"
#include "archivemanager/QxArchiveManager.h"
#include "camera/QxCamera2.h"
#include "hosts/QxIViewerListener.h"
#include "layers/QxEmptyLayer.h"
#include "layers/QxLayerLoader.h"
#include "layers/QxLayerRegistry.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Makes empty layers for the layer elements of type "QxEmptyLayer", so that datasets load without archives.
class EmptyLayerLoader : public QxLayerLoader
{
public:
    QxRefPtr<QxLayer> load(const QxLayerDescription& description, QxArchiveManager* archiveManager) override
    {
        return QxEmptyLayer::create(description, archiveManager);
    }
};

// `<dataset name="..."><layer name="..." type="QxEmptyLayer"/>...</dataset>` for each dataset: its name and
// its layers' names.
inline std::string datasetsXml(const std::vector<std::pair<std::string, std::vector<std::string>>>& datasets)
{
    std::string xml;
    for (const auto& dataset : datasets) {
        xml += "<dataset name=\"" + dataset.first + "\">";
        for (const std::string& layer : dataset.second)
            xml += "<layer name=\"" + layer + "\" type=\"QxEmptyLayer\"/>";
        xml += "</dataset>";
    }
    return xml;
}

// What the engine's services ask of the application: its engine object and engine context.
class TestApplication : public QxApplication::QxIApplication
{
public:
    TestApplication(QxEngine::QxIEngine* engine, QxEngine::QxIEngineContext* context)
        : mEngine(engine), mContext(context)
    {}
    QxEngine::QxIEngine* getEngine() override { return mEngine; }
    QxEngine::QxIEngineContext* getEngineContext() const override { return mContext; }

private:
    QxEngine::QxIEngine* mEngine;
    QxEngine::QxIEngineContext* mContext;
};

// An engine context (with its viewer) and an engine object, with a configuration listing the datasets and
// holding `extra` (more elements of the configuration's root) after them. Torn down as the application does
// it: the context first, then the engine object.
class TestEngine
{
public:
    explicit TestEngine(const std::string& datasets, const std::string& extra = "")
    {
        mContext = std::make_unique<QxEngine::QxEngineContextImpl>();
        viewer().getArchiveManager()->getLayerRegistry()->registerLoader("QxEmptyLayer", new EmptyLayerLoader());
        const std::string path =
            mDir.write("qx_config.xml", "<qxconfig><datasets>" + datasets + "</datasets>" + extra + "</qxconfig>");
        EXPECT_EQ(viewer().setupFromConfiguration(path, 0, ""), 0);
        mEngine = std::make_unique<QxEngine::QxEngineImpl>(mContext.get());
        mApplication = TestApplication(mEngine.get(), mContext.get());
    }
    ~TestEngine()
    {
        mContext.reset();
        mEngine.reset();
    }

    QxEngine::QxViewer& viewer() { return *mContext->getViewer(); }
    QxEngine::QxEngineImpl& engine() { return *mEngine; }
    QxEngine::QxEngineContextImpl& context() { return *mContext; }
    TestApplication& application() { return mApplication; }

private:
    TempDir mDir;
    std::unique_ptr<QxEngine::QxEngineContextImpl> mContext;
    std::unique_ptr<QxEngine::QxEngineImpl> mEngine;
    TestApplication mApplication{nullptr, nullptr};
};

// A viewer of its own (or the one given) with a configuration made of the given text inside "<qxconfig>",
// which setUp() takes into use.
struct ConfiguredViewer
{
    explicit ConfiguredViewer(const std::string& body, QxEngine::QxViewer* existing = nullptr)
        : viewer(existing ? *existing : own)
    {
        path = dir.write("qx_config.xml", "<qxconfig>" + body + "</qxconfig>");
    }
    int setUp() { return viewer.setupFromConfiguration(path, 0, ""); }

    TempDir dir;
    QxEngine::QxViewer own;
    QxEngine::QxViewer& viewer;
    std::string path;
};

// Records the notifications it hears, as codes; can run an action on each.
class RecordingListener : public QxEngine::QxIViewerListener
{
public:
    void notify(unsigned code, QxEngine::QxSceneHost* viewer) override
    {
        mCodes.push_back(code);
        if (mOnNotify)
            mOnNotify(code, viewer);
    }

    std::vector<unsigned> mCodes;
    std::function<void(unsigned, QxEngine::QxSceneHost*)> mOnNotify;
};

// The viewer's camera straight above the middle of a square viewport of `size` pixels, at a height of half
// that, with a field of view of 90 degrees: one scene unit a pixel, x to the right and y up.
inline void lookStraightDown(QxEngine::QxViewer& viewer, int size)
{
    viewer.updateProjection(size, size);
    viewer.setFieldOfView(90.0);
    QxCamera2& camera = *viewer.getCamera();
    const float half = static_cast<float>(size) / 2.0f;
    camera.setPosition(QxVec3f(half, half, half));
    camera.setOrientation(QxVec3f(0, 0, -1), QxVec3f(0, 1, 0), QxVec3f(1, 0, 0));
    camera.setChanged(true);
}
