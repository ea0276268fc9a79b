// The OpenGL ES 2 renderer's program variants (compiled without the alpha test, fog, colour matrix, lighting or
// eye-space matrices while the pass's states leave them nothing to do) against the full programs: the same state
// sets drawn both ways on Mesa through a headless EGL context must give the same pixels, within 1 of 255.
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
#include "renderstates/QxAlphaState.h"
#include "renderstates/QxFogState.h"
#include "renderstates/QxLightState.h"
#include "renderstates/QxLightingState.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"
#include "textures/QxTexture2D.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace ogles2variants {

constexpr int scSize = 64;

// A square over most of the picture, texture coordinates 0 to 1, its colours per corner, counter-clockwise.
QxRefPtr<QxGeometry> square()
{
    struct Vertex
    {
        float position[3];
        float texCoord[2];
        uint8_t colour[4];
    };
    const Vertex corners[4] = {{{-0.75f, -0.75f, 0.0f}, {0, 0}, {255, 40, 0, 255}},
                               {{0.75f, -0.75f, 0.0f}, {1, 0}, {0, 200, 60, 200}},
                               {{0.75f, 0.75f, 0.0f}, {1, 1}, {30, 90, 255, 120}},
                               {{-0.75f, 0.75f, 0.0f}, {0, 1}, {220, 220, 40, 40}}};
    QxRefPtr<QxVertexFormat> format(QxVertexFormat::fromString("P3fT02fC4b"));
    QxRefPtr<QxVertexBuffer> vertices(new QxVertexBuffer(format.get(), 4, QxGraphicsBuffer::eUsageMemory));
    std::memcpy(vertices->getData()->getData(), corners, sizeof corners);
    return QxRefPtr<QxGeometry>(new QxGeometry(QxGeometry::eTriangleFan, vertices.get(), nullptr));
}

// 4 x 4 texels, their alpha rising across the texture from transparent to opaque.
QxRefPtr<QxTexture2D> rampTexture()
{
    QxRefPtr<QxTexture2D> made(new QxTexture2D(QxGraphicsTexture::eRGBA8888, 4, 4, 1));
    uint8_t* out = made->getData()->getData();
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            const uint8_t texel[4] = {uint8_t(60 * i), uint8_t(255 - 50 * j), uint8_t(90 + 40 * i),
                                      uint8_t(85 * i)};
            std::memcpy(out + (j * 4 + i) * 4, texel, 4);
        }
    return made;
}

struct Settings
{
    // An alpha state when the reference is not negative.
    bool alphaTest = false;
    float alphaReference = -1.0f;
    // A fog state when not negative (0: enabled, but with no density).
    float fogDensity = -1.0f;
    // The colour matrix written into the pass's parameters, when given.
    const float* colorMatrix = nullptr;
    // A lighting state with one light when set; a state without lights when false.
    const bool* light = nullptr;
    // Projection, view and world matrices (16 floats each) written into the parameters, when given.
    const float (*matrices)[16] = nullptr;
};

const float scIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Column-major: red and green swapped, blue halved, alpha kept.
const float scTint[16] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1};
const bool scOn = true;
const bool scOff = false;
// Column-major: a perspective projection (60 degrees, 0.5 to 10), a view 2 back from the square and a world
// turning it by 30 degrees about z, shrinking it to 0.8 and moving it right.
const float scMatrices[3][16] = {
    {1.7320508f, 0, 0, 0, 0, 1.7320508f, 0, 0, 0, 0, -1.1052632f, -1, 0, 0, -1.0526316f, 0},
    {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -2, 1},
    {0.6928203f, 0.4f, 0, 0, -0.4f, 0.6928203f, 0, 0, 0, 0, 0.8f, 0, 0.1f, 0, 0, 1}};

void apply(QxStateSet& set, const Settings& settings)
{
    if (settings.alphaReference >= 0.0f) {
        QxRefPtr<QxAlphaState> alpha(new QxAlphaState);
        alpha->setEnabled(settings.alphaTest);
        alpha->setCompareFunc(QxAlphaState::eGREATER);
        alpha->setReference(settings.alphaReference);
        set.setAlphaState(alpha.get());
    }
    if (settings.fogDensity >= 0.0f) {
        QxRefPtr<QxFogState> fog(new QxFogState);
        fog->setEnabled(true);
        // Eye depth 0 (identity matrices) is halfway.
        fog->setStart(-1.0f);
        fog->setEnd(1.0f);
        fog->setDensity(settings.fogDensity);
        fog->setColor(QxVec4f(0.9f, 0.1f, 0.6f, 1.0f));
        set.setFogState(fog.get());
    }
    if (settings.light) {
        QxRefPtr<QxLightingState> lighting(new QxLightingState);
        if (*settings.light) {
            // From the upper right, in front of the square.
            QxRefPtr<QxLightState> light(new QxLightState);
            light->setPosition(QxVec4f(0.5f, 0.5f, 1.0f, 0.0f));
            light->setAmbient(QxVec4f(0.3f, 0.2f, 0.1f, 1.0f));
            light->setDiffuse(QxVec4f(0.9f, 0.8f, 0.7f, 1.0f));
            lighting->setLight(0, light.get());
        }
        set.setLightingState(lighting.get());
    }
    if (settings.matrices) {
        QxShaderParameters* parameters = set.getShaderParameters();
        const char* const names[3] = {"uPMatrix", "uVMatrix", "uWMatrix"};
        for (int i = 0; i < 3; ++i) {
            const int index = parameters->getValueIndex(names[i]);
            ASSERT_GE(index, 0);
            QxRefPtr<QxShaderValue> matrix(new QxShaderValue(QxShaderValue::eCT_Float4x4));
            matrix->setFloats(settings.matrices[i], 16);
            parameters->setValue(index, matrix.get());
        }
    }
    if (settings.colorMatrix) {
        QxShaderParameters* parameters = set.getShaderParameters();
        const int index = parameters->getValueIndex("uCMatrix");
        ASSERT_GE(index, 0);
        QxRefPtr<QxShaderValue> matrix(new QxShaderValue(QxShaderValue::eCT_Float4x4));
        matrix->setFloats(settings.colorMatrix, 16);
        parameters->setValue(index, matrix.get());
    }
}

// A headless context with a small surface, the GL renderer and the pixel tests' techniques.
class VariantScene
{
public:
    VariantScene()
    {
        platform::Error error;
        mContext = platform::GLESContext::create(&error);
        if (!mContext) {
            ADD_FAILURE() << "An EGL device exists but no context can be made: " << error.mReason;
            return;
        }
        EXPECT_TRUE(mContext->makeCurrent());
        if (!mFramebuffer.create(scSize, scSize, false, platform::OffscreenFramebuffer::eDepth24Stencil8,
                                 &error)) {
            ADD_FAILURE() << error.mReason;
            return;
        }
        mRenderer = std::make_unique<QxOGLES2Renderer>(nullptr);
        const float clear[4] = {0.1f, 0.25f, 0.5f, 1.0f};
        mRenderer->setClearColor(clear);
        mAccess.setRegistry(&mRegistry);
        EXPECT_TRUE(mLibrary.loadFile(testDataPath("gles/techniques.xml"), &mAccess, nullptr, nullptr));
    }

    ~VariantScene()
    {
        mVisual = QxRefPtr<QxVisual>();
        if (mRenderer) {
            mRenderer->releaseRenderObjects(false);
            mRenderer.reset();
        }
        mFramebuffer.destroy();
    }

    bool ready() const { return mRenderer != nullptr; }
    QxOGLES2Renderer& renderer() { return *mRenderer; }

    // The square drawn with a new instance of the technique (the ramp on its sampler, when it has one); its
    // pass's state set.
    QxStateSet* set(const std::string& technique)
    {
        QxRefPtr<QxRenderingTechniqueInstance> instance(mLibrary.createInstance(technique));
        EXPECT_TRUE(instance && instance->getTechnique()->getName() == technique) << technique;
        if (!instance)
            return nullptr;
        QxStateSet* pass = instance->getPassStateSet(0);
        if (pass->getShaderParameters()->getSamplerCount() > 0)
            pass->getShaderParameters()->editSampler(0)->setTexture(mRamp.get());
        QxRefPtr<QxRenderBatch> batch(new QxRenderBatch(mSquare.get(), instance.get()));
        mVisual = DrawTestSupport::visual(technique, {batch});
        return pass;
    }

    platform::Image draw()
    {
        mFramebuffer.bind();
        mRenderer->startFrame(nullptr);
        mRenderer->setViewport(0, 0, scSize, scSize);
        mRenderer->clearBuffers(QxRenderer::eClearColor | QxRenderer::eClearDepth);
        mRenderer->renderList(mVisual.get());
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
    QxRefPtr<QxGeometry> mSquare = square();
    QxRefPtr<QxTexture2D> mRamp = rampTexture();
    QxRefPtr<QxVisual> mVisual;
};

bool differs(const platform::Image& a, const platform::Image& b)
{
    for (int y = 0; y < scSize; ++y)
        for (int x = 0; x < scSize; ++x)
            if (std::memcmp(a.pixel(x, y), b.pixel(x, y), 4) != 0)
                return true;
    return false;
}

long long programsMade()
{
    return QxOGLES2Renderer::getObjectCounts(QxOGLES2Renderer::eGLProgram).mCreated;
}

struct Case
{
    const char* mName;
    const char* mTechnique;
    Settings mSettings;
    // Whether a variant program is made besides the full one.
    bool mVariant;
};

TEST(OGLES2ProgramVariants, EachVariantDrawsWhatTheFullProgramDraws)
{
    REQUIRE_EGL_DEVICE();
    const Case cases[] = {
        {"plain", "flat", {}, true},
        {"textured", "textured", {}, true},
        {"alpha test off", "alphaTested", {false, 0.5f}, true},
        {"alpha test cutting", "alphaTested", {true, 0.5f}, true},
        {"alpha test passing all", "flat", {true, 0.1f}, true},
        {"fog without density", "textured", {false, -1.0f, 0.0f}, true},
        {"fog", "textured", {false, -1.0f, 0.7f}, true},
        {"blended fog", "blended", {false, -1.0f, 0.4f}, true},
        {"identity colour matrix", "flat", {false, -1.0f, -1.0f, scIdentity}, true},
        {"tinting colour matrix", "flat", {false, -1.0f, -1.0f, scTint}, true},
        {"everything on", "alphaTested", {true, 0.3f, 0.5f, scTint}, false},
        {"fog and cutting alpha test", "alphaTested", {true, 0.6f, 0.9f, scIdentity}, true},
        {"one product of the three matrices",
         "textured",
         {false, -1.0f, -1.0f, nullptr, nullptr, scMatrices},
         true},
        {"lit without lights", "flatLit", {false, -1.0f, -1.0f, nullptr, &scOff, scMatrices}, true},
        {"lit by one light", "flatLit", {false, -1.0f, -1.0f, nullptr, &scOn, scMatrices}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        VariantScene scene;
        ASSERT_TRUE(scene.ready());
        QxStateSet* set = scene.set(c.mTechnique);
        ASSERT_NE(set, nullptr);
        apply(*set, c.mSettings);

        const long long before = programsMade();
        const platform::Image variant = scene.draw();
        EXPECT_EQ(programsMade() - before, c.mVariant ? 2 : 1);
        scene.renderer().setProgramVariants(false);
        const platform::Image full = scene.draw();
        EXPECT_TRUE(matchesPicture(variant, full, 1, 0.0, std::string("variant-") + c.mName));
    }
}

// The variant follows the pass's states frame by frame: an alpha test, fog and a tint switched on after the
// first frames are drawn, and the tint going back to the identity keeps what it draws.
TEST(OGLES2ProgramVariants, TheVariantChangesWithThePassStates)
{
    REQUIRE_EGL_DEVICE();
    VariantScene scene;
    ASSERT_TRUE(scene.ready());
    QxStateSet* set = scene.set("alphaTested");
    ASSERT_NE(set, nullptr);
    const Settings steps[] = {
        {false, 0.5f},
        {true, 0.5f},
        {true, 0.5f, 0.8f},
        {true, 0.5f, 0.8f, scTint},
        {true, 0.5f, 0.8f, scIdentity},
        {false, 0.5f, 0.0f, scIdentity},
    };
    platform::Image previous;
    for (size_t step = 0; step < std::size(steps); ++step) {
        SCOPED_TRACE(step);
        apply(*set, steps[step]);
        scene.renderer().setProgramVariants(true);
        const platform::Image variant = scene.draw();
        scene.renderer().setProgramVariants(false);
        const platform::Image full = scene.draw();
        EXPECT_TRUE(matchesPicture(variant, full, 1, 0.0, "variant-step-" + std::to_string(step)));
        // Every step changes the picture: the states did reach the program.
        if (step > 0) {
            EXPECT_TRUE(differs(variant, previous));
        }
        previous = variant;
    }
}

} // namespace ogles2variants
