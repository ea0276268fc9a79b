// The OpenGL ES 2 renderer on Mesa, with resources dying where its context is not current: on load threads,
// or on its own thread between frames while no context, or another one, is current. Their GL objects must
// be deleted in the renderer's context all the same (the driver would keep them for as long as the context
// lives), and never through another context. What the driver holds is read from the back end's counts of
// the GL objects it made, deleted and abandoned.
#include "renderer/OGLES2TestSupport.h"

#include "support/EglDevice.h"

#include "platform/drawing/GLESContext.h"
#include "renderer/gles2/QxOGLES2Functions.h"
#include "renderer/gles2/QxOGLES2Texture.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace OGLES2TestSupport;

namespace {

constexpr int kKinds = QxOGLES2Renderer::eGLObjectKindCount;

// Per kind (buffers, textures, shaders, programs): what the drivers hold, and what was let go undeleted.
struct Counts
{
    std::array<long long, kKinds> mLive{};
    std::array<long long, kKinds> mAbandoned{};

    static Counts now()
    {
        Counts counts;
        for (int kind = 0; kind < kKinds; ++kind) {
            const QxOGLES2Renderer::GLObjectCounts read =
                QxOGLES2Renderer::getObjectCounts(QxOGLES2Renderer::GLObjectKind(kind));
            counts.mLive[size_t(kind)] = read.getLive();
            counts.mAbandoned[size_t(kind)] = read.mAbandoned;
        }
        return counts;
    }
    bool operator==(const Counts&) const = default;
};

void PrintTo(const Counts& counts, std::ostream* out)
{
    *out << "live " << testing::PrintToString(counts.mLive) << ", abandoned "
         << testing::PrintToString(counts.mAbandoned);
}

// What drawing one batch makes in GL: a vertex and an index buffer, a texture, a program and its shaders.
const std::array<long long, kKinds> kOneBatch = {2, 1, 2, 1};

std::array<long long, kKinds> plus(std::array<long long, kKinds> counts, const std::array<long long, kKinds>& more,
                                   long long times = 1)
{
    for (size_t kind = 0; kind < counts.size(); ++kind)
        counts[kind] += more[kind] * times;
    return counts;
}

const char* const kVertexText = "attribute vec3 aPosition;\n"
                                "attribute vec2 aTexCoord0;\n"
                                "varying vec2 vCoord;\n"
                                "void main() { vCoord = aTexCoord0; gl_Position = vec4(aPosition, 1.0); }\n";
const char* const kFragmentText = "precision mediump float;\n"
                                  "uniform sampler2D sFirst;\n"
                                  "varying vec2 vCoord;\n"
                                  "void main() { gl_FragColor = texture2D(sFirst, vCoord); }\n";

// A textured triangle of its own technique, program and texture: nothing of it is shared with another.
struct Drawing
{
    QxRefPtr<QxRenderingTechnique> mTechnique;
    QxRefPtr<QxRenderBatch> mBatch;
    QxRefPtr<QxTexture2D> mTexture;

    static Drawing make()
    {
        Drawing drawing;
        drawing.mTechnique = technique("textured", {}, {"sFirst"}, kVertexText, kFragmentText);
        drawing.mBatch = DrawTestSupport::batch(
            geometry(QxGeometry::eTriangles, vertices("P3fT02f", 3, QxGraphicsBuffer::eUsageStatic).get(),
                     indices(2, {0, 1, 2}, QxGraphicsBuffer::eUsageStatic).get())
                .get(),
            drawing.mTechnique.get());
        drawing.mTexture = texture(QxGraphicsTexture::eRGBA8888, 2, 2);
        pass(drawing.mBatch.get())->getShaderParameters()->editSampler(0)->setTexture(drawing.mTexture.get());
        return drawing;
    }
};

// A headless context, current, and the renderer made in it.
class ReleasedObjects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_EGL_DEVICE();
        mContext = platform::GLESContext::create();
        ASSERT_TRUE(mContext);
        ASSERT_TRUE(mContext->makeCurrent());
        mRenderer = std::make_unique<QxOGLES2Renderer>(nullptr);
        mBefore = Counts::now();
    }

    void TearDown() override
    {
        if (mContext && mContext->makeCurrent() && mRenderer) {
            mRenderer->releaseRenderObjects(false);
            mRenderer.reset();
        }
        if (mContext)
            mContext->doneCurrent();
    }

    // One frame drawing the batches, in the renderer's context.
    void frame(const std::vector<const QxRenderBatch*>& batches = {})
    {
        ASSERT_TRUE(mContext->makeCurrent());
        mRenderer->startFrame(nullptr);
        for (const QxRenderBatch* batch : batches)
            mRenderer->renderItem(batch);
        mRenderer->endFrame();
    }

    // The counts expected once `batches` batches are drawn and alive, nothing having been let go.
    Counts expected(long long batches) const
    {
        Counts counts = mBefore;
        counts.mLive = plus(mBefore.mLive, kOneBatch, batches);
        return counts;
    }

    std::unique_ptr<platform::GLESContext> mContext;
    std::unique_ptr<QxOGLES2Renderer> mRenderer;
    Counts mBefore;
};

} // namespace

TEST_F(ReleasedObjects, ObjectsReleasedOutsideTheContextWaitForTheNextFrameInIt)
{
    // Another context with GL objects of its own, named as the renderer's are (names count up per context).
    std::unique_ptr<platform::GLESContext> other = platform::GLESContext::create();
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->makeCurrent());
    const QxOGLES2Functions gl;
    GLuint othersBuffers[8] = {};
    GLuint othersTextures[8] = {};
    gl.glGenBuffers(8, othersBuffers);
    gl.glGenTextures(8, othersTextures);
    for (int i = 0; i < 8; ++i) {
        gl.glBindBuffer(GL_ARRAY_BUFFER, othersBuffers[i]);
        gl.glBindTexture(GL_TEXTURE_2D, othersTextures[i]);
    }
    auto othersAlive = [&] {
        EXPECT_TRUE(other->makeCurrent());
        int alive = 0;
        for (int i = 0; i < 8; ++i)
            alive += (glIsBuffer(othersBuffers[i]) == GL_TRUE) + (glIsTexture(othersTextures[i]) == GL_TRUE);
        return alive;
    };
    ASSERT_EQ(othersAlive(), 16);

    struct Case
    {
        const char* mWhere;
        std::function<void(Drawing&)> mDrop;
    };
    const Case cases[] = {
        {"on the renderer's thread without a current context",
         [&](Drawing& drawing) {
             mContext->doneCurrent();
             drawing = {};
         }},
        {"on the renderer's thread with another context current",
         [&](Drawing& drawing) {
             ASSERT_TRUE(other->makeCurrent());
             drawing = {};
         }},
        {"on another thread while the context is current here",
         [&](Drawing& drawing) {
             ASSERT_TRUE(mContext->makeCurrent());
             std::thread([&drawing] { drawing = {}; }).join();
         }},
    };
    for (const Case& c : cases) {
        Drawing drawing = Drawing::make();
        frame({drawing.mBatch.get()});
        ASSERT_EQ(Counts::now(), expected(1)) << c.mWhere;

        c.mDrop(drawing);
        // Batch, vertex format, vertex and index buffers, texture, program: the state set had no GL object.
        EXPECT_EQ(mRenderer->getReleasedObjectCount(), 6u) << c.mWhere;
        EXPECT_EQ(Counts::now(), expected(1)) << c.mWhere << ": nothing is deleted outside the context";

        frame();
        EXPECT_EQ(mRenderer->getReleasedObjectCount(), 0u) << c.mWhere;
        EXPECT_EQ(Counts::now(), expected(0)) << c.mWhere << ": deleted in the next frame";
    }
    EXPECT_EQ(othersAlive(), 16) << "the other context's objects of the same names were deleted";

    // A frame that starts without the context deletes nothing either: the queue waits for one that has it.
    Drawing drawing = Drawing::make();
    frame({drawing.mBatch.get()});
    mContext->doneCurrent();
    drawing = {};
    mRenderer->startFrame(nullptr);
    mRenderer->endFrame();
    EXPECT_EQ(mRenderer->getReleasedObjectCount(), 6u);
    EXPECT_EQ(Counts::now(), expected(1));
    ASSERT_TRUE(mContext->makeCurrent());
    mRenderer->startFrame(nullptr);
    EXPECT_EQ(Counts::now(), expected(0)) << "deleted at the start of the frame";
    mRenderer->endFrame();
    EXPECT_TRUE(other->makeCurrent());
    gl.glDeleteBuffers(8, othersBuffers);
    gl.glDeleteTextures(8, othersTextures);
    other->doneCurrent();
}

TEST_F(ReleasedObjects, ReleasingEverythingOrDestroyingTheRendererDeletesWhatWaitsUnlessTheContextIsGone)
{
    // One drawing released outside the context (queued) and one still alive (registered) when it happens.
    struct Case
    {
        const char* mWhat;
        std::function<void()> mAct;
        // Whether the GL objects are deleted (otherwise abandoned).
        bool mDeleted;
    };
    const Case cases[] = {
        {"released in the context", [this] { mRenderer->releaseRenderObjects(false); }, true},
        {"released with the context lost", [this] { mRenderer->releaseRenderObjects(true); }, false},
        {"destroyed in the context", [this] { mRenderer.reset(); }, true},
        {"destroyed without the context",
         [this] {
             mContext->doneCurrent();
             mRenderer.reset();
         },
         false},
    };
    for (const Case& c : cases) {
        if (!mRenderer) {
            ASSERT_TRUE(mContext->makeCurrent());
            mRenderer = std::make_unique<QxOGLES2Renderer>(nullptr);
        }
        const Counts before = Counts::now();
        Drawing gone = Drawing::make();
        Drawing kept = Drawing::make();
        frame({gone.mBatch.get(), kept.mBatch.get()});
        mContext->doneCurrent();
        gone = {};
        ASSERT_EQ(mRenderer->getReleasedObjectCount(), 6u) << c.mWhat;
        ASSERT_TRUE(mContext->makeCurrent());

        c.mAct();
        if (mRenderer) {
            EXPECT_EQ(mRenderer->getReleasedObjectCount(), 0u) << c.mWhat;
        }
        Counts after = before;
        if (!c.mDeleted) {
            after.mLive = plus(before.mLive, kOneBatch, 2);
            after.mAbandoned = plus(before.mAbandoned, kOneBatch, 2);
        }
        EXPECT_EQ(Counts::now(), after) << c.mWhat;
        // The drawing still alive is realised again by its next draw.
        if (mRenderer) {
            frame({kept.mBatch.get()});
            EXPECT_EQ(Counts::now().mLive, plus(after.mLive, kOneBatch)) << c.mWhat;
            mRenderer->releaseRenderObjects(false);
        }
        mBefore = Counts::now();
    }
}

TEST_F(ReleasedObjects, ATextureGoneFromAnotherThreadDuringAFrameLeavesNoRecordOfItsUnit)
{
    Drawing first = Drawing::make();
    Drawing second = Drawing::make();
    ASSERT_TRUE(mContext->makeCurrent());
    mRenderer->startFrame(nullptr);
    mRenderer->renderItem(first.mBatch.get());
    // The first texture is bound on unit 0 when its last user goes on a load thread: its GL texture waits.
    std::thread([&first] { first = {}; }).join();
    EXPECT_EQ(mRenderer->getReleasedObjectCount(), 6u);
    // The second texture is made on unit 0, which then gets back the texture its record names, and drawn.
    mRenderer->renderItem(second.mBatch.get());
    mRenderer->endFrame();
    EXPECT_EQ(Counts::now(), expected(1));
    GLint bound = 0;
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    const auto* object = static_cast<const QxOGLES2Texture*>(second.mTexture->getRealisation());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(GLuint(bound), object->getName());
}

TEST_F(ReleasedObjects, ResourcesDroppedOnLoadThreadsDuringFramesAreAllDeletedInTheContext)
{
    // Drawings go from the frames to load threads, which drop them whenever they get to them.
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<Drawing> handed;
    bool finished = false;
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i)
        threads.emplace_back([&] {
            for (;;) {
                Drawing drawing;
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    ready.wait(lock, [&] { return finished || !handed.empty(); });
                    if (handed.empty())
                        return;
                    drawing = std::move(handed.front());
                    handed.pop_front();
                }
                drawing = {};
            }
        });
    constexpr int kFrames = 60;
    for (int i = 0; i < kFrames; ++i) {
        Drawing drawing = Drawing::make();
        frame({drawing.mBatch.get()});
        {
            std::lock_guard<std::mutex> lock(mutex);
            handed.push_back(std::move(drawing));
        }
        ready.notify_one();
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
    }
    ready.notify_all();
    for (std::thread& thread : threads)
        thread.join();
    frame();
    EXPECT_EQ(mRenderer->getReleasedObjectCount(), 0u);
    EXPECT_EQ(Counts::now(), expected(0));
}
