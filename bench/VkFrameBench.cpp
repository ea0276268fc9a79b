#include "BenchResults.h"
#include "FrameBenchScenes.h"
#include "MapViewScene.h"
#include "QxVenueDatabaseWriter.h"
#include "RawGLScene.h"
#include "RawVulkanScene.h"

#include "renderer/vulkan/QxVkRenderer.h"

#include <benchmark/benchmark.h>
#include <vulkan/vulkan.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

// Frame times of the same scenes on both back ends in one run: the engine drawing with its OpenGL ES 2
// renderer on Mesa's llvmpipe beside a minimal raw OpenGL ES 2 program drawing the same triangles, and the
// engine drawing with its Vulkan renderer on lavapipe beside a minimal raw Vulkan program; then the ratios
// engine / raw program per back end and Vulkan / OpenGL ES 2 per scene. The scenes: the sample venue; the
// large generated venue (10 floors of 1,000 rooms) under a still and an orbiting camera and from near its
// middle; and one explored floor of the generated venue of 20 buildings of 15 floors through the public map
// view (whose frame includes the layer's work after the tick).
//
// Every frame is timed to its completion: the OpenGL ES 2 view's present waits for GL to finish, and after
// the Vulkan engine's tick the bench waits for its queue; each raw program draws all of a frame's triangles
// with one draw from one vertex buffer by an index buffer per camera step, and waits for GL or its fence.
// "Pipelined" is the engine's Vulkan frame as the product runs it, frames in flight, not waited for. Both
// back ends draw without multisampling at 1024 x 768 with the same camera. A raw program's triangles are
// those of its back end's engine render queue in world space with their vertex colours
// (framebench::appendTriangles); for the orbit the engine's queue and matrices are taken at every step of
// one turn beforehand. llvmpipe's thread count, which lavapipe shares, is pinned (LP_NUM_THREADS, 2 unless
// the environment sets it). Each engine frame reports the triangles its render queue held, so that a scene
// that lost its content shows; and after the timed frames of the still and orbiting scenes the C++ heap
// allocations the main thread made per frame are counted (the drivers' own C allocations are not seen).

namespace {

// Operator new calls on the counting thread while counting is on.
thread_local bool tCounting = false;
thread_local long tAllocations = 0;

} // namespace

void* operator new(std::size_t size)
{
    if (tCounting)
        ++tAllocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

using namespace framebench;
using Renderer = QxRenderArguments::Renderer;

constexpr Renderer scGLES2 = QxRenderArguments::eRendererGLES2;
constexpr Renderer scVulkan = QxRenderArguments::eRendererVulkan;

// Waits for the viewer's Vulkan renderer to finish what it submitted; nothing for other renderers.
void waitForVulkan(const QxEngine::QxViewer& viewer)
{
    QxRenderer* renderer = viewer.getRenderer();
    if (renderer && renderer->getType() == QxRenderer::eTypeVulkan) {
        QxVkContext& context = static_cast<QxVkRenderer*>(renderer)->getContext();
        if (context.getGraphicsQueue() != VK_NULL_HANDLE)
            vkQueueWaitIdle(context.getGraphicsQueue());
    }
}

bool drawsWith(const QxEngine::QxViewer& viewer, Renderer renderer)
{
    const QxRenderer* drawing = viewer.getRenderer();
    return drawing && (drawing->getType() == QxRenderer::eTypeVulkan) == (renderer == scVulkan);
}

constexpr const char* scNoVulkan = "the engine draws without its Vulkan renderer (no Vulkan device)";

// ---- The engine's scenes, one of each per back end --------------------------------------------------------

std::unique_ptr<EngineScene> gSample[2];
std::unique_ptr<LargeScene> gLarge[2];
std::unique_ptr<MapViewScene> gExplored[2];

int slot(Renderer renderer)
{
    return renderer == scVulkan ? 1 : 0;
}

EngineScene& sampleScene(Renderer renderer)
{
    std::unique_ptr<EngineScene>& scene = gSample[slot(renderer)];
    if (!scene) {
        scene = std::make_unique<EngineScene>(QX_SAMPLE_BUNDLE_DIR, renderer);
        if (scene->view() && !drawsWith(*scene->viewer(), renderer)) {
            scene->mError = scNoVulkan;
            scene->mRenderer.reset();
        }
        if (scene->view()) {
            const EngineScene* raw = scene.get();
            scene->mFinish = [raw] { waitForVulkan(*raw->viewer()); };
        }
    }
    return *scene;
}

LargeScene& largeScene(Renderer renderer)
{
    std::unique_ptr<LargeScene>& scene = gLarge[slot(renderer)];
    if (!scene) {
        scene = std::make_unique<LargeScene>(renderer);
        if (scene->isReady() && !drawsWith(*scene->mScene->viewer(), renderer)) {
            scene->mError = scNoVulkan;
            scene->mScene.reset();
        }
        if (scene->isReady()) {
            const EngineScene* raw = scene->mScene.get();
            scene->mScene->mFinish = [raw] { waitForVulkan(*raw->viewer()); };
        }
    }
    return *scene;
}

MapViewScene& exploredScene(Renderer renderer)
{
    std::unique_ptr<MapViewScene>& scene = gExplored[slot(renderer)];
    if (!scene) {
        // The large venues are done with by then: their memory back first.
        gLarge[0].reset();
        gLarge[1].reset();
        scene = std::make_unique<MapViewScene>(renderer == scVulkan ? QxEAGLView::eRendererVulkan
                                                                    : QxEAGLView::eRendererOpenGLES2);
        if (scene->mError.empty() && !drawsWith(*scene->viewer(), renderer))
            scene->mError = scNoVulkan;
        if (scene->mError.empty()) {
            const MapViewScene* raw = scene.get();
            scene->mFinish = [raw] { waitForVulkan(*raw->viewer()); };
        }
    }
    return *scene;
}

enum class Kind
{
    eSample,
    eStill,
    eOrbit,
    eNear,
    eExplored
};

// The large venue from near its middle, looking down from where the nearest labels show (as a visitor zoomed
// in on a wing), without the icons and labels of its places, which the raw programs do not draw: the
// heaviest of these frames. Frames until what came into view has loaded, 15 seconds at most: from there the
// engine may not stop loading (what it draws then varies from frame to frame), so the raw program takes
// the engine's queue where the engine's timed frames left it instead of placing the camera again.
QxVec3f nearPosition()
{
    return QxVec3f(0.0f, 0.0f, float(QxVenueDatabaseWriter::mscLabelReach[0] * 0.8));
}

// Frames for a while after loading has ended: tiles that came in last are still fading in then, and the
// pipelines for their settled state are made on their first frame. Timed frames are steady frames.
void rest(const LargeScene& large)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < until)
        large.mScene->frame();
}

void placeNear(const LargeScene& large)
{
    QxCamera2& camera = large.mScene->camera();
    if (camera.getPosition() == nearPosition()) {
        large.mScene->frame();
        return;
    }
    camera.setPosition(nearPosition());
    camera.setOrientation(QxVec3f(0, 0, -1), QxVec3f(0, 1, 0), QxVec3f(1, 0, 0));
    camera.setChanged(true);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    for (int i = 0; i < 3 || (large.mScene->isLoading() && std::chrono::steady_clock::now() < until); ++i)
        large.mScene->frame();
}

// The C++ heap allocations per frame of `frames` frames drawn by `draw(i)`, on this thread.
template <typename Draw> double allocationsPerFrame(int frames, Draw draw)
{
    tAllocations = 0;
    tCounting = true;
    for (int i = 0; i < frames; ++i)
        draw(i);
    tCounting = false;
    return double(tAllocations) / double(frames);
}

// ---- Benchmarks --------------------------------------------------------------------------------------------

void engineFrames(benchmark::State& state, Renderer renderer, Kind kind, bool waited = true)
{
    const QxEngine::QxViewer* viewer = nullptr;
    if (kind == Kind::eSample) {
        EngineScene& scene = sampleScene(renderer);
        if (!scene.view()) {
            state.SkipWithError(scene.mError.c_str());
            return;
        }
        for (auto _ : state) {
            scene.view()->requestRendering();
            scene.view()->getDisplayLink()->tick();
            if (waited)
                scene.mFinish();
        }
        scene.mFinish();
        viewer = scene.viewer();
    } else if (kind == Kind::eExplored) {
        MapViewScene& scene = exploredScene(renderer);
        if (!scene.mError.empty()) {
            state.SkipWithError(scene.mError.c_str());
            return;
        }
        for (auto _ : state)
            scene.frame();
        viewer = scene.viewer();
        state.counters["visibleLayers"] = double(scene.visibleLayers());
    } else {
        const LargeScene& large = largeScene(renderer);
        if (!large.isReady()) {
            state.SkipWithError(large.mError.c_str());
            return;
        }
        if (kind == Kind::eNear) {
            placeNear(large);
            for (auto _ : state)
                large.mScene->frame();
        } else if (kind == Kind::eStill) {
            large.settle(0);
            rest(large);
            for (auto _ : state)
                large.mScene->frame();
            state.counters["allocations"] = allocationsPerFrame(10, [&](int) { large.mScene->frame(); });
        } else {
            // One turn first, so that every tile of the orbit has loaded.
            for (int step = 0; step < scOrbitSteps; ++step)
                large.settle(step);
            int step = 0;
            for (auto _ : state) {
                large.place(++step);
                large.mScene->frame();
            }
            state.counters["allocations"] = allocationsPerFrame(scOrbitSteps, [&](int i) {
                large.place(i);
                large.mScene->frame();
            });
        }
        viewer = large.mScene->viewer();
        state.counters["visuals"] = double(viewer->getRenderQueue().getVisuals().size());
        state.counters["triangles"] = double(queuedTriangleCount(*viewer));
        if (kind != Kind::eNear)
            large.settle(0);
        return;
    }
    state.counters["visuals"] = double(viewer->getRenderQueue().getVisuals().size());
    state.counters["triangles"] = double(queuedTriangleCount(*viewer));
}

// What a raw program draws: every batch drawn at any camera step in one vertex list, and per step its
// matrix and the indices of what the engine drew then. False with `error` set when the scene is missing.
struct RawSteps
{
    std::vector<Vertex> mVertices;
    std::vector<std::pair<QxMatrix4f, std::vector<uint32_t>>> mSteps;
    std::string mError;
};

QxMatrix4f projectionView(QxCamera2& camera, Renderer renderer)
{
    return renderer == scVulkan ? vulkanProjectionView(camera)
                                : camera.getProjectionMatrix() * camera.getViewMatrix();
}

RawSteps rawSteps(Renderer renderer, Kind kind)
{
    RawSteps raw;
    TriangleRanges ranges;
    const auto take = [&](QxEngine::QxViewer& viewer) {
        std::vector<uint32_t> indices = queuedTriangleIndices(viewer, raw.mVertices, ranges);
        raw.mSteps.emplace_back(projectionView(*viewer.getCamera(), renderer), std::move(indices));
    };
    if (kind == Kind::eSample) {
        EngineScene& scene = sampleScene(renderer);
        if (!scene.view())
            raw.mError = scene.mError;
        else
            take(*scene.viewer());
    } else if (kind == Kind::eExplored) {
        MapViewScene& scene = exploredScene(renderer);
        if (!scene.mError.empty())
            raw.mError = scene.mError;
        else
            take(*scene.viewer());
    } else {
        const LargeScene& large = largeScene(renderer);
        if (!large.isReady()) {
            raw.mError = large.mError;
            return raw;
        }
        for (int step = 0; step < (kind == Kind::eOrbit ? scOrbitSteps : 1); ++step) {
            if (kind == Kind::eNear)
                placeNear(large);
            else
                large.settle(step);
            take(*large.mScene->viewer());
        }
        large.settle(0);
    }
    return raw;
}

template <typename Program> void drawRaw(benchmark::State& state, Program& program, const RawSteps& raw)
{
    size_t triangles = 0;
    for (const auto& [matrix, indices] : raw.mSteps) {
        program.addView(matrix, indices);
        triangles += indices.size() / 3;
    }
    size_t step = 0;
    for (auto _ : state) {
        program.frame(1 + step % raw.mSteps.size());
        ++step;
    }
    state.counters["triangles"] = double(triangles) / double(raw.mSteps.size());
}

void rawFrames(benchmark::State& state, Renderer renderer, Kind kind)
{
    const RawSteps raw = rawSteps(renderer, kind);
    if (!raw.mError.empty()) {
        state.SkipWithError(raw.mError.c_str());
        return;
    }
    if (renderer == scVulkan) {
        RawVulkanScene program(raw.mVertices);
        if (!program.error().empty())
            state.SkipWithError(program.error().c_str());
        else
            drawRaw(state, program, raw);
        return;
    }
    const platform::GLESContext::SavedCurrent saved = platform::GLESContext::saveCurrent();
    {
        RawScene program(raw.mVertices);
        if (!program.mError.empty())
            state.SkipWithError(program.mError.c_str());
        else
            drawRaw(state, program, raw);
    }
    saved.restore();
}

struct SceneName
{
    Kind mKind;
    const char* mName;  // in the benchmarks' names
    const char* mTitle; // in the closing table
    // Frames timed, or 0 for the library's choice. The large venue's frames are fixed: each run of a
    // benchmark settles its camera again (seconds of frames), which the library's trial runs would repeat.
    int mIterations;
};

constexpr SceneName scScenes[] = {
    {Kind::eSample, "sample", "sample venue", 0},
    {Kind::eStill, "largeStill", "large venue, still camera", 20},
    {Kind::eOrbit, "largeOrbit", "large venue, orbiting camera", 2 * scOrbitSteps},
    {Kind::eNear, "largeNear", "large venue near", 10},
    {Kind::eExplored, "exploredFloor", "explored floor (map view)", 0},
};

// The console table, then the frame times and their ratios.
class ComparingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0 || run.run_type != Run::RT_Iteration)
                continue;
            // The best of the repetitions: on a shared machine the other processes only ever add time, and
            // lavapipe's first seconds after a large load sometimes run slower for reasons outside the frame.
            const std::string name = run.run_name.function_name;
            const auto known = mMilliseconds.find(name);
            if (known == mMilliseconds.end() || run.GetAdjustedRealTime() < known->second)
                mMilliseconds[name] = run.GetAdjustedRealTime();
            if (const auto found = run.counters.find("allocations"); found != run.counters.end())
                mAllocations[name] = found->second.value;
        }
    }

    void printComparison() const
    {
        const auto find = [this](const std::string& name) {
            const auto found = mMilliseconds.find(name);
            return found == mMilliseconds.end() ? 0.0 : found->second;
        };
        const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
        std::printf("\n%d x %d, llvmpipe and lavapipe with LP_NUM_THREADS=%s, frames waited for\n", scWidth,
                    scHeight, std::getenv("LP_NUM_THREADS"));
        for (const SceneName& scene : scScenes) {
            const std::string stem = scene.mName;
            const double gles2 = find(stem + "/GLES2Engine"), gles2Raw = find(stem + "/GLES2Raw"),
                         vulkan = find(stem + "/VulkanEngine"), vulkanRaw = find(stem + "/VulkanRaw");
            std::printf(
                "  %-30s GL ES 2 %8.3f ms   raw GL %8.3f ms   %5.2f   Vulkan %8.3f ms   raw Vulkan %8.3f ms"
                "   %5.2f   Vulkan / GL ES 2 %5.2f\n",
                scene.mTitle, gles2, gles2Raw, ratio(gles2, gles2Raw), vulkan, vulkanRaw, ratio(vulkan, vulkanRaw),
                ratio(vulkan, gles2));
        }
        std::printf("  %-30s Vulkan %8.3f ms (frames in flight, as the product runs them)\n", "sample venue",
                    find("sample/VulkanEnginePipelined"));
        forEachAllocationCount([](const std::string& what, double count) {
            std::printf("  %-38s %6.1f C++ heap allocations per frame on the main thread\n", what.c_str(), count);
        });
    }

    void record() const
    {
        using benchresults::Goal;
        const auto find = [this](const std::string& name) {
            const auto found = mMilliseconds.find(name);
            return found == mMilliseconds.end() ? 0.0 : found->second;
        };
        constexpr const char* program = "bench_vk_frame";
        for (const SceneName& scene : scScenes) {
            const std::string stem = scene.mName, title = scene.mTitle;
            benchresults::recordRatio(program, "GL ES 2 frame / raw GL ES 2, " + title,
                                      find(stem + "/GLES2Engine"), find(stem + "/GLES2Raw"), "ms", Goal::eAtMost,
                                      1.2);
            benchresults::recordRatio(program, "Vulkan frame / raw Vulkan, " + title, find(stem + "/VulkanEngine"),
                                      find(stem + "/VulkanRaw"), "ms", Goal::eAtMost, 1.2);
            benchresults::recordRatio(program, "Vulkan frame / GL ES 2 frame, " + title,
                                      find(stem + "/VulkanEngine"), find(stem + "/GLES2Engine"), "ms",
                                      Goal::eAtMost, 1.0);
        }
        forEachAllocationCount([&](const std::string& what, double count) {
            benchresults::recordCount(program, "heap allocations per frame after warm-up, " + what, count,
                                      Goal::eAtMost, 0.0);
        });
    }

    // The allocation counts by scene and back end, in the table's order.
    template <typename Visit> void forEachAllocationCount(Visit visit) const
    {
        for (const SceneName& scene : scScenes)
            for (const char* backEnd : {"GLES2", "Vulkan"})
                if (const auto found = mAllocations.find(std::string(scene.mName) + "/" + backEnd + "Engine");
                    found != mAllocations.end())
                    visit(std::string(scene.mTitle) + (backEnd[0] == 'G' ? ", GL ES 2" : ", Vulkan"),
                          found->second);
    }

private:
    std::map<std::string, double> mMilliseconds;
    std::map<std::string, double> mAllocations;
};

} // namespace

int main(int argc, char** argv)
{
    // Before Mesa reads it, at the first context or device.
    setenv("LP_NUM_THREADS", "2", 0);
    // Scene by scene, each back end's engine frame and its raw program's.
    for (const SceneName& scene : scScenes) {
        for (const auto& [renderer, backEnd] : {std::pair{scGLES2, "GLES2"}, std::pair{scVulkan, "Vulkan"}}) {
            const std::string stem = std::string(scene.mName) + "/" + backEnd;
            const auto timed = [&scene](benchmark::internal::Benchmark* benchmark) {
                benchmark->Unit(benchmark::kMillisecond)->UseRealTime();
                if (scene.mIterations > 0)
                    benchmark->Iterations(scene.mIterations);
                // The near camera's tiles still refine between runs, and each raw run draws what the engine's
                // last run drew: one run each, so that the two stay on the same triangles. The millisecond
                // frames of the small scenes swing by a third from one run to the next on a shared machine:
                // they get the best of three as the large ones do.
                if (scene.mKind != Kind::eNear)
                    benchmark->Repetitions(3);
            };
            timed(benchmark::RegisterBenchmark((stem + "Engine").c_str(), engineFrames, renderer, scene.mKind,
                                               true));
            if (scene.mKind == Kind::eSample && renderer == scVulkan)
                timed(benchmark::RegisterBenchmark((stem + "EnginePipelined").c_str(), engineFrames, renderer,
                                                   scene.mKind, false));
            timed(benchmark::RegisterBenchmark((stem + "Raw").c_str(), rawFrames, renderer, scene.mKind));
        }
    }
    benchmark::Initialize(&argc, argv);
    ComparingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printComparison();
    reporter.record();
    // The views before the statics they may still use.
    for (int i = 0; i < 2; ++i) {
        gExplored[i].reset();
        gLarge[i].reset();
        gSample[i].reset();
    }
    benchmark::Shutdown();
    return 0;
}
