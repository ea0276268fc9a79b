#include "BenchResults.h"
#include "application/QxEngineContextImpl.h"
#include "application/QxEngineImpl.h"
#include "application/QxI3DModule.h"
#include "application/QxIApplication.h"
#include "application/QxViewer.h"
#include "archive/QxInstanceFactory.h"
#include "archivemanager/QxArchiveManager.h"
#include "camera/QxCamera2.h"
#include "foundation/QxLogger.h"
#include "foundation/QxPositionToolbox.h"
#include "geometry/Qx3DModuleImpl.h"
#include "labels/QxTextLabelManager.h"
#include "layers/QxEmptyLayer.h"
#include "layers/QxLayerLoader.h"
#include "layers/QxLayerRegistry.h"
#include "objects/QxIconMarkerDescriptor.h"
#include "objects/QxPoint.h"
#include "objects/QxPointDescriptor.h"
#include "objects/QxTextMarkerDescriptor.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxLayerManager.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureBinding.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

// The frame of a map with 1,000, 5,000 and 20,000 points (one to three markers each: an icon, then one or two
// labels) under size policy 0 (one line, constant size) and 2 (words flowed into a rectangle at a scale that
// follows the camera), through the null renderer, as the view's loop runs it: update, pending tasks, a draw
// only when one was asked for, end of frame.
//
// - still: the camera rests and the view renders on demand (its default): a tick does the frame only when
//   the engine asked for one. Once the points are laid out nothing asks: no layout, no cull, no draw.
// - still, polled: the same resting camera with the update passes run at every tick, as a host that renders
//   continuously runs them: every callback of every point in view looks and finds nothing to do.
// - orbiting: the camera turns round the map at every tick, so that every point follows it and the scene
//   is culled and drawn each time.
//
// The reference column is the same frame of the same map without points; the closing table gives the CPU
// time per frame of each and the ratio.

namespace {

const char* const mscFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float mscSide = 1000.0f;

class EmptyLayerLoader : public QxLayerLoader
{
public:
    QxRefPtr<QxLayer> load(const QxLayerDescription& description, QxArchiveManager* archiveManager) override
    {
        return QxEmptyLayer::create(description, archiveManager);
    }
};

// The application as the instance factory sees it: it has the 3D module.
class Application : public QxApplication::QxIApplication, public QxApplication::QxIModuleProvider
{
public:
    Application(QxEngine::QxIEngine* engine, QxEngine::QxIEngineContext* context)
        : mEngine(engine), mContext(context)
    {}
    QxApplication::QxIModuleProvider* getModuleProvider() override { return this; }
    QxEngine::QxIEngine* getEngine() override { return mEngine; }
    QxEngine::QxIEngineContext* getEngineContext() const override { return mContext; }
    void* getModule(const std::string& name) override
    {
        return name == "3D" ? static_cast<QxI3DModule*>(&mModule) : nullptr;
    }

private:
    QxEngine::QxIEngine* mEngine;
    QxEngine::QxIEngineContext* mContext;
    Qx3DModule::Qx3DModuleImpl mModule;
};

// An engine with one dataset of one empty layer, and the points spread over a square of 1 km in it.
class PointMap
{
public:
    PointMap(int count, QxEngine::QxSizePolicy policy)
    {
        std::string folder = (std::filesystem::temp_directory_path() / "qxbench-XXXXXX").string();
        if (!mkdtemp(folder.data()))
            return;
        mFolder = folder;
        std::ofstream(mFolder + "/qx_config.xml") << "<qxconfig><datasets><dataset name=\"map\"><layer "
                                                     "name=\"points\" type=\"QxEmptyLayer\"/></dataset></datasets>"
                                                     "</qxconfig>";
        mContext = std::make_unique<QxEngine::QxEngineContextImpl>();
        viewer().getArchiveManager()->getLayerRegistry()->registerLoader("QxEmptyLayer", new EmptyLayerLoader());
        if (viewer().setupFromConfiguration(mFolder + "/qx_config.xml", 0, "") != 0 ||
            viewer().loadDataset(0) != 0)
            return;
        mEngine = std::make_unique<QxEngine::QxEngineImpl>(mContext.get());
        mApplication = std::make_unique<Application>(mEngine.get(), mContext.get());
        // The map has no limits, so every point would warn that it stands outside them: errors only.
        viewer().getLogger()->setThreshold(1);
        viewer().updateProjection(1280, 720);
        QxTextLabelManager* labels = viewer().getTextLabelManager();
        mHasText = labels->loadFont(mscFont, 0) == QxTextLabelManager::eOk;
        // The labels' textures at once: the benchmark measures frames, not the load threads.
        labels->setDeferredRendering(false);
        addPoints(count, policy);
        viewer().addListener(QxEngine::QxViewer::eRedrawRequested, &mRequests, false);
        mReady = true;
    }
    ~PointMap()
    {
        if (mReady)
            viewer().removeListener(QxEngine::QxViewer::eRedrawRequested, &mRequests);
        removePoints();
        mContext.reset();
        mEngine.reset();
        if (!mFolder.empty())
            std::filesystem::remove_all(mFolder);
    }

    void removePoints()
    {
        for (const QxEngine::QxRefPtr<Qx3DModule::QxPoint>& point : mPoints)
            point->setLayer(nullptr, true);
        mPoints.clear();
    }
    bool isReady() const { return mReady; }
    bool hasText() const { return mHasText; }
    QxEngine::QxViewer& viewer() { return *mContext->getViewer(); }

    // The camera 700 m from the map's centre, 400 m up, looking at the centre, `angle` radians round it.
    void placeCamera(float angle)
    {
        QxCamera2& camera = *viewer().getCamera();
        const QxVec3f eye(700.0f * std::cos(angle), 700.0f * std::sin(angle), 400.0f);
        QxVec3f direction = -eye;
        direction.normalize();
        const QxVec3f right = direction.cross(QxVec3f(0, 0, 1)).normalized();
        camera.setPosition(eye);
        camera.setOrientation(direction, right.cross(direction), right);
    }

    // A tick of the view's loop when it renders on demand: the frame, when one was asked for since the last.
    bool tick()
    {
        if (!mRequests.mRequested)
            return false;
        mRequests.mRequested = false;
        return frame();
    }

    // The frame; whether it drew.
    bool frame()
    {
        QxEngine::QxViewer& v = viewer();
        v.update();
        if (v.hasPendingWork())
            v.runPendingTasks();
        const bool draws = v.isRedrawRequested();
        if (draws)
            v.draw();
        v.endFrame();
        return draws;
    }

private:
    // What the view hears of the engine: a frame is asked for.
    struct Requests : QxEngine::QxIViewerListener
    {
        void notify(unsigned, QxEngine::QxSceneHost*) override { mRequested = true; }
        bool mRequested = true;
    };

    void addPoints(int count, QxEngine::QxSizePolicy policy)
    {
        QxRefPtr<QxTexture2D> texture(new QxTexture2D(QxGraphicsTexture::eRGBA8888, 32, 32, 1));
        QxEngine::QxRefPtr<QxEngine::QxITexture> image(new QxEngine::QxTextureBinding(texture.get()));
        QxEngine::QxRefPtr<QxEngine::QxLayer> layer = mEngine->getLayerManager()->editLayer("points");
        QxEngine::QxInstanceFactory factory(mApplication.get(), mEngine.get());
        const QxEngine::QxPosition origin(0, 0, 0, mEngine->getPositionToolbox()->getSceneSRS());
        const int side = std::max(1, int(std::ceil(std::sqrt(double(count)))));
        for (int i = 0; i < count; ++i) {
            QxEngine::QxRefPtr<Qx3DModule::QxPointDescriptor> descriptor = Qx3DModule::QxPointDescriptor::create();
            descriptor->mPosition = origin;
            descriptor->mPosition.mXOrLongitude = mscSide * (float(i % side) / float(side) - 0.5f);
            descriptor->mPosition.mYOrLatitude = mscSide * (float(i / side) / float(side) - 0.5f);
            descriptor->mSizePolicy = policy;
            descriptor->mBoundingRectWidth = 12.0f;
            descriptor->mBoundingRectHeight = 6.0f;
            QxEngine::QxRefPtr<Qx3DModule::QxIconMarkerDescriptor> icon =
                Qx3DModule::QxIconMarkerDescriptor::create();
            icon->mIcon = image;
            icon->mScale = 2.0f;
            descriptor->mMarkers.push_back(icon);
            for (int label = 0; mHasText && label < i % 3; ++label) {
                QxEngine::QxRefPtr<Qx3DModule::QxTextMarkerDescriptor> text =
                    Qx3DModule::QxTextMarkerDescriptor::create();
                text->mText = label == 0 ? "Room " + std::to_string(i) : "Level 2 east";
                descriptor->mMarkers.push_back(text);
            }
            QxEngine::QxRefPtr<Qx3DModule::QxPoint> point = factory.instantiate(descriptor);
            if (!point)
                continue;
            point->setLayer(layer, true);
            mPoints.push_back(point);
        }
    }

    std::string mFolder;
    std::unique_ptr<QxEngine::QxEngineContextImpl> mContext;
    std::unique_ptr<QxEngine::QxEngineImpl> mEngine;
    std::unique_ptr<Application> mApplication;
    std::vector<QxEngine::QxRefPtr<Qx3DModule::QxPoint>> mPoints;
    Requests mRequests;
    bool mHasText = false;
    bool mReady = false;
};

// One map at a time, kept from one run to the next of the same count and policy: making 20,000 points with
// their labels takes longer than measuring them.
PointMap* mapOf(int count, QxEngine::QxSizePolicy policy)
{
    static std::unique_ptr<PointMap> map;
    static std::pair<int, int> key(-1, -1);
    if (key != std::make_pair(count, int(policy))) {
        map.reset();
        map = std::make_unique<PointMap>(count, policy);
        key = std::make_pair(count, int(policy));
    }
    return map.get();
}

// The camera comes to rest, and the points are laid out, culled and drawn for it until the engine asks for
// no more frames.
void settle(PointMap& map)
{
    map.placeCamera(0.3f);
    for (int i = 0; i < 10; ++i)
        map.frame();
    for (int i = 0; i < 100 && map.tick(); ++i) {
    }
}

void stillCamera(benchmark::State& state, int count, QxEngine::QxSizePolicy policy)
{
    PointMap* map = mapOf(count, policy);
    if (!map->isReady()) {
        state.SkipWithError("no engine");
        return;
    }
    settle(*map);
    int frames = 0;
    for (auto _ : state)
        frames += map->tick() ? 1 : 0;
    state.counters["draws"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
    if (!map->hasText())
        state.SetLabel("icons only: no font");
}

void polledStillCamera(benchmark::State& state, int count, QxEngine::QxSizePolicy policy)
{
    PointMap* map = mapOf(count, policy);
    if (!map->isReady()) {
        state.SkipWithError("no engine");
        return;
    }
    settle(*map);
    int draws = 0;
    for (auto _ : state)
        draws += map->frame() ? 1 : 0;
    state.counters["draws"] = benchmark::Counter(double(draws), benchmark::Counter::kAvgIterations);
    if (!map->hasText())
        state.SetLabel("icons only: no font");
}

void orbitingCamera(benchmark::State& state, int count, QxEngine::QxSizePolicy policy)
{
    PointMap* map = mapOf(count, policy);
    if (!map->isReady()) {
        state.SkipWithError("no engine");
        return;
    }
    float angle = 0.3f;
    // The first turns after the map was made or rested lay out and cull from scratch; at a few frames per
    // run they would be a large share of the measure, so a few turns come first.
    for (int i = 0; i < 3; ++i) {
        angle += 0.01f;
        map->placeCamera(angle);
        map->frame();
    }
    int draws = 0;
    for (auto _ : state) {
        angle += 0.01f;
        map->placeCamera(angle);
        draws += map->frame() ? 1 : 0;
    }
    state.counters["draws"] = benchmark::Counter(double(draws), benchmark::Counter::kAvgIterations);
    if (!map->hasText())
        state.SetLabel("icons only: no font");
}

// Every point taken out of the map, one after the other, as an application tearing its points down does.
void removal(benchmark::State& state, int count, QxEngine::QxSizePolicy policy)
{
    for (auto _ : state) {
        state.PauseTiming();
        PointMap map(count, policy);
        state.ResumeTiming();
        map.removePoints();
    }
}

// The console table, then CPU milliseconds per frame of each case beside the empty map's, with the ratio.
// Each time is the best of its repetitions: on a shared machine the other processes only ever add time.
class ComparingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0 || run.run_type != Run::RT_Iteration)
                continue;
            const double time = run.GetAdjustedCPUTime();
            const auto known = mMilliseconds.find(run.run_name.function_name);
            if (known == mMilliseconds.end() || time < known->second)
                mMilliseconds[run.run_name.function_name] = time;
        }
    }

    void printComparison(const std::vector<std::tuple<std::string, std::string, std::string>>& rows) const
    {
        const auto find = [this](const std::string& name) {
            const auto found = mMilliseconds.find(name);
            return found == mMilliseconds.end() ? 0.0 : found->second;
        };
        std::printf("\n%-28s %14s %16s %8s\n", "points, policy, camera", "CPU ms/frame", "empty ms/frame",
                    "ratio");
        for (const auto& [label, name, reference] : rows) {
            const double ours = find(name);
            const double empty = find(reference);
            std::printf("%-28s %14.4f %16.4f %8.2f\n", label.c_str(), ours, empty, empty > 0 ? ours / empty : 0.0);
            if (name.starts_with("points/20000/") && name.ends_with("/orbiting"))
                benchresults::recordValue("bench_points", "CPU per frame, points " + label, ours, "ms",
                                          benchresults::Goal::eBelow, 16.7);
        }
    }

private:
    std::map<std::string, double> mMilliseconds;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::vector<std::tuple<std::string, std::string, std::string>> rows;
    const auto add = [](const std::string& name, auto function, int count, QxEngine::QxSizePolicy policy) {
        benchmark::RegisterBenchmark(name.c_str(), function, count, policy)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(2);
    };
    using Function = void (*)(benchmark::State&, int, QxEngine::QxSizePolicy);
    const std::pair<const char*, Function> cameras[] = {
        {"still", stillCamera}, {"still-polled", polledStillCamera}, {"orbiting", orbitingCamera}};
    for (const auto& [camera, function] : cameras)
        add(std::string("empty/") + camera, function, 0, QxEngine::eConstantScale);
    for (int count : {1000, 5000, 20000}) {
        for (QxEngine::QxSizePolicy policy : {QxEngine::eConstantScale, QxEngine::eRectangleMultiline}) {
            for (const auto& [camera, function] : cameras) {
                const std::string name =
                    "points/" + std::to_string(count) + "/policy" + std::to_string(int(policy)) + "/" + camera;
                add(name, function, count, policy);
                rows.emplace_back(std::to_string(count) + ", policy " + std::to_string(int(policy)) + ", " +
                                      camera,
                                  name, std::string("empty/") + camera);
            }
        }
    }
    benchmark::RegisterBenchmark("points/20000/policy0/removal", removal, 20000, QxEngine::eConstantScale)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    ComparingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printComparison(rows);
    benchmark::Shutdown();
    return 0;
}
