#include "QxMapRenderer.h"

#include "Renderer/QxDrawList.h"
#include "Renderer/QxIndexBuffer.h"
#include "Renderer/QxModel.h"
#include "Renderer/QxRenderBatch.h"
#include "Renderer/QxVertexBuffer.h"
#include "Renderer/QxVertexFormat.h"
#include "application/QxEngineContextImpl.h"
#include "application/QxViewer.h"
#include "camera/QxCamera2.h"
#include "foundation/QxDataBuffer.h"
#include "objects/QxGeometry.h"
#include "objects/QxVisual.h"
#include "platform/DisplayLink.h"
#include "platform/GLESContext.h"
#include "platform/OffscreenFramebuffer.h"
#include "scene/QxTransform.h"
#include "view/QxEAGLView.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Frame time of the sample venue on Mesa's software rasteriser (llvmpipe), through the engine and through a
// minimal raw OpenGL ES 2 program, in the same run, then their ratio. The engine's frame is the host's: the
// view's display-link tick of a map that has loaded, update and draw and present (which waits for GL to
// finish). The raw program draws the same triangles (those of the engine's render queue, in world space,
// with their vertex colours) from one buffer in one draw call, with the same camera and a surface of the
// same size, and waits for GL to finish too. llvmpipe's thread count is pinned (LP_NUM_THREADS, 2 unless
// the environment sets it) so that runs on different machines compare.

namespace {

constexpr int scWidth = 1024;
constexpr int scHeight = 768;

// Position and colour, interleaved.
struct Vertex
{
    float mPosition[3];
    float mColor[4];
};

// The sample venue, loaded by the host program's renderer.
struct EngineScene
{
    std::unique_ptr<QxMapRenderer> mRenderer;
    std::string mError;

    EngineScene()
    {
        QxRenderArguments options;
        options.mBundle = QX_SAMPLE_BUNDLE_DIR;
        options.mWidth = scWidth;
        options.mHeight = scHeight;
        mRenderer = std::make_unique<QxMapRenderer>(options);
        if (!mRenderer->load(mError))
            mRenderer.reset();
    }

    QxEAGLView* view() const { return mRenderer ? mRenderer->getView() : nullptr; }
    QxEngine::QxViewer* viewer() const { return view()->getEngineContext()->getViewer(); }

    // The triangles of the render queue in world space: indexed or not, lists, strips and fans. Vertices
    // without a colour are grey.
    std::vector<Vertex> triangles() const
    {
        std::vector<Vertex> out;
        for (const QxRefPtr<QxSpatial>& spatial : viewer()->getRenderQueue().getVisuals()) {
            const QxVisual* visual = spatial->asVisual();
            if (!visual || !visual->getModel())
                continue;
            const QxMatrix4f& world = visual->getWorldTransform().getMatrix();
            for (const QxRefPtr<QxRenderBatch>& batch : visual->getModel()->getRenderBatches())
                if (batch && batch->getGeometry())
                    appendTriangles(*batch->getGeometry(), world, out);
        }
        return out;
    }

    static void appendTriangles(const QxGeometry& geometry, const QxMatrix4f& world, std::vector<Vertex>& out)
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
};

EngineScene& engineScene()
{
    static EngineScene scene;
    return scene;
}

// The raw program: one buffer of the scene's triangles, one program, one draw per frame.
struct RawScene
{
    std::unique_ptr<platform::GLESContext> mContext;
    platform::OffscreenFramebuffer mSurface;
    GLuint mProgram = 0;
    GLuint mBuffer = 0;
    GLsizei mVertexCount = 0;
    QxMatrix4f mProjectionView;
    std::string mError;

    RawScene(const std::vector<Vertex>& triangles, const QxMatrix4f& projectionView)
        : mContext(platform::GLESContext::create()), mVertexCount(GLsizei(triangles.size())),
          mProjectionView(projectionView)
    {
        if (!mContext || !mContext->makeCurrent() ||
            !mSurface.create(scWidth, scHeight, false, platform::OffscreenFramebuffer::eDepth24)) {
            mError = "no OpenGL ES surface";
            return;
        }
        const char* vertexShader = "attribute vec3 aPosition; attribute vec4 aColor; uniform mat4 uPV;\n"
                                   "varying vec4 vColor;\n"
                                   "void main() { vColor = aColor; gl_Position = uPV * vec4(aPosition, 1.0); }\n";
        const char* fragmentShader = "precision mediump float; varying vec4 vColor;\n"
                                     "void main() { gl_FragColor = vColor; }\n";
        mProgram = glCreateProgram();
        for (auto [type, source] :
             {std::pair{GL_VERTEX_SHADER, vertexShader}, {GL_FRAGMENT_SHADER, fragmentShader}}) {
            GLuint shader = glCreateShader(type);
            glShaderSource(shader, 1, &source, nullptr);
            glCompileShader(shader);
            glAttachShader(mProgram, shader);
            glDeleteShader(shader);
        }
        glBindAttribLocation(mProgram, 0, "aPosition");
        glBindAttribLocation(mProgram, 1, "aColor");
        glLinkProgram(mProgram);
        GLint linked = 0;
        glGetProgramiv(mProgram, GL_LINK_STATUS, &linked);
        if (!linked) {
            mError = "the raw program does not link";
            return;
        }
        glGenBuffers(1, &mBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, mBuffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(triangles.size() * sizeof(Vertex)), triangles.data(),
                     GL_STATIC_DRAW);
    }

    void frame()
    {
        mSurface.bind();
        glEnable(GL_DEPTH_TEST);
        glClearColor(0.53f, 0.53f, 0.53f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(mProgram);
        glUniformMatrix4fv(glGetUniformLocation(mProgram, "uPV"), 1, GL_FALSE, mProjectionView.data());
        glBindBuffer(GL_ARRAY_BUFFER, mBuffer);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, mColor)));
        glDrawArrays(GL_TRIANGLES, 0, mVertexCount);
        mSurface.present();
    }
};

void engineFrame(benchmark::State& state)
{
    EngineScene& scene = engineScene();
    if (!scene.view()) {
        state.SkipWithError(scene.mError.c_str());
        return;
    }
    QxEAGLView& view = *scene.view();
    platform::DisplayLink& link = *view.getDisplayLink();
    for (auto _ : state) {
        view.requestRendering();
        link.tick();
    }
    state.counters["visuals"] = double(scene.viewer()->getRenderQueue().getVisuals().size());
}

void rawFrame(benchmark::State& state)
{
    EngineScene& scene = engineScene();
    if (!scene.view()) {
        state.SkipWithError(scene.mError.c_str());
        return;
    }
    QxCamera2& camera = *scene.viewer()->getCamera();
    const std::vector<Vertex> triangles = scene.triangles();
    const platform::GLESContext::SavedCurrent saved = platform::GLESContext::saveCurrent();
    RawScene raw(triangles, camera.getProjectionMatrix() * camera.getViewMatrix());
    if (!raw.mError.empty()) {
        state.SkipWithError(raw.mError.c_str());
        saved.restore();
        return;
    }
    for (auto _ : state)
        raw.frame();
    state.counters["triangles"] = double(triangles.size() / 3);
    saved.restore();
}

// The console table, then the two frame times and their ratio.
class ComparingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.iterations > 0)
                mMilliseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
    }

    void printComparison() const
    {
        const auto find = [this](const std::string& name) {
            const auto found = mMilliseconds.find(name);
            return found == mMilliseconds.end() ? 0.0 : found->second;
        };
        const double engine = find("engineFrame");
        const double raw = find("rawFrame");
        std::printf("\nsample venue, %d x %d, llvmpipe with LP_NUM_THREADS=%s: engine %.3f ms, raw %.3f ms, "
                    "engine / raw %.2f\n",
                    scWidth, scHeight, std::getenv("LP_NUM_THREADS"), engine, raw, raw > 0 ? engine / raw : 0.0);
    }

private:
    std::map<std::string, double> mMilliseconds;
};

} // namespace

BENCHMARK(engineFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(rawFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // Before Mesa reads it, at the first context.
    setenv("LP_NUM_THREADS", "2", 0);
    benchmark::Initialize(&argc, argv);
    ComparingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printComparison();
    benchmark::Shutdown();
    return 0;
}
