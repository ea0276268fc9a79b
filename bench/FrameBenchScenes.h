#pragma once

// What the frame benchmarks share: the triangles of the engine's render queue in world space (what the raw
// programs draw), a map bundle loaded by the host program's renderer with either back end, and the large
// generated venue with its orbiting camera.

#include "QxMapRenderer.h"
#include "QxVenueBundleWriter.h"
#include "QxVenueDescription.h"
#include "QxVenueGenerator.h"

#include "application/QxEngineContextImpl.h"
#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "application/QxViewer.h"
#include "buffers/QxDataBuffer.h"
#include "camera/QxCamera2.h"
#include "map/QxMapDatabases.h"
#include "map/QxMapLayerBuilder.h"
#include "map/QxMapModuleImpl.h"
#include "objects/QxVisual.h"
#include "platform/runtime/DisplayLink.h"
#include "renderbins/QxDrawList.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexFormat.h"
#include "transforms/QxTransform.h"
#include "view/QxEAGLView.h"
#include "xml/QxXmlDocument.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace framebench {

constexpr int scWidth = 1024;
constexpr int scHeight = 768;
// The large venue: the map database benchmark's size.
constexpr uint32_t scLargeFloors = 10;
constexpr uint32_t scLargeRoomsPerFloor = 1000;
// Steps of one turn of the orbiting camera round the venue's vertical axis.
constexpr int scOrbitSteps = 24;

// Position and colour, interleaved.
struct Vertex
{
    float mPosition[3];
    float mColor[4];
};

// The triangles of one geometry in world space: indexed or not, lists, strips and fans. Vertices without a
// colour are grey.
inline void appendTriangles(const QxGeometry& geometry, const QxMatrix4f& world, std::vector<Vertex>& out)
{
    const QxVertexBuffer* vertices = geometry.getVertexBuffer();
    const QxVertexFormat* format = vertices ? vertices->getFormat() : nullptr;
    const QxVertexFormat::Attribute* position =
        format ? format->findAttribute(QxVertexFormat::ePosition) : nullptr;
    if (!position || !vertices->getData() || position->mType != 11)
        return;
    const QxVertexFormat::Attribute* color = format->findAttribute(QxVertexFormat::eColor);
    const unsigned char* bytes = vertices->getData()->getData();
    const auto vertex = [&](int i) {
        Vertex v{};
        QxVec3f p;
        std::memcpy(&p[0], bytes + size_t(i) * format->getStride() + position->mOffset, sizeof(float) * 3);
        const QxVec3f w = QxTransform::transformPoint(world, p);
        v.mPosition[0] = w[0], v.mPosition[1] = w[1], v.mPosition[2] = w[2];
        for (float& c : v.mColor)
            c = 0.5f;
        v.mColor[3] = 1.0f;
        if (color && color->mType == 4) {
            const unsigned char* c = bytes + size_t(i) * format->getStride() + color->mOffset;
            for (int k = 0; k < 4; ++k)
                v.mColor[k] = c[k] / 255.0f;
        }
        return v;
    };
    std::vector<int> order;
    const QxIndexBuffer* indices = geometry.getIndexBuffer();
    if (indices && indices->getData()) {
        const unsigned char* data = indices->getData()->getData();
        for (int i = 0; i < indices->getNbIndices(); ++i) {
            if (indices->getElementSize() == 2)
                order.push_back(reinterpret_cast<const uint16_t*>(data)[i]);
            else if (indices->getElementSize() == 4)
                order.push_back(int(reinterpret_cast<const uint32_t*>(data)[i]));
            else
                order.push_back(data[i]);
        }
    } else {
        for (int i = 0; i < vertices->getNbVertices(); ++i)
            order.push_back(i);
    }
    const int count = int(order.size());
    switch (geometry.getPrimitiveType()) {
    case QxGeometry::eTriangles:
        for (int i = 0; i + 2 < count; i += 3)
            for (int k = 0; k < 3; ++k)
                out.push_back(vertex(order[i + k]));
        break;
    case QxGeometry::eTriangleStrip:
        for (int i = 0; i + 2 < count; ++i) {
            const bool odd = i % 2 == 1;
            out.push_back(vertex(order[i]));
            out.push_back(vertex(order[odd ? i + 2 : i + 1]));
            out.push_back(vertex(order[odd ? i + 1 : i + 2]));
        }
        break;
    case QxGeometry::eTriangleFan:
        for (int i = 1; i + 1 < count; ++i) {
            out.push_back(vertex(order[0]));
            out.push_back(vertex(order[i]));
            out.push_back(vertex(order[i + 1]));
        }
        break;
    default:
        break;
    }
}

// The triangles of the viewer's render queue in world space, each batch once, in queue order.
inline std::vector<Vertex> renderQueueTriangles(const QxEngine::QxViewer& viewer)
{
    std::vector<Vertex> out;
    for (const QxRefPtr<QxRenderNode>& node : viewer.getRenderQueue().getVisuals()) {
        const QxVisual* visual = QxSpatial::fromRenderNode(node.get())->asVisual();
        if (!visual || !visual->getModel())
            continue;
        const QxMatrix4f& world = visual->getWorldTransform().getMatrix();
        for (const QxRefPtr<QxRenderBatch>& batch : visual->getModel()->getRenderBatches())
            if (batch && batch->getGeometry())
                appendTriangles(*batch->getGeometry(), world, out);
    }
    return out;
}

// Where each batch's triangles lie in a shared vertex list: (first vertex, vertex count).
using TriangleRanges = std::map<std::pair<const QxVisual*, const QxRenderBatch*>, std::pair<uint32_t, uint32_t>>;

// The viewer's render queue's triangles as indices into `vertices`: a batch met for the first time has its
// triangles appended (world space), so camera steps over one scene share one vertex list.
inline std::vector<uint32_t> queuedTriangleIndices(const QxEngine::QxViewer& viewer, std::vector<Vertex>& vertices,
                                                   TriangleRanges& ranges)
{
    std::vector<uint32_t> indices;
    for (const QxRefPtr<QxRenderNode>& node : viewer.getRenderQueue().getVisuals()) {
        const QxVisual* visual = QxSpatial::fromRenderNode(node.get())->asVisual();
        if (!visual || !visual->getModel())
            continue;
        for (const QxRefPtr<QxRenderBatch>& batch : visual->getModel()->getRenderBatches()) {
            if (!batch || !batch->getGeometry())
                continue;
            auto found = ranges.find({visual, batch.get()});
            if (found == ranges.end()) {
                const uint32_t first = uint32_t(vertices.size());
                appendTriangles(*batch->getGeometry(), visual->getWorldTransform().getMatrix(), vertices);
                found = ranges
                            .emplace(std::make_pair(visual, batch.get()),
                                     std::make_pair(first, uint32_t(vertices.size()) - first))
                            .first;
            }
            for (uint32_t i = 0; i < found->second.second; ++i)
                indices.push_back(found->second.first + i);
        }
    }
    return indices;
}

// How many triangles the viewer's render queue holds (what a frame draws), without copying them.
inline size_t queuedTriangleCount(const QxEngine::QxViewer& viewer)
{
    size_t triangles = 0;
    for (const QxRefPtr<QxRenderNode>& node : viewer.getRenderQueue().getVisuals()) {
        const QxVisual* visual = QxSpatial::fromRenderNode(node.get())->asVisual();
        if (!visual || !visual->getModel())
            continue;
        for (const QxRefPtr<QxRenderBatch>& batch : visual->getModel()->getRenderBatches()) {
            const QxGeometry* geometry = batch ? batch->getGeometry() : nullptr;
            if (!geometry || !geometry->getVertexBuffer())
                continue;
            const QxIndexBuffer* indices = geometry->getIndexBuffer();
            const size_t count =
                size_t(indices && indices->getData() ? indices->getNbIndices()
                                                     : geometry->getVertexBuffer()->getNbVertices());
            if (geometry->getPrimitiveType() == QxGeometry::eTriangles)
                triangles += count / 3;
            else if (geometry->getPrimitiveType() == QxGeometry::eTriangleStrip ||
                     geometry->getPrimitiveType() == QxGeometry::eTriangleFan)
                triangles += count > 2 ? count - 2 : 0;
        }
    }
    return triangles;
}

// A map bundle loaded by the host program's renderer, the engine's view alone.
struct EngineScene
{
    std::unique_ptr<QxMapRenderer> mRenderer;
    std::string mError;
    // From the start of `load` to its end, the first frame after which nothing is left to load.
    double mLoadMilliseconds = 0.0;
    // Runs after each frame's tick when set.
    std::function<void()> mFinish;

    // `finish`, when given, runs after each frame's tick (a wait for the frame to complete).
    explicit EngineScene(const std::string& bundle,
                         QxRenderArguments::Renderer renderer = QxRenderArguments::eRendererGLES2)
    {
        QxRenderArguments options;
        options.mRenderer = renderer;
        options.mBundle = bundle;
        options.mWidth = scWidth;
        options.mHeight = scHeight;
        options.mTimeout = 600.0;
        // The engine's own frame, from the bundle's start camera, every layer shown.
        options.mEngineOnly = true;
        mRenderer = std::make_unique<QxMapRenderer>(options);
        const auto started = std::chrono::steady_clock::now();
        if (!mRenderer->load(mError))
            mRenderer.reset();
        mLoadMilliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        if (view())
            applyStartCamera(bundle);
        // The comparisons with the raw program are of the map's shapes: its icons and labels are put back
        // only for the frame that measures them.
        showMapLayers(false);
    }

    // The map module built the map's icon and label layers with the dataset; false takes them out, true
    // builds them again. False when there is no map module to ask.
    bool showMapLayers(bool shown) const
    {
        if (!view())
            return false;
        auto* module = dynamic_cast<QxMapModule::QxMapModuleImpl*>(view()->getApplication()->getMapModule());
        if (!module)
            return false;
        QxMapLayerBuilder& builder = module->getMapDatabases().getLayerBuilder();
        if (shown)
            builder.buildMapLayers();
        else
            builder.clearMapLayers();
        return true;
    }

    // The start camera of the bundle's first dataset, as its configuration gives it. The dataset's camera
    // element is applied when the dataset loads, but the manipulators configured after it put the camera
    // back at the scene's origin (their own pose), which left the large venue's frame looking at next to
    // nothing from inside its ground floor; the host program's map view places its camera itself.
    void applyStartCamera(const std::string& bundle) const
    {
        std::ifstream file(std::filesystem::path(bundle) / "qx_config.xml", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const QxXmlDocument config(text);
        if (config.isValid() &&
            QxEngine::QxViewer::readCameraElement(config.select("/qxconfig/datasets/dataset[1]/camera"),
                                                  viewer()->getProjection(), &camera()))
            camera().setChanged(true);
    }

    QxEAGLView* view() const { return mRenderer ? mRenderer->getView() : nullptr; }
    QxEngine::QxViewer* viewer() const { return view()->getEngineContext()->getViewer(); }
    QxCamera2& camera() const { return *viewer()->getCamera(); }

    // One display-link tick that draws, then `mFinish`.
    void frame() const
    {
        view()->requestRendering();
        view()->getDisplayLink()->tick();
        if (mFinish)
            mFinish();
    }

    bool isLoading() const
    {
        int pendingTasks = 0, queuedRequests = 0, loadedRequests = 0, busyThreads = 0;
        return !view()->getApplication()->getEngine()->isLoaded(pendingTasks, queuedRequests, loadedRequests,
                                                                busyThreads);
    }

    // The triangles of the render queue in world space, each batch once, in queue order.
    std::vector<Vertex> triangles() const { return renderQueueTriangles(*viewer()); }

    using TriangleRanges = framebench::TriangleRanges;
    std::vector<uint32_t> queuedTriangleIndices(std::vector<Vertex>& vertices, TriangleRanges& ranges) const
    {
        return framebench::queuedTriangleIndices(*viewer(), vertices, ranges);
    }
};

// The large generated venue's bundle, written into a folder of its own for the process's life.
class LargeBundle
{
public:
    static LargeBundle& get()
    {
        static LargeBundle bundle;
        return bundle;
    }

    const std::string& folder() const { return mFolder; }
    const std::string& error() const { return mError; }

private:
    LargeBundle()
    {
        std::string root = (std::filesystem::temp_directory_path() / "qxbench-XXXXXX").string();
        if (!mkdtemp(root.data())) {
            mError = "no temporary folder";
            return;
        }
        mRoot = root;
        mFolder = mRoot + "/config";
        QxVenueGenerator::Parameters parameters;
        parameters.mFloors = scLargeFloors;
        parameters.mRoomsPerFloor = scLargeRoomsPerFloor;
        QxVenueDescription venue;
        if (!QxVenueGenerator::generate(parameters, venue, mError) ||
            !QxVenueBundleWriter::write(venue, mFolder, mError))
            mFolder.clear();
    }
    ~LargeBundle()
    {
        std::error_code ignored;
        if (!mRoot.empty())
            std::filesystem::remove_all(mRoot, ignored);
    }

    std::string mRoot;
    std::string mFolder;
    std::string mError;
};

// The large venue loaded, and the orbit: the camera turned round the vertical axis through the scene's
// origin (the venue's centre), from where the bundle's configuration puts it.
struct LargeScene
{
    struct Pose
    {
        QxVec3f mPosition, mDirection, mUp, mRight;
    };

    std::unique_ptr<EngineScene> mScene;
    std::string mError;
    Pose mStill;

    explicit LargeScene(QxRenderArguments::Renderer renderer = QxRenderArguments::eRendererGLES2)
    {
        const LargeBundle& bundle = LargeBundle::get();
        if (bundle.folder().empty()) {
            mError = bundle.error();
            return;
        }
        mScene = std::make_unique<EngineScene>(bundle.folder(), renderer);
        if (!mScene->view()) {
            mError = mScene->mError;
            mScene.reset();
            return;
        }
        QxCamera2& camera = mScene->camera();
        mStill = {camera.getPosition(), camera.getDirection(), camera.getUp(), camera.getRight()};
    }

    bool isReady() const { return mScene != nullptr; }

    static QxVec3f turned(const QxVec3f& v, float angle)
    {
        const float c = std::cos(angle), s = std::sin(angle);
        return QxVec3f(c * v[0] - s * v[1], s * v[0] + c * v[1], v[2]);
    }

    // Step `step` of the orbit; step 0 is the still pose.
    void place(int step) const
    {
        const float angle = float(2.0 * M_PI * (step % scOrbitSteps) / scOrbitSteps);
        QxCamera2& camera = mScene->camera();
        camera.setPosition(turned(mStill.mPosition, angle));
        camera.setOrientation(turned(mStill.mDirection, angle), turned(mStill.mUp, angle),
                              turned(mStill.mRight, angle));
    }

    // Frames at the step until nothing is left to load (what came into view has come), a few seconds at most.
    void settle(int step) const
    {
        place(step);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int i = 0; i < 3 || (mScene->isLoading() && std::chrono::steady_clock::now() < until); ++i)
            mScene->frame();
    }
};

} // namespace framebench
