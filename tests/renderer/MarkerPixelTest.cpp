// The drawables of markers and lines drawn by each back end with the engine's own techniques (OpenGL ES 2 on
// Mesa through a headless EGL context, Vulkan on lavapipe offscreen with the validation layer:
// support/BackEndSurface.h), compared with a picture worked out without any renderer
// (tests/data/gles/make_expected.py, function markers(), whose scene mirrors the one here: change both
// together). The camera is orthographic, looking down -z, with one scene unit per pixel.
//
// Tolerance as in OGLES2PixelTest.cpp, for both back ends: a channel may be off by 2 of 255 (blending and colour
// interpolation round), and 0.4 % of the pixels may differ more. A shape one pixel off moves at least 16 pixels of
// a quad's edge or the ribbon's, and a quad that wrote depth would hide the ribbon across 64 x 16 pixels.
#include "support/BackEndSurface.h"
#include "support/ImageCompare.h"
#include "support/TestFiles.h"

#include "renderer/DrawTestSupport.h"

#include "application/loading/QxResourceAccessHolder.h"
#include "application/loading/QxResourceAccessRegistry.h"
#include "buffers/QxDataBuffer.h"
#include "camera/QxCamera2.h"
#include "foundation/QxMatrix.h"
#include "lines/QxLinePath.h"
#include "lines/QxLineSample.h"
#include "objects/QxMarkerPrograms.h"
#include "objects/QxVisual.h"
#include "renderbins/QxRenderBinRegistry.h"
#include "renderbins/QxRenderContext.h"
#include "renderbins/QxUnsortedRenderBin.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxTransformUpdateVisitor.h"
#include "shadervalues/QxShaderConstantTable.h"
#include "shadervalues/QxShaderParameters.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureSampler.h"
#include "transforms/QxTransform.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr int scSize = 128;
constexpr int scThreshold = 2;
constexpr double scFraction = 0.004;

// A 128 x 128 surface, the back end's renderer, the engine's techniques of the back end with their
// constants, and a camera whose view is the surface in pixels. The renderer's objects are released before the
// surface goes (OpenGL ES 2: while its context is current).
class MarkerScene
{
public:
    explicit MarkerScene(BackEnd backEnd) : mCamera(false)
    {
        if (!mSurface.create(backEnd, scSize, scSize)) {
            ADD_FAILURE() << "no surface to draw on";
            return;
        }
        mRenderer = mSurface.makeRenderer();
        if (const ::testing::AssertionResult drawing = mSurface.drawsWith(mRenderer.get()); !drawing) {
            ADD_FAILURE() << drawing.message();
            mRenderer.reset();
            return;
        }
        const float clear[4] = {0.0f, 64 / 255.0f, 128 / 255.0f, 1.0f};
        mRenderer->setClearColor(clear);
        mAccess.setRegistry(&mRegistry);
        mConstants.registerEngineConstants();
        EXPECT_TRUE(mLibrary.loadFile(mSurface.techniqueFile(), &mAccess, nullptr, &mConstants));
        // x and y from 0 to 128 across the surface, the view along -z from the origin (the identity).
        mCamera.setFrustum(-10.0f, 10.0f, 0.0f, float(scSize), 0.0f, float(scSize));
    }

    ~MarkerScene()
    {
        if (mRenderer) {
            mRenderer->releaseRenderObjects(false);
            mRenderer.reset();
        }
    }

    bool ready() const { return mRenderer != nullptr; }
    QxRenderingTechniqueLibrary* techniques() { return &mLibrary; }
    const BackEndSurface& surface() const { return mSurface; }

    // One frame of the visuals, in the order given (the bins' order), read back.
    platform::Image draw(const std::vector<QxVisual*>& visuals)
    {
        for (QxVisual* visual : visuals)
            QxTransformUpdateVisitor::updateWorldTransform(*visual);
        mSurface.bind();
        mConstants.refresh(&mCamera);
        mRenderer->startFrame(&mCamera);
        mRenderer->setViewport(0, 0, scSize, scSize);
        mRenderer->clearBuffers(QxRenderer::eClearColor | QxRenderer::eClearDepth | QxRenderer::eClearStencil);
        for (QxVisual* visual : visuals)
            mRenderer->renderList(visual);
        mRenderer->endFrame();
        return mSurface.finish(*mRenderer);
    }

private:
    BackEndSurface mSurface;
    std::unique_ptr<QxRenderer> mRenderer;
    QxResourceAccessRegistry mRegistry;
    QxResourceAccessHolder mAccess;
    QxShaderConstantTable mConstants;
    QxRenderingTechniqueLibrary mLibrary;
    QxCamera2 mCamera;
};

// Texels taken whole, so that the picture can be worked out exactly: the caller's instance carries the
// sampling of its markers.
void sampleNearest(QxRenderingTechniqueInstance* instance)
{
    QxShaderParameters* parameters = instance->getPassStateSet(0)->getShaderParameters();
    parameters->editSampler(parameters->getSamplerIndex("sDiffuse"))->setFilter(QxTextureSampler::eSF_Nearest);
}

// A ribbon of constant width along a line path, sampled every `step` units as lines sample theirs: at each
// distance the two edge points on either side across the frame (its orientation's x axis), with the frame's
// colour.
QxVisual* ribbonAlong(QxMarkerPrograms& programs, QxRenderingTechniqueLibrary* techniques,
                      QxRenderBinRegistry* bins, const QxLinePath& path, float step)
{
    std::vector<std::array<float, 3>> positions;
    std::vector<std::array<float, 4>> colours;
    for (float distance = 0.0f; distance <= path.getLength(); distance += step) {
        const QxLinePathFrame frame = path.getFrameAt(distance);
        const QxMatrix3f axes(frame.mOrientation);
        const QxVec3f across(axes(0, 0), axes(1, 0), axes(2, 0));
        const float half = frame.mAttributes[0] / 2.0f;
        for (float side : {-half, half}) {
            const QxVec3f p = frame.mPosition + across * side;
            positions.push_back({p[0], p[1], p[2]});
            colours.push_back(
                {frame.mAttributes[1], frame.mAttributes[2], frame.mAttributes[3], frame.mAttributes[4]});
        }
    }
    return programs.createColoredRibbon(techniques, false, bins, static_cast<int>(positions.size()),
                                        reinterpret_cast<const float(*)[3]>(positions.data()),
                                        reinterpret_cast<const float(*)[4]>(colours.data()));
}

} // namespace

class MarkerPixels : public testing::TestWithParam<BackEnd>
{
};

TEST_P(MarkerPixels, MarkerQuadsAndARibbonAlongALinePathMatchTheirPicture)
{
    REQUIRE_BACK_END(GetParam());
    MarkerScene scene(GetParam());
    ASSERT_TRUE(scene.ready());
    QxRefPtr<QxTexture2D> texture = DrawTestSupport::checkerTexture();
    QxMarkerPrograms programs;
    QxRenderBinRegistry bins;
    bins.addBin("scene", new QxUnsortedRenderBin());
    bins.addBin("transparent", new QxUnsortedRenderBin());

    // A: the whole texture on a 64-unit quad centred on (48, 48).
    QxRefPtr<QxRenderingTechniqueInstance> iconA(scene.techniques()->createInstance("sceneTexturedWithTransform"));
    const float sizeA[2] = {64, 64};
    QxRefPtr<QxVisual> quadA(programs.createTexturedBatch(sizeA, texture.get(), iconA.get()));
    quadA->editLocalTransform().setTranslation(QxVec3f(48, 48, 0));
    sampleNearest(iconA.get());

    // B: the texture's upper right quarter on a 32-unit quad centred on (104, 32), tinted.
    QxRefPtr<QxRenderingTechniqueInstance> iconB(scene.techniques()->createInstance("sceneTexturedWithTransform"));
    const float sizeB[2] = {32, 32};
    const float quarter[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    const float tint[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    QxRefPtr<QxVisual> quadB(programs.createTexturedQuad(sizeB, texture.get(), quarter, tint, iconB.get()));
    quadB->editLocalTransform().setTranslation(QxVec3f(104, 32, 0));
    sampleNearest(iconB.get());

    // C: a ribbon 16 wide along y = 64 from x = 8 to 120, yellow to translucent blue, across quad A: it is
    // translucent, and the quad below it wrote no depth.
    std::vector<QxLineSample> samples(2);
    samples[0].mPosition = QxVec3f(8, 64, 0);
    samples[0].mWidth = 16;
    samples[0].mColor = QxVec4f(1.0f, 0.8f, 0.0f, 1.0f);
    samples[1].mPosition = QxVec3f(120, 64, 0);
    samples[1].mWidth = 16;
    samples[1].mColor = QxVec4f(0.0f, 0.2f, 1.0f, 0.4f);
    QxRefPtr<QxLinePath> path(QxLinePath::create(samples, std::numeric_limits<float>::infinity()));
    QxRefPtr<QxVisual> ribbon(ribbonAlong(programs, scene.techniques(), &bins, *path, 16.0f));
    ASSERT_TRUE(ribbon);
    ASSERT_EQ(ribbon->getRenderContext()->getRenderBin(), bins.getBin("transparent"));

    // The scene bin's quads, then the transparent bin's ribbon.
    const platform::Image drawn = scene.draw({quadA.get(), quadB.get(), ribbon.get()});
    platform::Image expected;
    platform::Error error;
    ASSERT_TRUE(platform::readPng(testDataPath("gles/markers.png"), expected, &error)) << error.mReason;
    EXPECT_TRUE(matchesPicture(drawn, expected, scThreshold, scFraction, scene.surface().pictureName("markers"),
                               scene.surface().comparesAlpha()));
}

INSTANTIATE_TEST_SUITE_P(BackEnds, MarkerPixels, bothBackEnds(), backEndName);
