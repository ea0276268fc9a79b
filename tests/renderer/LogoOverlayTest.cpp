// The logo overlay drawn by the OpenGL ES 2 renderer on Mesa: its place and width follow the viewport in
// fractions of it, and it keeps its shape whatever the viewport's. The image is replaced by a black pixel: a
// texture whose file has not loaded is not drawn.
#include "support/EglDevice.h"

#include "application/loading/QxResourceAccessHolder.h"
#include "application/loading/QxResourceAccessRegistry.h"
#include "camera/QxCamera2.h"
#include "objects/QxVisual.h"
#include "overlays/QxLogoOverlay.h"
#include "platform/drawing/GLESContext.h"
#include "platform/drawing/OffscreenFramebuffer.h"
#include "renderbins/QxRenderBinRegistry.h"
#include "renderbins/QxRenderContext.h"
#include "renderbins/QxUnsortedRenderBin.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "renderer/gles2/QxOGLES2Renderer.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxIntContext.h"
#include "scene/QxSpatialTagMap.h"
#include "scene/QxTransformUpdateVisitor.h"
#include "shadervalues/QxShaderConstantTable.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureSampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

struct Box
{
    int mLeft = 1 << 30, mTop = 1 << 30, mRight = -1, mBottom = -1;
};

// The pixels that differ from the white clear colour, as a box from the top-left corner (right and bottom
// exclusive), after one frame of the logo in a viewport of that size.
Box drawnBox(QxLogoOverlay& logo, QxShaderConstantTable& constants, int width, int height)
{
    platform::Error error;
    std::unique_ptr<platform::GLESContext> context = platform::GLESContext::create(&error);
    EXPECT_TRUE(context && context->makeCurrent()) << error.mReason;
    platform::OffscreenFramebuffer framebuffer;
    EXPECT_TRUE(framebuffer.create(width, height, false, platform::OffscreenFramebuffer::eDepth24Stencil8, &error))
        << error.mReason;
    Box box;
    {
        QxOGLES2Renderer renderer(nullptr);
        const float white[4] = {1, 1, 1, 1};
        renderer.setClearColor(white);
        QxCamera2 camera(false);
        QxTransformUpdateVisitor::updateWorldTransform(*logo.getNode());
        framebuffer.bind();
        constants.refresh(&camera);
        renderer.startFrame(&camera);
        renderer.setViewport(0, 0, width, height);
        renderer.clearBuffers(QxRenderer::eClearColor | QxRenderer::eClearDepth);
        renderer.renderList(logo.getNode().get());
        renderer.endFrame();
        framebuffer.present();
        const platform::Image picture = framebuffer.capture();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (picture.pixel(x, y)[0] < 200) {
                    box.mLeft = std::min(box.mLeft, x);
                    box.mTop = std::min(box.mTop, y);
                    box.mRight = std::max(box.mRight, x + 1);
                    box.mBottom = std::max(box.mBottom, y + 1);
                }
        renderer.releaseRenderObjects(false);
    }
    framebuffer.destroy();
    return box;
}

} // namespace

TEST(LogoOverlay, KeepsItsPlaceShareOfTheWidthAndShapeAcrossViewportSizes)
{
    REQUIRE_EGL_DEVICE();
    QxResourceAccessRegistry registry;
    QxResourceAccessHolder access;
    access.setRegistry(&registry);
    QxShaderConstantTable constants;
    constants.registerEngineConstants();
    QxRenderingTechniqueLibrary techniques;
    ASSERT_TRUE(techniques.loadFile("internal://techniques.ogles2.xml", &access, nullptr, &constants));
    QxRenderBinRegistry bins;
    bins.addBin("overlay", new QxUnsortedRenderBin());
    QxSpatialTagMap tags;

    const float position[2] = {0.25f, 0.75f};
    QxLogoOverlay logo("no-such-logo.png", position, &techniques, &bins, &tags, 1.0f, 0.5f, 1.0f);
    const QxRefPtr<QxVisual> node = logo.getNode();
    EXPECT_EQ(node->getName(), "Logo");
    EXPECT_EQ(node->getRenderContext()->getRenderBin(), bins.getBin("overlay"));
    EXPECT_EQ(node->getContext(tags.findTag("cull"))->asIntContext()->getValue(), 4);
    QxShaderParameters* parameters = logo.getBatch()->getTechnique()->getPassStateSet(0)->getShaderParameters();
    const float* colour = parameters->getValue(parameters->getValueIndex("uUniformColor"))->getFloats();
    EXPECT_EQ(std::vector<float>(colour, colour + 4), std::vector<float>({1, 1, 1, 1}));
    QxTextureSampler* sampler = parameters->editSampler(parameters->getSamplerIndex("sDiffuse"));
    ASSERT_TRUE(sampler && sampler->getTexture());
    EXPECT_EQ(sampler->getTexture()->getFileName(), "no-such-logo.png");
    sampler->setTexture(QxTexture2D::createColorTexture(0, 0, 0, 1).get());

    struct Size
    {
        int mWidth, mHeight;
        Box mExpected;
    };
    // 0.35 of the width wide and half that high (the ratio), centred at a quarter of the width and three
    // quarters of the height from the bottom. 200 x 100: 70 x 35 around (50, 25); 400 x 300: 140 x 70
    // around (100, 75); portrait 390 x 844: 136.5 x 68.25 around (97.5, 211); 1600 x 1200: 560 x 280
    // around (400, 300).
    const Size sizes[] = {Size{200, 100, {15, 8, 85, 43}}, Size{400, 300, {30, 40, 170, 110}},
                          Size{390, 844, {29, 177, 166, 245}}, Size{1600, 1200, {120, 160, 680, 440}}};
    for (const Size& size : sizes) {
        logo.setViewport(unsigned(size.mWidth), unsigned(size.mHeight));
        const Box box = drawnBox(logo, constants, size.mWidth, size.mHeight);
        EXPECT_NEAR(box.mLeft, size.mExpected.mLeft, 1) << size.mWidth;
        EXPECT_NEAR(box.mTop, size.mExpected.mTop, 1) << size.mWidth;
        EXPECT_NEAR(box.mRight, size.mExpected.mRight, 1) << size.mWidth;
        EXPECT_NEAR(box.mBottom, size.mExpected.mBottom, 1) << size.mWidth;
        // The picture's shape, whatever the viewport's.
        EXPECT_NEAR(double(box.mRight - box.mLeft) / (box.mBottom - box.mTop), 2.0, 0.05) << size.mWidth;
    }

    // Where the logo would leave the viewport it is made smaller about its centre, its shape kept: centred
    // at (200, 9) from the top-left of a 400 x 300 viewport, 140 x 70 would reach 26 pixels above the top;
    // 9 pixels of room above the centre leave 36 x 18.
    const float nearTop[2] = {0.5f, 0.97f};
    QxLogoOverlay high("no-such-logo.png", nearTop, &techniques, &bins, &tags, 1.0f, 0.5f, 1.0f);
    QxShaderParameters* highParameters =
        high.getBatch()->getTechnique()->getPassStateSet(0)->getShaderParameters();
    highParameters->editSampler(highParameters->getSamplerIndex("sDiffuse"))
        ->setTexture(QxTexture2D::createColorTexture(0, 0, 0, 1).get());
    high.setViewport(400, 300);
    const Box box = drawnBox(high, constants, 400, 300);
    EXPECT_NEAR(box.mTop, 0, 1);
    EXPECT_NEAR(box.mBottom, 18, 1);
    EXPECT_NEAR(box.mLeft, 182, 1);
    EXPECT_NEAR(box.mRight, 218, 1);
}
