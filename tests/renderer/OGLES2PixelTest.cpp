// The OpenGL ES 2 renderer drawing real pixels on Mesa through a headless EGL context, compared with pictures
// worked out without any renderer (tests/data/gles/make_expected.py, whose scene descriptions mirror the ones
// here: change both together).
//
// Tolerance: a channel may be off by 2 of 255 (blending rounds), and 0.4 % of the pixels (65 of 16384) may
// differ more: the pixel centres on the triangle's long edge, which the rasteriser may give either side, and
// its partly covered pixels with multisampling. A shape one pixel off moves at least 128 pixels.
#include "support/EglDevice.h"
#include "support/ImageCompare.h"
#include "support/TestFiles.h"

#include "renderer/DrawTestSupport.h"

#include "application/loading/QxResourceAccessHolder.h"
#include "application/loading/QxResourceAccessRegistry.h"
#include "platform/drawing/GLESContext.h"
#include "platform/drawing/OffscreenFramebuffer.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "renderer/gles2/QxOGLES2Renderer.h"
#include "textures/QxTexture2D.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int scSize = 128;
constexpr int scThreshold = 2;
constexpr double scFraction = 0.004;

std::string dataFile(const std::string& name)
{
    return testDataPath("gles/" + name);
}

// Pixels from the bottom-left corner to clip coordinates.
float clipX(int x)
{
    return float(x) / (scSize / 2) - 1.0f;
}
float clipY(int y)
{
    return float(y) / (scSize / 2) - 1.0f;
}

using Rgba = std::array<uint8_t, 4>;

// The pixels [x0, x1) x [y0, y1) with texture coordinates 0 to 1 from the bottom-left corner: two
// counter-clockwise triangles over 16-bit indices in a buffer object.
QxRefPtr<QxGeometry> texturedRect(int x0, int y0, int x1, int y1)
{
    const float corners[4][5] = {{clipX(x0), clipY(y0), 0, 0, 0},
                                 {clipX(x1), clipY(y0), 0, 1, 0},
                                 {clipX(x1), clipY(y1), 0, 1, 1},
                                 {clipX(x0), clipY(y1), 0, 0, 1}};
    QxRefPtr<QxVertexFormat> format(QxVertexFormat::fromString("P3fT02f"));
    QxRefPtr<QxVertexBuffer> vertices(new QxVertexBuffer(format.get(), 4, QxGraphicsBuffer::eUsageStatic));
    std::memcpy(vertices->getData()->getData(), corners, sizeof corners);
    QxRefPtr<QxIndexBuffer> indices(new QxIndexBuffer(6, 2, QxGraphicsBuffer::eUsageStatic));
    const uint16_t order[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(indices->getData()->getData(), order, sizeof order);
    return QxRefPtr<QxGeometry>(new QxGeometry(QxGeometry::eTriangles, vertices.get(), indices.get()));
}

// Counter-clockwise corners (pixels) in one colour, drawn from memory as a fan.
QxRefPtr<QxGeometry> colouredFan(const std::vector<std::array<int, 2>>& corners, Rgba colour)
{
    struct Vertex
    {
        float position[3];
        uint8_t colour[4];
    };
    QxRefPtr<QxVertexFormat> format(QxVertexFormat::fromString("P3fC4b"));
    QxRefPtr<QxVertexBuffer> vertices(
        new QxVertexBuffer(format.get(), static_cast<int>(corners.size()), QxGraphicsBuffer::eUsageMemory));
    auto* out = reinterpret_cast<Vertex*>(vertices->getData()->getData());
    for (size_t i = 0; i < corners.size(); ++i) {
        out[i] = Vertex{{clipX(corners[i][0]), clipY(corners[i][1]), 0.0f}, {}};
        std::memcpy(out[i].colour, colour.data(), 4);
    }
    return QxRefPtr<QxGeometry>(new QxGeometry(QxGeometry::eTriangleFan, vertices.get(), nullptr));
}

// A texture whose texel (i, j), j from the bottom, is texel(i, j); rows are stored bottom first, without
// padding.
template <class Texel>
QxRefPtr<QxTexture2D> makeTexture(int format, int columns, int rows, int bytesPerTexel, Texel texel)
{
    QxRefPtr<QxTexture2D> made(new QxTexture2D(format, columns, rows, 1));
    uint8_t* out = made->getData()->getData();
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            const Rgba value = texel(i, j);
            std::memcpy(out + (j * columns + i) * bytesPerTexel, value.data(), static_cast<size_t>(bytesPerTexel));
        }
    return made;
}

// A headless context with a 128 x 128 surface (multisampled or not), the GL renderer and the test's
// techniques. Everything GL made is released while the context is current.
class PixelScene
{
public:
    explicit PixelScene(bool multisample)
    {
        platform::Error error;
        mContext = platform::GLESContext::create(&error);
        if (!mContext) {
            ADD_FAILURE() << "An EGL device exists but no context can be made: " << error.mReason;
            return;
        }
        EXPECT_TRUE(mContext->makeCurrent());
        if (!mFramebuffer.create(scSize, scSize, multisample, platform::OffscreenFramebuffer::eDepth24Stencil8,
                                 &error)) {
            ADD_FAILURE() << error.mReason;
            return;
        }
        mRenderer = std::make_unique<QxOGLES2Renderer>(nullptr);
        const float clear[4] = {0.0f, 64 / 255.0f, 128 / 255.0f, 1.0f};
        mRenderer->setClearColor(clear);
        mAccess.setRegistry(&mRegistry);
        EXPECT_TRUE(mLibrary.loadFile(dataFile("techniques.xml"), &mAccess, nullptr, nullptr));
    }

    ~PixelScene()
    {
        mVisuals.clear();
        if (mRenderer) {
            mRenderer->releaseRenderObjects(false);
            mRenderer.reset();
        }
        mFramebuffer.destroy();
    }

    bool ready() const { return mRenderer != nullptr; }

    // A visual drawing the geometry with a new instance of the named technique; the texture, when given, on
    // its sampler.
    void add(QxGeometry* geometry, const std::string& technique, QxTexture2D* texture = nullptr)
    {
        QxRefPtr<QxRenderingTechniqueInstance> instance(mLibrary.createInstance(technique));
        ASSERT_TRUE(instance && instance->getTechnique()->getName() == technique) << technique;
        QxRefPtr<QxRenderBatch> batch(new QxRenderBatch(geometry, instance.get()));
        if (texture)
            instance->getPassStateSet(0)->getShaderParameters()->editSampler(0)->setTexture(texture);
        mVisuals.push_back(DrawTestSupport::visual(technique, {batch}));
    }

    // One frame of every visual, in the order added, read back.
    platform::Image draw()
    {
        mFramebuffer.bind();
        mRenderer->startFrame(nullptr);
        mRenderer->setViewport(0, 0, scSize, scSize);
        mRenderer->clearBuffers(QxRenderer::eClearColor | QxRenderer::eClearDepth | QxRenderer::eClearStencil);
        for (const QxRefPtr<QxVisual>& visual : mVisuals)
            mRenderer->renderList(visual.get());
        mRenderer->endFrame();
        mFramebuffer.present();
        return mFramebuffer.capture();
    }

private:
    std::unique_ptr<platform::GLESContext> mContext;
    platform::OffscreenFramebuffer mFramebuffer;
    std::unique_ptr<QxOGLES2Renderer> mRenderer;
    QxResourceAccessRegistry mRegistry;
    QxResourceAccessHolder mAccess;
    QxRenderingTechniqueLibrary mLibrary;
    std::vector<QxRefPtr<QxVisual>> mVisuals;
};

platform::Image expected(const std::string& name)
{
    platform::Image image;
    platform::Error error;
    EXPECT_TRUE(platform::readPng(dataFile(name), image, &error)) << error.mReason;
    return image;
}

} // namespace

class OGLES2Pixels : public testing::TestWithParam<bool>
{
};

TEST_P(OGLES2Pixels, ATexturedAlphaTestedAndBlendedSceneMatchesItsPicture)
{
    REQUIRE_EGL_DEVICE();
    const bool multisample = GetParam();
    PixelScene scene(multisample);
    ASSERT_TRUE(scene.ready());

    // A: an opaque 4 x 4 texture over [16, 80) x [16, 80).
    QxRefPtr<QxTexture2D> checker = makeTexture(QxGraphicsTexture::eRGBA8888, 4, 4, 4, [](int i, int j) {
        return Rgba{uint8_t(40 + 60 * i), uint8_t(40 + 60 * j), uint8_t(255 - 35 * (i + j)), 255};
    });
    scene.add(texturedRect(16, 16, 80, 80).get(), "textured", checker.get());
    // B: an alpha-tested 2 x 2 texture over [48, 112) x [48, 112): yellow and magenta on one diagonal,
    // transparent texels on the other.
    QxRefPtr<QxTexture2D> holes = makeTexture(QxGraphicsTexture::eRGBA8888, 2, 2, 4, [](int i, int j) {
        if (i == j)
            return i == 0 ? Rgba{255, 255, 0, 255} : Rgba{255, 0, 255, 255};
        return Rgba{0, 0, 0, 0};
    });
    scene.add(texturedRect(48, 48, 112, 112).get(), "alphaTested", holes.get());
    // C: red at alpha 128 blended over [0, 64) x [64, 128).
    scene.add(colouredFan({{0, 64}, {64, 64}, {64, 128}, {0, 128}}, {255, 0, 0, 128}).get(), "blended");
    // D: an opaque green triangle (112, 0), (128, 0), (128, 16).
    scene.add(colouredFan({{112, 0}, {128, 0}, {128, 16}}, {0, 255, 0, 255}).get(), "flat");

    const platform::Image drawn = scene.draw();
    EXPECT_TRUE(matchesPicture(drawn, expected("scene.png"), scThreshold, scFraction,
                               multisample ? "scene-multisampled" : "scene"));

    // Multisampling shows on the long edge of the triangle: pixels partly green, partly background.
    int blended = 0;
    for (int y = scSize - 16; y < scSize; ++y) {
        for (int x = 112; x < scSize; ++x) {
            const uint8_t* p = drawn.pixel(x, y);
            const bool background = p[1] <= 64 + scThreshold && p[1] >= 64 - scThreshold;
            const bool green = p[1] >= 255 - scThreshold && p[2] <= scThreshold;
            blended += !background && !green;
        }
    }
    if (multisample)
        EXPECT_GT(blended, 8);
    else
        EXPECT_EQ(blended, 0);

    // A second frame draws the same picture from the realised objects.
    EXPECT_TRUE(matchesPicture(scene.draw(), drawn, 0, 0.0, multisample ? "second-multisampled" : "second"));
}

INSTANTIATE_TEST_SUITE_P(Multisampling, OGLES2Pixels, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

TEST(OGLES2PixelsTextures, ANonPowerOfTwoRgbTextureWithOddRowsIsDrawnTexelForTexel)
{
    REQUIRE_EGL_DEVICE();
    PixelScene scene(false);
    ASSERT_TRUE(scene.ready());
    // 5 x 3 texels of three bytes: rows of 15 bytes, not a multiple of 4.
    QxRefPtr<QxTexture2D> odd = makeTexture(QxGraphicsTexture::eRGB888, 5, 3, 3, [](int i, int j) {
        return Rgba{uint8_t(50 * i), uint8_t(120 * j), uint8_t(255 - 40 * i - 30 * j), 255};
    });
    // Over [24, 104) x [40, 88): 16-pixel texels.
    QxRefPtr<QxGeometry> quad = texturedRect(24, 40, 104, 88);
    scene.add(quad.get(), "textured", odd.get());
    EXPECT_TRUE(matchesPicture(scene.draw(), expected("npot-rgb.png"), scThreshold, scFraction, "npot-rgb"));
}
