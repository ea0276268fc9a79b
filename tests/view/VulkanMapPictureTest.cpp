// The sample venue drawn by the engine view with the Vulkan renderer (offscreen, on lavapipe) against the same
// view drawn with OpenGL ES 2 (on llvmpipe).
//
// Tolerance: a pixel differs when a colour channel is off by more than 48 of 255, and 6 % of the pixels may
// differ. The back ends draw the same geometry, colours and textures, but not the same way: Vulkan samples
// every texture linearly between its levels where OpenGL ES 2 follows each sampler's filter, which softens the
// glyphs of labels and icons, and it multisamples, which softens the rooms' edges (together about 4 % of the
// pixels here). Alpha is left out: it only says what the framebuffer keeps, not what is shown. A picture that
// is missing a layer, mirrored, or in other colours differs in far more pixels.
#include "support/EglDevice.h"
#include "support/ImageCompare.h"
#include "support/RequiredDevices.h"
#include "support/SampleVenueView.h"
#include "support/VulkanDriversResident.h"

#include "application/QxApplicationImpl.h"
#include "application/QxEngineContextImpl.h"
#include "application/QxViewer.h"
#include "renderer/QxRenderer.h"
#include "renderer/QxRendererFactory.h"
#include "renderer/vulkan/QxVkRenderer.h"
#include "view/QxEAGLView.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int scWidth = 320;
constexpr int scHeight = 240;

// The renderer choice for the views made in its lifetime.
struct RendererChoice
{
    explicit RendererChoice(QxEAGLView::RendererChoice choice) { QxEAGLView::setRendererChoice(choice); }
    ~RendererChoice() { QxEAGLView::setRendererChoice(QxEAGLView::eRendererOpenGLES2); }
};

// The sample venue as a view of the chosen back end shows it once loaded, opaque.
platform::Image drawSample(QxEAGLView::RendererChoice choice)
{
    RendererChoice chosen(choice);
    QxEAGLView view(platform::Rect{{0, 0}, {double(scWidth), double(scHeight)}});
    view.startAnimation();
    auto* application = static_cast<QxApplication::QxApplicationImpl*>(view.getApplication());
    if (!application || !loadSample(view, *application->getEngine())) {
        ADD_FAILURE() << "the sample venue was not drawn";
        return {};
    }
    platform::Image picture;
    if (choice == QxEAGLView::eRendererOpenGLES2) {
        picture = view.captureToImage();
    } else {
        auto* renderer = dynamic_cast<QxVkRenderer*>(view.getEngineContext()->getViewer()->getRenderer());
        std::vector<unsigned char> pixels;
        uint32_t width = 0;
        uint32_t height = 0;
        if (!renderer || !renderer->getContext().readLastFrame(pixels, width, height)) {
            ADD_FAILURE() << "the Vulkan frame could not be read back";
            return {};
        }
        picture = platform::Image(int(width), int(height));
        picture.mPixels = pixels;
    }
    for (size_t i = 3; i < picture.mPixels.size(); i += 4)
        picture.mPixels[i] = 255;
    return picture;
}

} // namespace

TEST(VulkanMapPicture, TheSampleVenueLooksAsWithOpenGLES2)
{
    REQUIRE_EGL_DEVICE();
    vktest::keepVulkanDriversLoaded();
    if (!QxRendererFactory::canCreate(QxRenderer::eTypeVulkan))
        QX_SKIP_OR_FAIL_WITHOUT("Vulkan device", "none with a graphics queue is listed");
    const platform::Image gl = drawSample(QxEAGLView::eRendererOpenGLES2);
    const platform::Image vulkan = drawSample(QxEAGLView::eRendererVulkan);
    ASSERT_FALSE(gl.isEmpty());
    EXPECT_TRUE(matchesPicture(vulkan, gl, 48, 0.06, "sample-venue-vulkan"));
}
