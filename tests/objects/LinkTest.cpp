#include "support/TestEngine.h"

#include "archive/QxInstanceFactory.h"
#include "camera/QxCamera2.h"
#include "clock/QxClock.h"
#include "foundation/QxPositionToolbox.h"
#include "lines/QxLinkPrivate.h"
#include "lines/QxLinkUpdater.h"
#include "objects/QxLink.h"
#include "objects/QxLinkDescriptor.h"
#include "objects/QxVisual.h"
#include "renderbins/QxRenderBinRegistry.h"
#include "renderbins/QxRenderContext.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechnique.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxVertexCursor.h"
#include "renderer/QxVertexFormat.h"
#include "renderstates/QxBlendState.h"
#include "renderstates/QxCullState.h"
#include "renderstates/QxDepthState.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxIntContext.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"
#include "scene/QxUpdateVisitor.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureBinding.h"
#include "textures/QxTextureSampler.h"
#include "textures/QxTextureSlots.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using Qx3DModule::QxLink;
using Qx3DModule::QxLinkDescriptor;
using Qx3DModule::QxLinkPrivate;
using QxEngine::QxColor;
using QxEngine::QxPosition;

namespace {

using Descriptor = QxEngine::QxRefPtr<QxLinkDescriptor>;

struct Vertex
{
    QxVec3f position;
    std::array<int, 4> colour;
};

QxEngine::QxRefPtr<QxEngine::QxITexture> textureOf(int width, int height)
{
    QxRefPtr<QxTexture2D> texture(new QxTexture2D(QxGraphicsTexture::eRGBA8888, width, height, 1));
    return QxEngine::QxRefPtr<QxEngine::QxITexture>(new QxEngine::QxTextureBinding(texture.get()));
}

std::vector<Vertex> verticesOf(const QxLink& link)
{
    QxVertexCursor cursor(link.getLinkPrivate()->getBatch()->getGeometry()->getVertexBuffer());
    std::vector<Vertex> vertices(static_cast<size_t>(cursor.mBuffer->getNbVertices()));
    for (size_t i = 0; i < vertices.size(); ++i) {
        std::memcpy(vertices[i].position.data(), cursor.mPosition + i * cursor.mStride, sizeof(float) * 3);
        for (int c = 0; c < 4; ++c)
            vertices[i].colour[c] = cursor.mColorPtr[i * cursor.mStride + c];
    }
    return vertices;
}

QxStateSet& passOf(const QxLink& link)
{
    return *link.getLinkPrivate()->getBatch()->getTechnique()->getPassStateSet(0);
}

// The pass's "uDiffuseMatrix", or null when its technique declares none.
const QxShaderValue* textureMatrixOf(const QxLink& link)
{
    QxShaderParameters* parameters = passOf(link).getShaderParameters();
    return parameters->getValue(parameters->getValueIndex("uDiffuseMatrix"));
}

void expectNear(const QxVec3f& actual, const QxVec3f& expected, const std::string& what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << what << " component " << i;
}

class LinkTest : public ::testing::Test
{
protected:
    LinkTest() : engine(datasetsXml({{"venue", {"ground"}}}))
    {
        EXPECT_EQ(viewer().loadDataset(0), 0);
        camera().setOrientation(QxVec3f(0, 0, -1), QxVec3f(0, 1, 0), QxVec3f(1, 0, 0));
    }

    QxEngine::QxViewer& viewer() { return engine.viewer(); }
    QxCamera2& camera() { return *viewer().getCamera(); }
    QxEngine::QxConstRefPtr<QxEngine::QxSRS> scene()
    {
        return engine.engine().getPositionToolbox()->getSceneSRS();
    }

    // A link between two points of the scene system.
    Descriptor between(const QxVec3f& start, const QxVec3f& end, float width = 1.0f)
    {
        Descriptor descriptor = QxLinkDescriptor::create();
        descriptor->mStartPosition = QxPosition(start.x(), start.y(), start.z(), scene());
        descriptor->mEndPosition = QxPosition(end.x(), end.y(), end.z(), scene());
        descriptor->mWidth = width;
        return descriptor;
    }

    QxEngine::QxRefPtr<QxLink> build(const Descriptor& descriptor)
    {
        return factory.instantiate(QxEngine::QxConstRefPtr<QxLinkDescriptor>(descriptor));
    }

    void turnRight(const QxVec3f& right)
    {
        camera().setOrientation(camera().getDirection(), camera().getUp(), right);
    }

    TestEngine engine;
    QxEngine::QxInstanceFactory factory{&engine.application(), &engine.engine()};
};

} // namespace

TEST(LinkDescriptor, DefaultsAndConstructorsFillEveryField)
{
    Descriptor defaults = QxLinkDescriptor::create();
    EXPECT_EQ(defaults->getNbReferences(), 1);
    for (const QxColor& end : {defaults->mStartColor, defaults->mEndColor}) {
        EXPECT_EQ(end.mRed, 1.0f);
        EXPECT_EQ(end.mGreen, 1.0f);
        EXPECT_EQ(end.mBlue, 1.0f);
        EXPECT_EQ(end.mAlpha, 1.0f);
    }
    EXPECT_FALSE(defaults->mStartPosition.mSRS);
    EXPECT_EQ(defaults->mEndPosition.mXOrLongitude, 0.0);
    EXPECT_FALSE(defaults->mTexture);
    EXPECT_EQ(defaults->mWidth, 1.0f);
    EXPECT_EQ(defaults->mTextureRatio, 1.0f);
    EXPECT_EQ(defaults->mAnimationSpeed, 0.0f);

    const QxEngine::QxRefPtr<QxEngine::QxITexture> texture = textureOf(2, 2);
    const QxColor red{1, 0, 0, 1}, blue{0, 0, 1, 0.5f};
    Descriptor full(
        new QxLinkDescriptor(QxPosition(1, 2, 3), red, QxPosition(4, 5, 6), blue, texture, 2.5f, 3.0f, 0.5f));
    EXPECT_EQ(full->mStartColor.mGreen, 0.0f);
    EXPECT_EQ(full->mEndColor.mBlue, 1.0f);
    EXPECT_EQ(full->mEndColor.mAlpha, 0.5f);
    EXPECT_EQ(full->mStartPosition.mZOrAltitude, 3.0);
    EXPECT_EQ(full->mEndPosition.mXOrLongitude, 4.0);
    EXPECT_EQ(full->mTexture.get(), texture.get());
    EXPECT_EQ(full->mWidth, 2.5f);
    EXPECT_EQ(full->mTextureRatio, 3.0f);
    EXPECT_EQ(full->mAnimationSpeed, 0.5f);

    // A copy shares the texture and starts unreferenced.
    Descriptor copy(new QxLinkDescriptor(*full));
    EXPECT_EQ(copy->getNbReferences(), 1);
    EXPECT_EQ(copy->mTexture.get(), texture.get());
    EXPECT_EQ(copy->mEndColor.mAlpha, 0.5f);
    EXPECT_EQ(copy->mStartPosition.mYOrLatitude, 2.0);
}

// The band under the scene root: four vertices from start to end, each end's pair across the camera's
// right vector, coloured per end, lit and blended from "transparent" with both faces drawn.
TEST_F(LinkTest, TheBandLiesAcrossTheCamerasRightVectorWithAColourPerEnd)
{
    Descriptor descriptor = between(QxVec3f(10, 20, 0), QxVec3f(30, 20, 8), 4.0f);
    descriptor->mStartColor = QxColor{1.0f, 0.5f, 0.0f, 1.0f};
    descriptor->mEndColor = QxColor{0.2f, 0.4f, 1.0f, 0.5f};
    QxEngine::QxRefPtr<QxLink> link = build(descriptor);
    ASSERT_TRUE(link);
    QxLinkPrivate& band = *link->getLinkPrivate();
    QxVisual* visual = band.getVisual();
    ASSERT_TRUE(visual);
    EXPECT_EQ(visual->getParent(), viewer().getSceneRoot());
    ASSERT_TRUE(visual->getRenderContext());
    EXPECT_EQ(visual->getRenderContext()->getRenderBin(), viewer().getRenderBinRegistry()->getBin("transparent"));
    EXPECT_EQ(band.getBatch()->getTechnique()->getTechnique()->getName(), "sceneColoredWithTransformWithLight");
    EXPECT_EQ(band.getBatch()->getGeometry()->getPrimitiveType(), QxGeometry::eTriangleStrip);
    EXPECT_EQ(band.getBatch()->getGeometry()->getVertexBuffer()->getFormat()->toString(), "P3fC4b");
    EXPECT_TRUE(passOf(*link).getBlendState()->isEnabled());
    EXPECT_FALSE(passOf(*link).getCullState()->isEnabled());
    ASSERT_EQ(visual->getUpdateCallbacks().size(), 1u);
    EXPECT_EQ(visual->getUpdateCallbacks()[0].get(), band.getUpdater());
    ASSERT_EQ(visual->getUpdateBoundCallbacks().size(), 1u);
    EXPECT_EQ(visual->getUpdateBoundCallbacks()[0].get(), band.getUpdater());

    // Colour bytes are truncated: 0.5 x 255 is 127, 0.2 x 255 is 51.
    const std::array<int, 4> startBytes = {255, 127, 0, 255}, endBytes = {51, 102, 255, 127};
    struct Case
    {
        const char* camera;
        QxVec3f right;
    };
    const Case cases[] = {{"looking down", QxVec3f(1, 0, 0)},
                          {"turned a quarter", QxVec3f(0, 1, 0)},
                          {"turned and tilted", QxVec3f(0.6f, 0.0f, 0.8f)}};
    for (const Case& c : cases) {
        turnRight(c.right);
        ASSERT_TRUE(band.getUpdater()->rebuild()) << c.camera;
        const QxVec3f h = c.right * 2.0f;
        const std::vector<Vertex> vertices = verticesOf(*link);
        ASSERT_EQ(vertices.size(), 4u);
        expectNear(vertices[0].position, QxVec3f(10, 20, 0) - h, c.camera);
        expectNear(vertices[1].position, QxVec3f(10, 20, 0) + h, c.camera);
        expectNear(vertices[2].position, QxVec3f(30, 20, 8) - h, c.camera);
        expectNear(vertices[3].position, QxVec3f(30, 20, 8) + h, c.camera);
        EXPECT_EQ(vertices[0].colour, startBytes) << c.camera;
        EXPECT_EQ(vertices[1].colour, startBytes) << c.camera;
        EXPECT_EQ(vertices[2].colour, endBytes) << c.camera;
        EXPECT_EQ(vertices[3].colour, endBytes) << c.camera;
        expectNear(band.getStart(), QxVec3f(10, 20, 0), c.camera);
        expectNear(band.getEnd(), QxVec3f(30, 20, 8), c.camera);
    }

    // Default widths and colours with both ends at the scene's origin still make a link: a band of no
    // length, one wide, across the right vector.
    Descriptor atOrigin = QxLinkDescriptor::create();
    atOrigin->mStartPosition.mSRS = atOrigin->mEndPosition.mSRS = scene();
    QxEngine::QxRefPtr<QxLink> origin = build(atOrigin);
    ASSERT_TRUE(origin && origin->getLinkPrivate()->getVisual());
    ASSERT_TRUE(origin->getLinkPrivate()->getUpdater()->rebuild());
    const std::vector<Vertex> point = verticesOf(*origin);
    expectNear(point[0].position, QxVec3f(-0.3f, 0.0f, -0.4f), "default width");
    expectNear(point[3].position, QxVec3f(0.3f, 0.0f, 0.4f), "default width");
    expectNear(point[2].position, point[0].position, "no length");
    EXPECT_EQ(point[3].colour, (std::array<int, 4>{255, 255, 255, 255}));
}

// A still band is rebuilt only when what it is made of changed; the texture matrix only when the band's
// length in widths did. Steps run in order, each on the state the previous ones left.
TEST_F(LinkTest, AStillLinkRebuildsOnlyWhenTheCameraTurnsOrItsShapeChanges)
{
    Descriptor descriptor = between(QxVec3f(0, 0, 0), QxVec3f(0, 10, 0), 2.0f);
    descriptor->mTexture = textureOf(4, 4);
    descriptor->mTextureRatio = 0.5f;
    QxEngine::QxRefPtr<QxLink> link = build(descriptor);
    ASSERT_TRUE(link);
    QxLinkUpdater& updater = *link->getLinkPrivate()->getUpdater();
    EXPECT_EQ(link->getLinkPrivate()->getBatch()->getTechnique()->getTechnique()->getName(),
              "sceneTexturedWithTransformWithLight");
    EXPECT_FALSE(passOf(*link).getDepthState()->isWritable());
    EXPECT_EQ(link->getLinkPrivate()->getBatch()->getGeometry()->getVertexBuffer()->getFormat()->toString(),
              "P3fT02fC4b");
    // The texture repeats along and across the band.
    QxShaderParameters& parameters = *passOf(*link).getShaderParameters();
    const QxTextureSampler* sampler = parameters.getSampler(parameters.getSamplerIndex("sDiffuse"));
    ASSERT_TRUE(sampler);
    EXPECT_EQ(sampler->getTexture(), descriptor->mTexture->asTextureBinding()->getTextureSlots().getTexture(0));
    EXPECT_EQ(sampler->getClamp(0), QxTextureSampler::eSC_Repeat);
    EXPECT_EQ(sampler->getClamp(1), QxTextureSampler::eSC_Repeat);
    ASSERT_TRUE(textureMatrixOf(*link));

    struct Step
    {
        const char* what;
        std::function<void()> change;
        bool rebuilt;
        bool matrixWritten;
        // t repeats along the band after the step: length / width x ratio.
        float repeats;
    };
    const Step steps[] = {
        {"the first rebuild", [] {}, true, true, 2.5f},
        {"nothing changed", [] {}, false, false, 2.5f},
        {"the camera turned by 1e-7", [&] { turnRight(QxVec3f(1.0f, 1e-7f, 0.0f)); }, false, false, 2.5f},
        {"the camera turned", [&] { turnRight(QxVec3f(0.0f, 0.0f, 1.0f)); }, true, false, 2.5f},
        {"an end moved", [&] { descriptor->mEndPosition.mYOrLatitude = 20.0; }, true, true, 5.0f},
        {"the width changed", [&] { descriptor->mWidth = 4.0f; }, true, true, 2.5f},
        {"the ratio changed", [&] { descriptor->mTextureRatio = 2.0f; }, true, true, 10.0f},
        {"settled again", [] {}, false, false, 10.0f},
    };
    for (const Step& step : steps) {
        step.change();
        // The pass makes the technique's value its own at the first write.
        const QxShaderValue* before = textureMatrixOf(*link);
        const int version = before->getVersion();
        EXPECT_EQ(updater.rebuild(), step.rebuilt) << step.what;
        const QxShaderValue* matrix = textureMatrixOf(*link);
        EXPECT_EQ(matrix != before || matrix->getVersion() != version, step.matrixWritten) << step.what;
        EXPECT_FLOAT_EQ(matrix->getFloats()[5], step.repeats) << step.what;
        EXPECT_EQ(matrix->getFloats()[13], 0.0f) << step.what;
    }
    const std::vector<Vertex> vertices = verticesOf(*link);
    expectNear(vertices[3].position, QxVec3f(0, 20, 2), "end after the changes");

    // The update pass hears of a rebuild and of nothing else; a speed without a texture keeps a band still.
    Descriptor untextured = between(QxVec3f(0, 0, 0), QxVec3f(5, 0, 0));
    untextured->mAnimationSpeed = 3.0f;
    QxEngine::QxRefPtr<QxLink> plain = build(untextured);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(textureMatrixOf(*plain));
    QxUpdateVisitor update(*viewer().getTagMap(), &camera());
    update.setCullingEnabled(false);
    for (bool expected : {true, false, false}) {
        update.beginFrame();
        plain->getLinkPrivate()->getVisual()->accept(update);
        EXPECT_EQ(update.hasChanged(), expected);
    }
}

// A scrolling band is rebuilt at every pass and shifts its texture by the phase of the clock in its period.
TEST_F(LinkTest, AScrollingLinkRebuildsEveryPassAndShiftsItsTexture)
{
    static QxClock::Time now;
    now = QxClock::Time{100, 250000};
    QxClock::setSource([] { return now; });

    // 8 long, 2 wide, ratio 1: 4 repeats, one every 2 / 4 = 0.5 seconds.
    Descriptor descriptor = between(QxVec3f(0, 0, 0), QxVec3f(8, 0, 0), 2.0f);
    descriptor->mTexture = textureOf(4, 4);
    descriptor->mAnimationSpeed = 4.0f;
    QxEngine::QxRefPtr<QxLink> link = build(descriptor);
    ASSERT_TRUE(link);
    QxLinkUpdater& updater = *link->getLinkPrivate()->getUpdater();
    ASSERT_TRUE(textureMatrixOf(*link));

    struct Tick
    {
        QxClock::Time time;
        float phase;
    };
    const Tick ticks[] = {{{100, 250000}, 0.5f}, {{100, 250000}, 0.5f}, {{100, 375000}, 0.75f}, {{101, 0}, 0.0f}};
    for (const Tick& tick : ticks) {
        now = tick.time;
        const QxShaderValue* before = textureMatrixOf(*link);
        const int version = before->getVersion();
        EXPECT_TRUE(updater.rebuild());
        const QxShaderValue* matrix = textureMatrixOf(*link);
        EXPECT_TRUE(matrix != before || matrix->getVersion() > version);
        EXPECT_FLOAT_EQ(matrix->getFloats()[5], 4.0f);
        EXPECT_NEAR(matrix->getFloats()[13], -tick.phase, 1e-6f);
    }
    QxClock::setSource(nullptr);
}

// A band of width 0 draws as nothing and must not fill its texture matrix with infinities.
TEST_F(LinkTest, AZeroWidthLinkKeepsAFiniteTextureMatrix)
{
    for (float speed : {0.0f, 2.0f}) {
        Descriptor descriptor = between(QxVec3f(0, 0, 0), QxVec3f(0, 6, 0), 0.0f);
        descriptor->mTexture = textureOf(2, 2);
        descriptor->mAnimationSpeed = speed;
        QxEngine::QxRefPtr<QxLink> link = build(descriptor);
        ASSERT_TRUE(link);
        EXPECT_TRUE(link->getLinkPrivate()->getUpdater()->rebuild());
        const QxShaderValue* matrix = textureMatrixOf(*link);
        ASSERT_TRUE(matrix);
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(std::isfinite(matrix->getFloats()[i])) << "speed " << speed << ", element " << i;
        const std::vector<Vertex> vertices = verticesOf(*link);
        expectNear(vertices[1].position, vertices[0].position, "no width");
    }
}

// Hiding puts a "cull" context of 0 on the band, which the update pass then passes over; showing takes it
// away. Each call asks for a redraw, even one that changes nothing.
TEST_F(LinkTest, HidingStopsDrawingAndRebuildingUntilShown)
{
    QxEngine::QxRefPtr<QxLink> link = build(between(QxVec3f(0, 0, 0), QxVec3f(0, 10, 0)));
    ASSERT_TRUE(link);
    QxLinkPrivate& band = *link->getLinkPrivate();
    QxVisual& visual = *band.getVisual();
    const QxSpatialTag cull = viewer().getTagMap()->getOrCreateTag("cull");
    RecordingListener redraws;
    viewer().addListener(QxEngine::QxSceneHost::eRedrawRequested, &redraws, false);
    QxUpdateVisitor update(*viewer().getTagMap(), &camera());
    update.setCullingEnabled(false);
    auto pass = [&] {
        update.beginFrame();
        visual.accept(update);
        return update.hasChanged();
    };
    EXPECT_TRUE(pass());

    link->setVisible(false);
    const QxSpatialContext* hidden = visual.getContext(cull);
    ASSERT_TRUE(hidden && hidden->asIntContext());
    EXPECT_EQ(hidden->asIntContext()->getValue(), 0);
    EXPECT_FALSE(band.isVisible());
    link->setVisible(false);
    EXPECT_EQ(visual.getContext(cull), hidden);
    EXPECT_EQ(redraws.mCodes.size(), 2u);

    turnRight(QxVec3f(0, 0, 1));
    EXPECT_FALSE(pass());
    expectNear(verticesOf(*link)[1].position, QxVec3f(0.5f, 0, 0), "hidden, not rebuilt");

    link->setVisible(true);
    link->setVisible(true);
    EXPECT_FALSE(visual.getContext(cull));
    EXPECT_TRUE(band.isVisible());
    EXPECT_EQ(redraws.mCodes.size(), 4u);
    EXPECT_TRUE(pass());
    expectNear(verticesOf(*link)[1].position, QxVec3f(0, 0, 0.5f), "shown, rebuilt");
    viewer().removeListener(QxEngine::QxSceneHost::eRedrawRequested, &redraws);
}

// Releasing a link leaves its band under the root until the viewer runs its pending tasks, and the band no
// longer reaches the link meanwhile.
TEST_F(LinkTest, ARemovedLinkLeavesTheSceneAtTheNextTaskRun)
{
    QxEngine::QxRefPtr<QxLink> link = build(between(QxVec3f(0, 0, 0), QxVec3f(0, 10, 0)));
    ASSERT_TRUE(link);
    QxRefPtr<QxVisual> visual(link->getLinkPrivate()->getVisual());
    QxNode& root = *viewer().getSceneRoot();
    // The viewer's own overlays join the root at its first task run: count after it.
    viewer().runPendingTasks();
    const int children = root.getNumChildren();

    link = nullptr;
    EXPECT_EQ(visual->getParent(), &root);
    EXPECT_TRUE(visual->getUpdateCallbacks().empty());
    EXPECT_TRUE(visual->getUpdateBoundCallbacks().empty());
    // A frame before the task run draws the orphaned band without reaching the link.
    viewer().update();
    viewer().runPendingTasks();
    EXPECT_FALSE(visual->getParent());
    EXPECT_EQ(root.getNumChildren(), children - 1);
}

// What the viewer cannot give, the link does without: no engine makes a link with no band.
TEST(LinkWithoutViewer, IsMadeAndIgnoresVisibility)
{
    QxEngine::QxInstanceFactory orphan(nullptr, nullptr);
    QxEngine::QxRefPtr<QxLink> link =
        orphan.instantiate(QxEngine::QxConstRefPtr<QxLinkDescriptor>(QxLinkDescriptor::create()));
    ASSERT_TRUE(link);
    EXPECT_FALSE(link->getLinkPrivate()->getVisual());
    link->setVisible(false);
    link->setVisible(true);
    EXPECT_FALSE(orphan.instantiate(QxEngine::QxConstRefPtr<QxLinkDescriptor>()));
}

// The application goes away with links still held: the viewer first (its configuration unloads, its scene
// and renderer go), then the engine object. A link released while the configuration unloads (as the
// application's modules are) and links the host releases only after the viewer must reach nothing that went
// before them (the sanitizers watch).
TEST(LinkLifetime, LinksAreReleasedSafelyWithTheApplication)
{
    TempDir dir;
    auto context = std::make_unique<QxEngine::QxEngineContextImpl>();
    QxEngine::QxViewer& viewer = *context->getViewer();
    viewer.getArchiveManager()->getLayerRegistry()->registerLoader("QxEmptyLayer", new EmptyLayerLoader());
    const std::string config = dir.write(
        "qx_config.xml", "<qxconfig><datasets>" + datasetsXml({{"venue", {"ground"}}}) + "</datasets></qxconfig>");
    ASSERT_EQ(viewer.setupFromConfiguration(config, 0, ""), 0);
    ASSERT_EQ(viewer.loadDataset(0), 0);
    auto engine = std::make_unique<QxEngine::QxEngineImpl>(context.get());
    QxEngine::QxInstanceFactory factory(nullptr, engine.get());

    const QxEngine::QxConstRefPtr<QxEngine::QxSRS> scene = engine->getPositionToolbox()->getSceneSRS();
    auto make = [&](float speed) {
        Descriptor descriptor(new QxLinkDescriptor(QxPosition(0, 0, 0, scene), QxColor{1, 0, 0, 1},
                                                   QxPosition(0, 10, 0, scene), QxColor{0, 0, 1, 1},
                                                   textureOf(2, 2), 1.0f, 1.0f, speed));
        return factory.instantiate(QxEngine::QxConstRefPtr<QxLinkDescriptor>(descriptor));
    };
    std::vector<QxEngine::QxRefPtr<QxLink>> held = {make(0.0f), make(1.0f)};
    QxEngine::QxRefPtr<QxLink> moduleLink = make(0.0f);
    RecordingListener module;
    module.mOnNotify = [&](unsigned, QxEngine::QxSceneHost*) { moduleLink = nullptr; };
    viewer.addListener(QxEngine::QxSceneHost::eConfigurationUnloading, &module, false);
    // One more released while the viewer lives, its detachment still pending when the viewer goes.
    QxEngine::QxRefPtr<QxLink> pending = make(1.0f);
    viewer.update();
    viewer.draw();
    viewer.endFrame();
    pending = nullptr;

    context.reset();
    EXPECT_FALSE(moduleLink);
    for (QxEngine::QxRefPtr<QxLink>& link : held) {
        EXPECT_FALSE(link->getLinkPrivate()->getVisual());
        link->setVisible(false);
    }
    held.clear();
    engine.reset();
}
