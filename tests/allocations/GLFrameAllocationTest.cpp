#include "CountingAllocator.h"

#include "support/BackEndSurface.h"
#include "support/SampleVenueView.h"

#include "application/QxEngineContextImpl.h"
#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "application/QxViewer.h"
#include "camera/QxCamera2.h"
#include "platform/runtime/DisplayLink.h"
#include "view/QxEAGLView.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The vector turned by `angle` round the vertical axis.
QxVec3f turnedGL(const QxVec3f& v, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return QxVec3f(c * v[0] - s * v[1], s * v[0] + c * v[1], v[2]);
}

// One frame as a host's display link draws it.
void drawOneFrame(QxEAGLView& view)
{
    view.requestRendering();
    view.getDisplayLink()->tick();
}

} // namespace

// Once the sample venue has loaded and a few frames have run, a frame of the OpenGL ES 2 back end takes no
// memory from the heap: neither a still one nor one of a camera turning round the venue (each step drawn
// once before, as an orbit that has gone round once has).
TEST(GLFrameAllocations, NoneInAStillOrAnOrbitingFrame)
{
    REQUIRE_BACK_END(BackEnd::eGLES2);
    QxEAGLView::setRendererChoice(QxEAGLView::eRendererOpenGLES2);
    QxEAGLView view(platform::Rect{{0, 0}, {320, 240}});
    view.startAnimation();
    QxEngine::QxIEngine* engine = view.getApplication()->getEngine();
    ASSERT_TRUE(loadSample(view, *engine));

    for (int i = 0; i < 3; ++i)
        drawOneFrame(view);
    {
        AllocationCounter counter;
        drawOneFrame(view);
        EXPECT_EQ(counter.count(), 0u) << "in a still frame";
    }

    QxCamera2& camera = *view.getEngineContext()->getViewer()->getCamera();
    const QxVec3f position = camera.getPosition(), direction = camera.getDirection(), up = camera.getUp(),
                  right = camera.getRight();
    constexpr int steps = 8;
    const auto place = [&](int step) {
        const float angle = float(2.0 * M_PI * step / steps);
        camera.setPosition(turnedGL(position, angle));
        camera.setOrientation(turnedGL(direction, angle), turnedGL(up, angle), turnedGL(right, angle));
    };
    // The first turn loads what comes into view.
    for (int step = 0; step < steps; ++step) {
        place(step);
        ASSERT_TRUE(drawUntilSettled(view, *engine));
    }
    for (int step = 0; step < steps; ++step) {
        place(step);
        drawOneFrame(view);
    }
    AllocationCounter counter;
    for (int step = 0; step < steps; ++step) {
        place(step);
        drawOneFrame(view);
    }
    EXPECT_EQ(counter.count(), 0u) << "in " << steps << " orbiting frames";
}
