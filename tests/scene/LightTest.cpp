// First: this header names the internal reference pointer unqualified inside the public namespace, which
// only compiles before the public one is declared.
#include "textures/QxGraphicsTexture.h"

#include "animation/QxQuatAnimationTarget.h"
#include "animation/QxVec4AnimationTarget.h"
#include "application/QxRenderOptions.h"
#include "buffers/QxDataBuffer.h"
#include "camera/QxCamera2.h"
#include "foundation/QxMatrix.h"
#include "foundation/QxPositionToolbox.h"
#include "lights/QxLightNode.h"
#include "renderstates/QxLightState.h"
#include "renderstates/QxLightingState.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxLight.h"
#include "scene/QxNode.h"
#include "scene/QxUpdateVisitor.h"
#include "support/ExpectNear.h"
#include "support/TestEngine.h"
#include "textures/QxTextureSampler.h"

#include <cmath>

using QxEngine::QxColor;
using QxEngine::QxLight;

namespace {

// A viewer lit by two lights: slot 0 a spot at (1, 2, 3) shining along +x, slot 1 a directional light.
class LightTest : public ::testing::Test
{
protected:
    // The lights are described in a state set first and applied in one go at the end; applying it
    // is what creates the light nodes under the scene root. The fourth component of a position
    // tells the kinds apart: 1 for the spot, 0 for the directional light.
    LightTest() : engine(datasetsXml({{"d", {"ground"}}}))
    {
        QxRefPtr<QxStateSet> set(new QxStateSet());
        QxLightingState* lighting = set->editLightingState();
        QxLightState* spot = new QxLightState();
        spot->setPosition(QxVec4f(1.0f, 2.0f, 3.0f, 1.0f));
        spot->setDirection(QxVec3f(1.0f, 0.0f, 0.0f));
        lighting->setLight(0, spot);
        QxLightState* sun = new QxLightState();
        sun->setPosition(QxVec4f(0.0f, 0.0f, 1.0f, 0.0f));
        sun->setDirection(QxVec3f(0.0f, 1.0f, 0.0f));
        lighting->setLight(1, sun);
        viewer().getRenderOptions()->applyStateSet(*set, *viewer().getSceneRoot());
    }

    QxEngine::QxViewer& viewer() { return engine.viewer(); }
    // Looked up anew on each call, since applying another state set can replace the lighting and
    // its nodes. There is no check for a missing light, so the slot must exist.
    QxLightState& state(int slot) { return *viewer().getLightingState()->getLight(slot); }
    QxLightNode& node(int slot) { return *viewer().getRenderOptions()->getLightNodes()[size_t(slot)]; }
    // One update pass over the scene, every node's callbacks included.
    void update()
    {
        QxUpdateVisitor pass(*viewer().getTagMap(), viewer().getCamera());
        // With culling on, a light node outside the view could be skipped and its callback would
        // not run.
        pass.setCullingEnabled(false);
        pass.beginFrame();
        viewer().getSceneRoot()->accept(pass);
    }
    // Vectors are rows here, so row 1 of the matrix is the direction the rotation gives to the Y
    // axis.
    static QxVec3f yAxis(const QxQuatf& rotation)
    {
        const QxMatrix4f m(rotation);
        return QxVec3f(m(1, 0), m(1, 1), m(1, 2));
    }

    // Built anew for each test, as the test framework creates a fresh fixture every time; changes
    // to the lights do not reach the next test.
    TestEngine engine;
};

} // namespace

// Light handles are made per call and do not identify the light: two requests for slot 0 give
// different objects. A slot without a light gives a null handle.
TEST_F(LightTest, EveryLightSlotHasANodeAndEveryCallANewHandle)
{
    EXPECT_EQ(engine.engine().getNumberOfLights(), 2u);
    EXPECT_EQ(node(0).getParent(), viewer().getSceneRoot());
    QxEngine::QxRefPtr<QxLight> a = engine.engine().getLight(0);
    QxEngine::QxRefPtr<QxLight> b = engine.engine().editLight(0);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    EXPECT_FALSE(engine.engine().getLight(2));

    // A new lighting replaces the nodes: the old ones leave the scene.
    QxRefPtr<QxLightNode> old = viewer().getRenderOptions()->getLightNodes()[0];
    // This set fills slot 0 and leaves slot 1 out, so the count must drop from 2 to 1 and slot 1
    // must stop giving handles.
    QxRefPtr<QxStateSet> set(new QxStateSet());
    set->editLightingState()->setLight(0, new QxLightState());
    viewer().getRenderOptions()->applyStateSet(*set, *viewer().getSceneRoot());
    EXPECT_EQ(engine.engine().getNumberOfLights(), 1u);
    // The reference taken above keeps the old node alive, so its parent can still be asked for
    // after the scene has let it go.
    EXPECT_EQ(old->getParent(), nullptr);
    EXPECT_FALSE(engine.engine().getLight(1));
}

// A node takes its kind and its orientation from the light state when it is created; no update
// pass has run at this point.
TEST_F(LightTest, NodesStartFromTheirStatesAndPointTheirYAxisAlongTheSpot)
{
    EXPECT_FALSE(node(0).isDirectional());
    EXPECT_TRUE(node(1).isDirectional());
    expectNear(yAxis(node(0).getOrientationTarget()->getQuaternion()), QxVec3f(1.0f, 0.0f, 0.0f), "spot axis");
    // A directional light leaves its position target alone.
    const QxVec4f& unset = node(1).getPositionTarget()->getVector();
    // The state of this light holds (0, 0, 1, 0), which sums to 1, so a position copied into the
    // target would show up here.
    EXPECT_EQ(unset[0] + unset[1] + unset[2] + unset[3], 0.0f);

    struct Case
    {
        QxVec3f direction;
    };
    // Covers straight up and straight down, a direction almost vertical, a level diagonal and a
    // general one. The lengths differ from 1 on purpose in the last three, the last being about
    // 3.64 long.
    const Case cases[] = {{QxVec3f(0.0f, 0.0f, 1.0f)},
                          {QxVec3f(0.0f, 0.0f, -1.0f)},
                          {QxVec3f(0.0f, 0.05f, 1.0f)},
                          {QxVec3f(1.0f, 1.0f, 0.0f)},
                          {QxVec3f(-3.0f, 0.5f, 2.0f)}};
    for (const Case& c : cases) {
        // The result must be a unit quaternion whatever the length of the input, and only the Y
        // axis is pinned down: the turn around that axis is not checked.
        const QxQuatf rotation = QxLightNode::orientationFromDirection(c.direction);
        EXPECT_NEAR(rotation.length(), 1.0f, 1e-5f);
        expectNear(yAxis(rotation), c.direction / c.direction.length(), "Y axis");
    }
}

TEST_F(LightTest, UpdatesCopyWhatChangedIntoTheLightStates)
{
    update();
    // The directional light shines from the negated Y axis, with a negative zero w.
    const QxVec4f& sun = state(1).getPosition();
    expectNear(QxVec3f(sun[0], sun[1], sun[2]), QxVec3f(0.0f, -1.0f, 0.0f), "directional position");
    EXPECT_EQ(sun[3], 0.0f);
    // Negative zero compares equal to zero, so the line above cannot tell them apart; the sign bit
    // can.
    EXPECT_TRUE(std::signbit(sun[3]));

    QxEngine::QxRefPtr<QxLight> spot = engine.engine().getLight(0);
    // Given in the scene's own reference system, so the coordinates are expected to reach the
    // light state without a change of values.
    spot->setPosition(QxEngine::QxPosition(4.0, 5.0, 6.0, engine.engine().getPositionToolbox()->getSceneSRS()));
    spot->setOrientation(QxEngine::QxOrientation{90.0f, 0.0f, 0.0f});
    spot->setDiffuse(QxColor{0.25f, 0.5f, 0.75f, 1.0f});
    // The setters work on the node behind the handle; the light state takes over the values in the
    // update pass that follows.
    spot->setSpotExponent(2.0);
    // The setters themselves make every slot send its values again.
    EXPECT_TRUE(state(1).areValuesChanged());
    update();
    const QxVec4f& position = state(0).getPosition();
    EXPECT_FLOAT_EQ(position[0], 4.0f);
    EXPECT_FLOAT_EQ(position[2], 6.0f);
    EXPECT_FLOAT_EQ(position[3], 1.0f);
    // Heading 90 turns the Y axis onto -x.
    expectNear(state(0).getDirection(), QxVec3f(-1.0f, 0.0f, 0.0f), "spot direction");
    EXPECT_FLOAT_EQ(state(0).getDiffuse()[1], 0.5f);
    EXPECT_FLOAT_EQ(state(0).getExponent(), 2.0f);
    // Reading through the handle must give back what was set, so colour channels may not be
    // swapped on the way in or out.
    EXPECT_EQ(spot->getDiffuse().mBlue, 0.75f);
    // The heading is compared with a tolerance because the node keeps its orientation as a
    // quaternion and the angle has to be worked out again.
    EXPECT_NEAR(spot->getOrientation().mFirst, 90.0f, 1e-3f);

    // Turned positional, the light writes its position and direction at the next update even though no
    // target changed.
    QxEngine::QxRefPtr<QxLight> sunHandle = engine.engine().getLight(1);
    sunHandle->setDirectional(false);
    // Overwrites the state with values no light here uses, so the check after the update proves
    // that the position was written again. The expected 0 comes from the position target, which a
    // directional light never filled.
    state(1).setPosition(QxVec4f(9.0f, 9.0f, 9.0f, 9.0f));
    update();
    EXPECT_FLOAT_EQ(state(1).getPosition()[0], 0.0f);
    // A positional light shines along the Y axis itself, so the sign is the opposite of the
    // directional position checked at the start.
    expectNear(state(1).getDirection(), QxVec3f(0.0f, 1.0f, 0.0f), "now positional");
}

TEST_F(LightTest, SpotTextureFollowsCutoffAndExponent)
{
    struct Case
    {
        float cutoff;
        float exponent;
        int texel;
        int expected;
    };
    // The expected values fit this rule: texel i stands for the cosine i / 512 - 1, which is
    // rescaled from cutoff..1 to 0..1, raised to the exponent, multiplied by 255 and truncated.
    // Texel 768 is 0.5, so cutoff 0 and exponent 2 give 0.25 * 255 = 63.75, stored as 63. Texel
    // 1023 with cutoff 0.5 gives 0.996 * 255, stored as 254. Below the cutoff the value is 0, and
    // exponent 0 gives 255 throughout.
    const Case cases[] = {
        {-1.0f, 0.0f, 0, 255}, {-1.0f, 0.0f, 1023, 255}, {0.5f, 1.0f, 0, 0},    {0.5f, 1.0f, 768, 0},
        {0.5f, 1.0f, 769, 0},  {0.5f, 1.0f, 1023, 254},  {0.0f, 2.0f, 768, 63}, {-1.0f, 1.0f, 512, 127},
    };
    for (const Case& c : cases) {
        // The caller supplies the storage, and it has to hold all 1024 texels.
        unsigned char texels[1024];
        QxLightNodeUpdateCallback::buildSpotTexels(c.cutoff, c.exponent, texels);
        EXPECT_EQ(int(texels[c.texel]), c.expected) << c.cutoff << " " << c.exponent << " #" << c.texel;
    }

    QxEngine::QxRefPtr<QxLight> spot = engine.engine().getLight(0);
    spot->setSpotCutoff(0.5);
    spot->setSpotExponent(1.0);
    EXPECT_DOUBLE_EQ(spot->getSpotCutoff(), 0.5);
    // The setters store the spot shape; the update turns it into a texture on the state's sampler.
    update();
    QxTextureSampler* sampler = state(0).getSpotSampler();
    ASSERT_NE(sampler->getTexture(), nullptr);
    EXPECT_EQ(sampler->getType(), QxTextureSampler::eST_2D);
    EXPECT_EQ(sampler->getClamp(1), QxTextureSampler::eSC_ClampEdge);
    const QxDataBuffer* texels = sampler->getTexture()->getData();
    ASSERT_EQ(texels->getSize(), 1024u);
    // Same cutoff, exponent and texel as in the table above, so the uploaded data must agree with
    // the direct call.
    EXPECT_EQ(texels->getData()[1023], 254);
    // Unchanged spot shape: the texture stays.
    QxGraphicsTexture* texture = sampler->getTexture();
    update();
    // Comparing the pointers shows that an update without a change keeps the texture object
    // instead of building another one.
    EXPECT_EQ(sampler->getTexture(), texture);
}
