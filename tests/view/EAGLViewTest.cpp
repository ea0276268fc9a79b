#include "support/BackEndSurface.h"

#include "application/QxApplicationImpl.h"
#include "application/QxEngineContextImpl.h"
#include "application/QxEngineImpl.h"
#include "application/QxIEngine.h"
#include "application/QxIEnginePostDrawCallback.h"
#include "application/QxViewer.h"
#include "map/QxIDatabase.h"
#include "platform/drawing/GLESContext.h"
#include "platform/runtime/DisplayLink.h"
#include "platform/runtime/RunLoop.h"
#include "renderbins/QxDrawList.h"
#include "renderer/QxRenderer.h"
#include "support/VulkanDriversResident.h"
#include "view/QxEAGLView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The OpenGL ES 2 renderer clears to (0, 0.7, 1, 1) until a configuration sets a colour.
bool isClearColour(const std::uint8_t* p)
{
    return p[0] == 0 && std::abs(p[1] - 179) <= 1 && p[2] == 255 && p[3] == 255;
}

// Whether every pixel of the picture is the clear colour.
bool allClearColour(const platform::Image& image)
{
    for (int y = 0; y < image.mHeight; ++y)
        for (int x = 0; x < image.mWidth; ++x)
            if (!isClearColour(image.pixel(x, y)))
                return false;
    return !image.isEmpty();
}

class FrameCounter : public QxEngine::QxIEnginePostDrawCallback
{
public:
    void postDraw(QxEngine::QxIEngineContext*) override { ++mFrames; }
    int mFrames = 0;
};

// Ticks the view's link until it pauses; the frames drawn meanwhile.
int settle(QxEAGLView& view, FrameCounter& counter)
{
    const int before = counter.mFrames;
    for (int i = 0; i < 10 && !view.getDisplayLink()->isPaused(); ++i)
        view.getDisplayLink()->tick();
    return counter.mFrames - before;
}

QxEngine::QxEngineImpl& engineOf(QxEAGLView& view)
{
    return *static_cast<QxApplication::QxApplicationImpl*>(view.getApplication())->getEngineImpl();
}

// Restores the class-wide settings a test changes.
struct ChoiceGuard
{
    ~ChoiceGuard()
    {
        QxEAGLView::setRendererChoice(QxEAGLView::eRendererOpenGLES2);
        QxEAGLView::setDefaultOglesLevel(QxEAGLView::mscVulkanLevel);
    }
};

} // namespace

TEST(EAGLView, FramesAreDrawnIntoItsSurfaceAndOtherContextsStayCurrent)
{
    REQUIRE_EGL_DEVICE();
    std::unique_ptr<platform::GLESContext> other = platform::GLESContext::create();
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->makeCurrent());

    QxEAGLView view(platform::Rect{{0, 0}, {64, 48}});
    EXPECT_EQ(view.getLevel(), 2);
    ASSERT_NE(view.getContext(), nullptr);
    view.startAnimation();
    ASSERT_NE(view.getApplication(), nullptr);
    EXPECT_EQ(view.getEngineContext()->getViewer()->getRenderer()->getType(), QxRenderer::eTypeOpenGLES2);
    QxEngine::QxRefPtr<FrameCounter> counter(new FrameCounter());
    engineOf(view).addPostDrawCallback(counter);

    EXPECT_GE(settle(view, *counter), 1);
    EXPECT_TRUE(view.hasSurface());
    EXPECT_EQ(view.glFrameSize(), (platform::Size{64, 48}));
    EXPECT_FALSE(view.getRendererName().empty());
    EXPECT_TRUE(other->isCurrent()) << "a frame left the view's context current";

    // A second start changes nothing.
    QxApplication::QxIApplication* application = view.getApplication();
    view.startAnimation();
    EXPECT_EQ(view.getApplication(), application);

    const platform::Image picture = view.captureToImage();
    EXPECT_EQ(picture.mWidth, 64);
    EXPECT_EQ(picture.mHeight, 48);
    EXPECT_TRUE(allClearColour(picture));
    EXPECT_FALSE(view.preserveBackbuffer());
    engineOf(view).removePostDrawCallback(counter);

    ASSERT_TRUE(other->makeCurrent());
}

TEST(EAGLView, SurfacesFollowMultisamplingScaleAndLayout)
{
    REQUIRE_EGL_DEVICE();
    QxEAGLView view(platform::Rect{{0, 0}, {40, 30}}, QxEAGLView::mscColorFormatRGBA8,
                    QxEAGLView::mscDepth24Stencil8, false);
    view.startAnimation();
    QxEngine::QxRefPtr<FrameCounter> counter(new FrameCounter());
    engineOf(view).addPostDrawCallback(counter);
    settle(view, *counter);

    // Multisampling drops the surface and draws at once into a multisampled one, resolved at present.
    view.setMultisample(true);
    EXPECT_TRUE(view.hasSurface());
    platform::Image picture = view.captureToImage();
    EXPECT_TRUE(allClearColour(picture));
    EXPECT_TRUE(view.multisample());

    // Twice the pixels for the same window.
    view.setContentScaleFactor(2.0);
    view.layoutIfNeeded();
    EXPECT_FALSE(view.hasSurface());
    view.renderScene();
    EXPECT_EQ(view.glFrameSize(), (platform::Size{80, 60}));
    EXPECT_EQ(view.getEngineContext()->getViewer()->getScreen().mWidth, 40u);
    picture = view.captureToImage();
    EXPECT_EQ(picture.mWidth, 80);
    EXPECT_EQ(picture.mHeight, 60);
    EXPECT_TRUE(allClearColour(picture));

    // A new size is made by the next frame the layout asked for.
    view.setFrame({{0, 0}, {20, 10}});
    view.layoutIfNeeded();
    EXPECT_GE(settle(view, *counter), 1);
    EXPECT_EQ(view.glFrameSize(), (platform::Size{40, 20}));
    engineOf(view).removePostDrawCallback(counter);
}

// A picture is of a frame drawn for it whatever the view's settings and mode: in particular a view drawing
// continuously, multisampled and keeping its back buffer, whose multisampling is switched off for the
// picture (which drops the surface) and whose back buffer is kept already (which draws nothing).
TEST(EAGLView, APictureIsTakenInEveryModeAndLeavesTheSettingsAsTheyWere)
{
    REQUIRE_EGL_DEVICE();
    struct Case
    {
        bool onDemand;
        bool multisample;
        bool preserve;
    };
    for (const Case& c : {Case{true, false, false}, Case{true, true, false}, Case{true, false, true},
                          Case{true, true, true}, Case{false, false, false}, Case{false, true, false},
                          Case{false, false, true}, Case{false, true, true}}) {
        SCOPED_TRACE(std::string(c.onDemand ? "on demand" : "continuous") +
                     (c.multisample ? ", multisampled" : "") + (c.preserve ? ", back buffer kept" : ""));
        QxEAGLView view(platform::Rect{{0, 0}, {32, 24}}, QxEAGLView::mscColorFormatRGBA8,
                        QxEAGLView::mscDepth24Stencil8, c.preserve);
        view.setRenderOnDemand(c.onDemand);
        view.setMultisample(c.multisample);
        view.startAnimation();
        ASSERT_NE(view.getApplication(), nullptr);
        QxEngine::QxRefPtr<FrameCounter> counter(new FrameCounter());
        engineOf(view).addPostDrawCallback(counter);
        EXPECT_GE(settle(view, *counter), 1);

        const platform::Image picture = view.captureToImage();
        EXPECT_EQ(picture.mWidth, 32);
        EXPECT_EQ(picture.mHeight, 24);
        EXPECT_TRUE(allClearColour(picture));
        EXPECT_EQ(view.multisample(), c.multisample);
        EXPECT_EQ(view.preserveBackbuffer(), c.preserve);
        // The view goes on drawing as before.
        view.requestRendering();
        EXPECT_GE(settle(view, *counter), 1);
        engineOf(view).removePostDrawCallback(counter);
    }
}

TEST(EAGLView, ASurfaceThatCannotBeMadeSkipsTheFrameSaysWhyOnceAndIsTriedAgain)
{
    REQUIRE_EGL_DEVICE();
    QxEAGLView view(platform::Rect{{0, 0}, {0, 0}});
    view.startAnimation();
    QxEngine::QxRefPtr<FrameCounter> counter(new FrameCounter());
    engineOf(view).addPostDrawCallback(counter);

    testing::internal::CaptureStdout();
    view.renderScene();
    view.renderScene();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(counter->mFrames, 0);
    EXPECT_FALSE(view.hasSurface());
    const size_t first = log.find("failed to make complete framebuffer object");
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("failed to make complete framebuffer object", first + 1), std::string::npos) << log;

    view.setFrame({{0, 0}, {8, 8}});
    view.layoutIfNeeded();
    view.renderScene();
    EXPECT_EQ(counter->mFrames, 1);
    EXPECT_TRUE(view.hasSurface());
    engineOf(view).removePostDrawCallback(counter);

    // An unknown depth format is refused, never drawn with.
    QxEAGLView odd(platform::Rect{{0, 0}, {8, 8}}, QxEAGLView::mscColorFormatRGBA8, 0x1234, false);
    odd.startAnimation();
    testing::internal::CaptureStdout();
    odd.renderScene();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("unknown depth format 0x1234"), std::string::npos);
    EXPECT_FALSE(odd.hasSurface());
}

TEST(EAGLView, TheRendererChoiceDecidesTheLevelTheContextAndTheFramePath)
{
    ChoiceGuard guard;
    // OpenGL ES 2, the default choice: the default level 3 becomes 2.
    EXPECT_EQ(QxEAGLView::getRendererChoice(), QxEAGLView::eRendererOpenGLES2);
    EXPECT_EQ(QxEAGLView::getDefaultOglesLevel(), 3);

    // Vulkan: no OpenGL ES context and no surface of the view's own; the application's render step does the
    // whole frame, then the post-draw callbacks run.
    vktest::keepVulkanDriversLoaded();
    QxEAGLView::setRendererChoice(QxEAGLView::eRendererVulkan);
    QxEAGLView view(platform::Rect{{0, 0}, {50, 40}});
    EXPECT_TRUE(view.hasVulkanLayer());
    EXPECT_EQ(view.getLevel(), 3);
    EXPECT_EQ(view.getContext(), nullptr);
    view.startAnimation();
    ASSERT_NE(view.getApplication(), nullptr);
    EXPECT_EQ(view.getEngineContext()->getViewer()->getRendererCode(), QxEngine::QxViewer::eRendererVulkan);
    QxEngine::QxRefPtr<FrameCounter> counter(new FrameCounter());
    engineOf(view).addPostDrawCallback(counter);
    EXPECT_GE(settle(view, *counter), 1);
    EXPECT_EQ(view.getEngineContext()->getViewer()->getScreen().mWidth, 50u);
    EXPECT_FALSE(view.hasSurface());
    engineOf(view).removePostDrawCallback(counter);

    QxEAGLView::setRendererChoice(QxEAGLView::eRendererOpenGLES2);
    QxEAGLView::setDefaultOglesLevel(7);
    QxEAGLView capped(platform::Rect{{0, 0}, {8, 8}});
    EXPECT_FALSE(capped.hasVulkanLayer());
    EXPECT_EQ(capped.getLevel(), 2);
}

// A Vulkan view draws at its bounds times its content scale into its renderer's offscreen target, which
// follows a new layout at the next frame, and its pictures are read back from the renderer's last frame.
TEST(EAGLView, AVulkanViewDrawsAtItsPixelSizeAndReadsItsFramesBack)
{
    REQUIRE_VULKAN_DEVICE();
    ChoiceGuard guard;
    QxEAGLView::setRendererChoice(QxEAGLView::eRendererVulkan);
    QxEAGLView view(platform::Rect{{0, 0}, {40, 30}});
    view.setContentScaleFactor(2.0);
    view.startAnimation();
    ASSERT_NE(view.getApplication(), nullptr);
    QxEngine::QxViewer& viewer = *view.getEngineContext()->getViewer();
    ASSERT_TRUE(vktest::isValidatedVulkan(viewer.getRenderer()));
    viewer.setClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    QxEngine::QxRefPtr<FrameCounter> counter(new FrameCounter());
    engineOf(view).addPostDrawCallback(counter);
    EXPECT_GE(settle(view, *counter), 1);
    EXPECT_EQ(view.glFrameSize(), (platform::Size{80, 60}));
    EXPECT_EQ(viewer.getScreen().mWidth, 40u);

    const auto isClear = [](const platform::Image& image) {
        for (int y = 0; y < image.mHeight; ++y)
            for (int x = 0; x < image.mWidth; ++x) {
                const std::uint8_t* p = image.pixel(x, y);
                if (std::abs(p[0] - 64) > 1 || std::abs(p[1] - 128) > 1 || std::abs(p[2] - 191) > 1 || p[3] != 255)
                    return false;
            }
        return !image.isEmpty();
    };
    platform::Image picture = view.captureToImage();
    EXPECT_EQ(picture.mWidth, 80);
    EXPECT_EQ(picture.mHeight, 60);
    EXPECT_TRUE(isClear(picture));
    EXPECT_FALSE(view.multisample());
    EXPECT_FALSE(view.preserveBackbuffer());

    // A new layout: the next frames come at the new size.
    view.setFrame({{0, 0}, {20, 10}});
    view.layoutIfNeeded();
    view.requestRendering();
    EXPECT_GE(settle(view, *counter), 1);
    picture = view.captureToImage();
    EXPECT_EQ(picture.mWidth, 40);
    EXPECT_EQ(picture.mHeight, 20);
    EXPECT_TRUE(isClear(picture));
    EXPECT_EQ(view.convertPointFromViewToSurface({10, 5}), (platform::Point{20, 10}));
    engineOf(view).removePostDrawCallback(counter);
}

// The Vulkan renderer samples as the view's multisampling says when the view starts: once, or four times.
TEST(EAGLView, AVulkanViewIsMultisampledAsTheViewIsWhenItStarts)
{
    REQUIRE_VULKAN_DEVICE();
    ChoiceGuard guard;
    QxEAGLView::setRendererChoice(QxEAGLView::eRendererVulkan);
    for (bool multisample : {false, true}) {
        QxEAGLView view(platform::Rect{{0, 0}, {16, 16}});
        view.setMultisample(multisample);
        view.startAnimation();
        ASSERT_NE(view.getApplication(), nullptr);
        const QxRenderer* renderer = view.getEngineContext()->getViewer()->getRenderer();
        ASSERT_TRUE(vktest::isValidatedVulkan(renderer));
        EXPECT_EQ(static_cast<const QxVkRenderer*>(renderer)->getContext().getSampleCount(),
                  multisample ? VK_SAMPLE_COUNT_4_BIT : VK_SAMPLE_COUNT_1_BIT);
        EXPECT_FALSE(view.captureToImage().isEmpty());
    }
}

TEST(EAGLView, AThreadWithoutAContextIsLeftWithoutOne)
{
    REQUIRE_EGL_DEVICE();
    ASSERT_TRUE(platform::GLESContext::saveCurrent().isNone());
    {
        QxEAGLView view(platform::Rect{{0, 0}, {16, 16}});
        view.startAnimation();
        EXPECT_TRUE(platform::GLESContext::saveCurrent().isNone());
        view.renderScene();
        EXPECT_TRUE(view.hasSurface());
        EXPECT_TRUE(platform::GLESContext::saveCurrent().isNone());
        // Reading the picture back leaves the view's context current; the view takes it away when it goes.
        EXPECT_FALSE(view.captureToImage().isEmpty());
        EXPECT_TRUE(view.getContext()->isCurrent());
    }
    EXPECT_TRUE(platform::GLESContext::saveCurrent().isNone());
}

class EAGLViewBackEnds : public testing::TestWithParam<BackEnd>
{
};

// Drawing on demand over a real map, with each back end: once the sample venue has loaded and nothing
// changes, the main loop runs on without a single frame and the display link stays paused; a request draws
// again, then the view is idle again.
TEST_P(EAGLViewBackEnds, ALoadedMapDrawsNothingWhileNothingChanges)
{
    REQUIRE_BACK_END(GetParam());
    ChoiceGuard guard;
    QxEAGLView::setRendererChoice(GetParam() == BackEnd::eVulkan ? QxEAGLView::eRendererVulkan
                                                                 : QxEAGLView::eRendererOpenGLES2);
    QxEAGLView view(platform::Rect{{0, 0}, {320, 240}});
    view.startAnimation();
    ASSERT_NE(view.getApplication(), nullptr);
    if (GetParam() == BackEnd::eVulkan) {
        ASSERT_TRUE(vktest::isValidatedVulkan(view.getEngineContext()->getViewer()->getRenderer()));
    }
    QxEngine::QxIEngine* engine = view.getApplication()->getEngine();
    QxEngine::QxRefPtr<FrameCounter> counter(new FrameCounter());
    engineOf(view).addPostDrawCallback(counter);
    const std::string config = std::string(QX_SAMPLE_BUNDLE_DIR) + "/qx_config.xml";
    ASSERT_TRUE(engine->getDatabase()->loadConfiguration(config, 0, "")) << config;
    ASSERT_TRUE(engine->getDatabase()->selectDataset(0u));

    // Loaded once a frame has asked for no further one and nothing is left to load. A load that ends
    // without asking for a frame wakes nothing: a slow timer keeps the question coming meanwhile.
    platform::DisplayLink* link = view.getDisplayLink();
    platform::RunLoop& loop = platform::RunLoop::main();
    int pendingTasks = 0, queuedRequests = 0, loadedRequests = 0, busyThreads = 0;
    const auto idle = [&] {
        return link->getTickCount() > 0 && link->isPaused() &&
               engine->isLoaded(pendingTasks, queuedRequests, loadedRequests, busyThreads);
    };
    view.requestRendering();
    const platform::RunLoop::TimerId poll = loop.addTimer(std::chrono::milliseconds(100), [] {});
    const bool loaded = loop.runUntil(idle, std::chrono::seconds(120));
    loop.removeTimer(poll);
    ASSERT_TRUE(loaded) << "not idle after loading: link paused " << link->isPaused() << ", pending tasks "
                        << pendingTasks << ", queued requests " << queuedRequests << ", finished requests "
                        << loadedRequests << ", busy threads " << busyThreads;
    ASSERT_GT(counter->mFrames, 0);
    EXPECT_GT(view.getEngineContext()->getViewer()->getRenderQueue().getVisuals().size(), 0u)
        << "the venue is not in the frame";

    // Nothing changes: no tick, no frame, the link paused at every turn of the loop.
    const auto quiet = [&](const char* when) {
        const int frames = counter->mFrames;
        const unsigned ticks = link->getTickCount();
        bool woken = false;
        loop.runUntil(
            [&] {
                woken = woken || !link->isPaused();
                return false;
            },
            std::chrono::seconds(2));
        EXPECT_EQ(counter->mFrames - frames, 0) << when;
        EXPECT_EQ(link->getTickCount() - ticks, 0u) << when;
        EXPECT_FALSE(woken) << when;
        EXPECT_TRUE(link->isPaused()) << when;
    };
    quiet("once loaded");

    const int frames = counter->mFrames;
    view.requestRendering();
    EXPECT_TRUE(loop.runUntil([&] { return link->isPaused(); }, std::chrono::seconds(10)));
    EXPECT_GE(counter->mFrames - frames, 1) << "a request drew nothing";
    quiet("after a requested frame");
    engineOf(view).removePostDrawCallback(counter);
}

INSTANTIATE_TEST_SUITE_P(BackEnds, EAGLViewBackEnds, bothBackEnds(), backEndName);
