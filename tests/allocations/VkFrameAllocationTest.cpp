// The Vulkan back end's frames take nothing from the heap once the scene has settled: the sample venue in a
// Vulkan view, a still frame and a turn of orbiting frames counted after a turn of warm-up. The validation
// layer stays off here: it allocates for its own book-keeping on the drawing thread.
#include "CountingAllocator.h"

#include "support/SampleVenueView.h"
#include "support/VulkanValidation.h"

#include "application/QxApplicationImpl.h"
#include "application/QxEngineContextImpl.h"
#include "application/QxIEngine.h"
#include "application/QxViewer.h"
#include "camera/QxCamera2.h"
#include "renderer/QxRenderer.h"
#include "view/QxEAGLView.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int scOrbitSteps = 24;

// Views made while it lives draw with Vulkan.
class VulkanChoice
{
public:
    VulkanChoice() { QxEAGLView::setRendererChoice(QxEAGLView::eRendererVulkan); }
    ~VulkanChoice() { QxEAGLView::setRendererChoice(QxEAGLView::eRendererOpenGLES2); }
    VulkanChoice(const VulkanChoice&) = delete;
    VulkanChoice& operator=(const VulkanChoice&) = delete;
};

// The camera turned about the vertical axis through the scene's origin, `step` of scOrbitSteps of a turn from
// where it started.
void orbit(QxCamera2& camera, const QxVec3f& position, const QxVec3f& direction, const QxVec3f& up, int step)
{
    const float angle = float(2.0 * M_PI * step / scOrbitSteps);
    const float c = std::cos(angle), s = std::sin(angle);
    const auto turn = [c, s](const QxVec3f& v) { return QxVec3f(c * v[0] - s * v[1], s * v[0] + c * v[1], v[2]); };
    const QxVec3f d = turn(direction), u = turn(up);
    camera.setPosition(turn(position));
    camera.setOrientation(d, u, d.cross(u));
    camera.setChanged(true);
}

void frame(QxEAGLView& view)
{
    view.requestRendering();
    view.getDisplayLink()->tick();
}

} // namespace

TEST(VkFrameAllocations, StillAndOrbitingFramesAllocateNothing)
{
    REQUIRE_VULKAN_DEVICE();
    VulkanChoice choice;
    QxEAGLView view(platform::Rect{{0, 0}, {320, 240}});
    view.startAnimation();
    auto* application = static_cast<QxApplication::QxApplicationImpl*>(view.getApplication());
    ASSERT_NE(application, nullptr);
    QxEngine::QxViewer& viewer = *view.getEngineContext()->getViewer();
    ASSERT_NE(viewer.getRenderer(), nullptr);
    ASSERT_EQ(viewer.getRenderer()->getType(), QxRenderer::eTypeVulkan);
    QxEngine::QxIEngine* engine = application->getEngine();
    ASSERT_TRUE(loadSample(view, *engine));

    QxCamera2& camera = *viewer.getCamera();
    const QxVec3f position = camera.getPosition(), direction = camera.getDirection(), up = camera.getUp();
    // Warm-up: every frame slot, pipeline and descriptor set of the still view and of the orbit made once.
    for (int i = 0; i < 4; ++i)
        frame(view);
    for (int step = 0; step <= scOrbitSteps; ++step) {
        orbit(camera, position, direction, up, step);
        frame(view);
    }
    ASSERT_TRUE(drawUntilSettled(view, *engine));
    for (int step = 0; step <= scOrbitSteps; ++step) {
        orbit(camera, position, direction, up, step);
        frame(view);
    }
    orbit(camera, position, direction, up, 0);
    for (int i = 0; i < 4; ++i)
        frame(view);

    AllocationCounter still;
    frame(view);
    EXPECT_EQ(still.count(), 0u) << "allocations in a still frame";

    AllocationCounter orbiting;
    for (int step = 1; step <= scOrbitSteps; ++step) {
        orbit(camera, position, direction, up, step);
        frame(view);
    }
    EXPECT_EQ(orbiting.count(), 0u) << "allocations in " << scOrbitSteps << " orbiting frames";
}
