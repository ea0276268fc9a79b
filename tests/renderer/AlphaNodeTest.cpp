#include "renderer/DrawTestSupport.h"

#include "camera/QxCamera2.h"
#include "lod/QxVisibilityRampFunction.h"
#include "objects/QxAlphaNode.h"
#include "scene/QxIntContext.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"
#include "scene/QxUpdateVisitor.h"
#include "transforms/QxTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// A technique of one pass whose parameters declare the float uniforms named.
QxRefPtr<QxRenderingTechnique> techniqueWith(const std::string& name, const std::vector<std::string>& uniforms)
{
    QxRefPtr<QxRenderingTechnique> technique(new QxRenderingTechnique(1, name));
    QxRefPtr<QxStateSet> pass(new QxStateSet());
    QxRefPtr<QxShaderParameters> parameters(new QxShaderParameters(0, static_cast<int>(uniforms.size())));
    for (size_t i = 0; i < uniforms.size(); ++i)
        parameters->setValue(static_cast<int>(i), uniforms[i], new QxShaderValue(QxShaderValue::eCT_Float1));
    pass->setShaderParameters(parameters.get());
    technique->setPassStateSet(0, pass.get());
    return technique;
}

QxShaderValue* passValue(QxRenderBatch& batch, const std::string& name)
{
    QxShaderParameters* parameters = batch.getTechnique()->getPassStateSet(0)->getShaderParameters();
    const int index = parameters->getValueIndex(name);
    return index >= 0 ? parameters->getValue(index) : nullptr;
}

// A point's fading chain: "rampNode" carries the alpha node, which fades the batches under "layoutNode"
// (two visuals, three batches drawn with "uAlpha" and one whose technique has no such uniform). The ramp
// fades in from 10 to 20 and out from 100 to 200. The camera looks at the origin along -x from a distance.
struct FadingPoint
{
    QxSpatialTagMap tags;
    QxCamera2 camera{true};
    QxRefPtr<QxNode> rampNode{new QxNode()};
    QxRefPtr<QxNode> layoutNode{new QxNode()};
    std::vector<QxRefPtr<QxRenderBatch>> faded;
    QxRefPtr<QxRenderBatch> plain;
    QxRefPtr<QxAlphaNode> alpha;

    FadingPoint()
    {
        QxRefPtr<QxRenderingTechnique> marker = techniqueWith("marker", {"uColor", "uAlpha"});
        QxRefPtr<QxRenderingTechnique> other = techniqueWith("other", {"uColor"});
        QxRefPtr<QxGeometry> triangle = DrawTestSupport::triangle();
        for (int i = 0; i < 3; ++i)
            faded.push_back(DrawTestSupport::batch(triangle.get(), marker.get()));
        plain = DrawTestSupport::batch(triangle.get(), other.get());
        layoutNode->addChild(DrawTestSupport::visual("icon", {faded[0], faded[1]}).get());
        layoutNode->addChild(DrawTestSupport::visual("label", {faded[2], plain}).get());
        rampNode->addChild(layoutNode.get());
        camera.setPerspective(60.0f, 1.0f, 1.0f, 1000.0f);
        alpha = new QxAlphaNode(new QxVisibilityRampFunction(10.0f, 20.0f, 100.0f, 200.0f), tags);
        alpha->collectDrawables(*layoutNode);
        rampNode->addUpdateCallback(alpha.get());
    }

    // One update pass with the camera where it is; whether it reported a change. The viewer clears the
    // camera's flag after each frame.
    bool update()
    {
        QxUpdateVisitor visitor(tags, &camera);
        visitor.setCullingEnabled(false);
        visitor.beginFrame();
        rampNode->accept(visitor);
        camera.setChanged(false);
        return visitor.hasChanged();
    }
    bool updateFrom(const QxVec3f& eye)
    {
        camera.setPosition(eye);
        camera.setOrientation(QxVec3f(-1, 0, 0), QxVec3f(0, 0, 1), QxVec3f(0, -1, 0));
        camera.setChanged(true);
        return update();
    }

    // -1 without a cull context.
    int cullMode(QxSpatial& node)
    {
        const QxSpatialContext* context = node.getContext(tags.getOrCreateTag("cull"));
        return context ? context->asIntContext()->getValue() : -1;
    }
};

} // namespace

TEST(VisibilityRamp, GivesVisibilityAndOpacityByDistance)
{
    struct Case
    {
        float ramp[4];
        float distance;
        bool visible;
        float alpha;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {{10, 20, 100, 200}, 9.9f, false, 0}, {{10, 20, 100, 200}, 10, true, 0},
        {{10, 20, 100, 200}, 15, true, 0.5f}, {{10, 20, 100, 200}, 20, true, 1},
        {{10, 20, 100, 200}, 100, true, 1},   {{10, 20, 100, 200}, 175, true, 0.25f},
        {{10, 20, 100, 200}, 200, true, 0},   {{10, 20, 100, 200}, 200.5f, false, 0},
        {{10, 20, 100, 200}, nan, false, 0},  {{10, 10, 50, 50}, 10, true, 1}, // fades of no length are steps
        {{10, 10, 50, 50}, 50, true, 1},      {{10, 10, 50, 50}, 50.5f, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("ramp " + std::to_string(c.ramp[0]) + ".." + std::to_string(c.ramp[3]) + " at " +
                     std::to_string(c.distance));
        const QxVisibilityRampFunction ramp(c.ramp[0], c.ramp[1], c.ramp[2], c.ramp[3]);
        float alpha = -1.0f;
        EXPECT_EQ(ramp.evaluate(c.distance, alpha), c.visible);
        EXPECT_FLOAT_EQ(alpha, c.alpha);
    }
}

// The camera's distance becomes "uAlpha" of every batch under the layout node; out of range the point
// leaves the cull (its ramp node updated only, its children inactive) and comes back when in range again.
TEST(AlphaNode, FadesByTheCameraDistanceAndTakesThePointOutOfRange)
{
    FadingPoint point;
    struct Step
    {
        const char* what;
        float distance;
        bool changed;
        float alpha;   // in every faded batch
        int rampMode;  // -1: no cull context
        int childMode; // of "layoutNode"
    };
    const Step steps[] = {
        {"fading in", 15, true, 0.5f, -1, -1},
        {"fully visible", 50, true, 1, -1, -1},
        {"the same opacity farther: nothing to report", 60, false, 1, -1, -1},
        {"fading out", 150, true, 0.5f, -1, -1},
        {"beyond the ramp: out of the cull, opacity kept", 250, true, 0.5f, 2, 1},
        {"still beyond: nothing to report", 300, false, 0.5f, 2, 1},
        {"back in range with the same opacity: in the cull again", 150, true, 0.5f, -1, -1},
        {"too near", 5, true, 0.5f, 2, 1},
        {"back at the far end of the fade in", 19, true, 0.9f, -1, -1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        std::vector<int> versions;
        for (const QxRefPtr<QxRenderBatch>& batch : point.faded)
            versions.push_back(passValue(*batch, "uAlpha")->getVersion());
        const float before = passValue(*point.faded[0], "uAlpha")->getFloats()[0];

        EXPECT_EQ(point.updateFrom(QxVec3f(step.distance, 0, 0)), step.changed);
        for (size_t i = 0; i < point.faded.size(); ++i) {
            const QxShaderValue* value = passValue(*point.faded[i], "uAlpha");
            EXPECT_NEAR(value->getFloats()[0], step.alpha, 1e-5f) << "batch " << i;
            // Back ends upload what changed by the version.
            if (value->getFloats()[0] != before) {
                EXPECT_GT(value->getVersion(), versions[i]) << "batch " << i;
            }
        }
        EXPECT_EQ(point.cullMode(*point.rampNode), step.rampMode);
        EXPECT_EQ(point.cullMode(*point.layoutNode), step.childMode);
        EXPECT_EQ(passValue(*point.plain, "uAlpha"), nullptr);
        EXPECT_EQ(passValue(*point.plain, "uColor")->getFloats()[0], 0.0f);
    }
}

TEST(AlphaNode, EvaluatesOnlyWhenSomethingMovedOrChanged)
{
    FadingPoint point;
    point.updateFrom(QxVec3f(15, 0, 0));
    QxShaderValue& alpha = *passValue(*point.faded[0], "uAlpha");
    ASSERT_FLOAT_EQ(alpha.getFloats()[0], 0.5f);

    // Nothing moved: a value written meanwhile stays.
    alpha.getFloats()[0] = 0.25f;
    EXPECT_FALSE(point.update());
    EXPECT_FLOAT_EQ(alpha.getFloats()[0], 0.25f);

    // A new ramp is evaluated at the next pass, the camera still.
    point.alpha->setRamp(new QxVisibilityRampFunction(0.0f, 30.0f, 100.0f, 200.0f));
    EXPECT_TRUE(point.update());
    EXPECT_FLOAT_EQ(alpha.getFloats()[0], 0.5f);
    point.alpha->setRamp(nullptr);
    EXPECT_EQ(point.alpha->getRamp()->getFullyVisible(), 30.0f);

    // So is the node moving.
    point.rampNode->editLocalTransform().setTranslation(QxVec3f(-15, 0, 0));
    point.rampNode->setWorldTransformDirty(true, true);
    EXPECT_TRUE(point.update());
    EXPECT_FLOAT_EQ(alpha.getFloats()[0], 1.0f);
}

// Lines fade by their height difference to the camera only.
TEST(AlphaNode, VerticalDistanceIgnoresHowFarAwayTheGeometryIs)
{
    struct Case
    {
        bool verticalOnly;
        QxVec3f eye;
        float alpha;
        int rampMode;
    };
    const Case cases[] = {
        {true, QxVec3f(1000, 0, 15), 0.5f, -1},
        {true, QxVec3f(50, 0, 0), 0.0f, 2}, // level with the camera: distance 0, before the ramp starts
        {false, QxVec3f(1000, 0, 15), 0.0f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.verticalOnly) + " from " + std::to_string(c.eye.x()));
        FadingPoint point;
        point.alpha->setVerticalDistanceOnly(c.verticalOnly);
        point.updateFrom(c.eye);
        EXPECT_FLOAT_EQ(passValue(*point.faded[0], "uAlpha")->getFloats()[0], c.alpha);
        EXPECT_EQ(point.cullMode(*point.rampNode), c.rampMode);
    }
}

// A camera moving where the opacity stays the same writes nothing; but a drawable that joins later, or a
// visual that gets its model only later, still receives that same opacity at the next evaluation.
TEST(AlphaNode, DrawablesThatJoinLaterReceiveAnUnchangedOpacity)
{
    FadingPoint point;
    EXPECT_TRUE(point.updateFrom(QxVec3f(150, 0, 0)));
    ASSERT_FLOAT_EQ(passValue(*point.faded[0], "uAlpha")->getFloats()[0], 0.5f);
    const int version = passValue(*point.faded[0], "uAlpha")->getVersion();
    EXPECT_FALSE(point.updateFrom(QxVec3f(0, 150, 0)));
    EXPECT_EQ(passValue(*point.faded[0], "uAlpha")->getVersion(), version);

    QxRefPtr<QxRenderingTechnique> marker = techniqueWith("marker", {"uAlpha"});
    QxRefPtr<QxRenderBatch> added = DrawTestSupport::batch(DrawTestSupport::triangle().get(), marker.get());
    QxRefPtr<QxVisual> joining = DrawTestSupport::visual("added", {added});
    point.layoutNode->addChild(joining.get());
    point.alpha->collectDrawables(*joining);
    EXPECT_TRUE(point.updateFrom(QxVec3f(0, -150, 0)));
    EXPECT_FLOAT_EQ(passValue(*added, "uAlpha")->getFloats()[0], 0.5f);

    QxRefPtr<QxRenderBatch> late = DrawTestSupport::batch(DrawTestSupport::triangle().get(), marker.get());
    QxRefPtr<QxVisual> empty = DrawTestSupport::visual("empty", {});
    QxRefPtr<QxModel> model(empty->getModel());
    empty->setModel(nullptr);
    point.layoutNode->addChild(empty.get());
    point.alpha->collectDrawables(*empty);
    EXPECT_FALSE(point.updateFrom(QxVec3f(-150, 0, 0)));
    model->addRenderBatch(late.get());
    empty->setModel(model.get());
    EXPECT_TRUE(point.updateFrom(QxVec3f(150, 0, 0)));
    EXPECT_FLOAT_EQ(passValue(*late, "uAlpha")->getFloats()[0], 0.5f);
}
