#include "animation/QxAnimatableMaterial.h"
#include "animation/QxFloatAnimationTarget.h"
#include "animation/QxVec4AnimationTarget.h"
#include "objects/QxVisual.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechnique.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderstates/QxMaterialState.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"
#include "shadervalues/QxShaderValue.h"

#include <gtest/gtest.h>

namespace {

// A visual of one batch drawn with a new instance of a one-pass technique; `techniqueMaterial` goes on the
// technique's pass, which the instance's pass inherits from.
QxRefPtr<QxVisual> visualOf(QxMaterialState* techniqueMaterial)
{
    QxRefPtr<QxRenderingTechnique> technique(new QxRenderingTechnique(1, "t"));
    QxRefPtr<QxStateSet> pass(new QxStateSet());
    pass->setMaterialState(techniqueMaterial);
    technique->setPassStateSet(0, pass.get());
    QxRefPtr<QxRenderingTechniqueInstance> instance(technique->createInstance());
    QxRefPtr<QxModel> model(new QxModel());
    model->addRenderBatch(new QxRenderBatch(nullptr, instance.get()));
    return QxRefPtr<QxVisual>(new QxVisual(model.get()));
}

QxStateSet* passOf(QxVisual& visual)
{
    return visual.getModel()->getRenderBatches()[0]->getTechnique()->getPassStateSet(0);
}

} // namespace

// A subtree of three visuals: one whose pass has a material state of its own, one whose pass inherits the
// technique's, one with no material state anywhere. Only the diffuse colour is animated.
TEST(AnimatableMaterial, ChangedValuesReachTheMaterialStatesOfTheSubtree)
{
    QxSpatialTagMap tags;
    QxRefPtr<QxNode> root(new QxNode());
    QxRefPtr<QxNode> group(new QxNode());
    root->addChild(group.get());

    QxRefPtr<QxMaterialState> shared(new QxMaterialState());
    shared->setDiffuse(QxVec4f(0.0f, 0.0f, 1.0f, 1.0f));
    shared->setAmbient(QxVec4f(0.5f, 0.5f, 0.5f, 1.0f));
    QxRefPtr<QxVisual> own = visualOf(nullptr);
    QxMaterialState* ownState = passOf(*own)->editMaterialState();
    ownState->setAmbient(QxVec4f(0.1f, 0.2f, 0.3f, 1.0f));
    ownState->setShininess(8.0f);
    QxRefPtr<QxShaderValue> boundDiffuse(new QxShaderValue(QxShaderValue::eCT_Float4));
    ownState->setBoundValue(QxMaterialState::eDiffuseValue, boundDiffuse.get());
    QxRefPtr<QxVisual> inheriting = visualOf(shared.get());
    QxRefPtr<QxVisual> plain = visualOf(nullptr);
    root->addChild(own.get());
    group->addChild(inheriting.get());
    group->addChild(plain.get());

    QxAnimationTarget* diffuse = root->findAnimatable("diffuse", tags);
    ASSERT_NE(diffuse, nullptr);
    auto* material = static_cast<QxAnimatableMaterial*>(root->getContext(tags.findTag("anmMaterial")));
    EXPECT_FALSE(material->isChanged());
    diffuse->setValue(QxAnimationValue::fromVec4(QxVec4f(1.0f, 0.5f, 0.0f, 0.75f)));
    EXPECT_TRUE(material->isChanged());
    root->runUpdateCallbacks(nullptr);
    EXPECT_FALSE(material->isChanged());

    const QxVec4f animated(1.0f, 0.5f, 0.0f, 0.75f);
    // Its own state: the diffuse colour changes, the rest stays, the bound value follows.
    ASSERT_EQ(passOf(*own)->getMaterialState(), ownState);
    EXPECT_EQ(ownState->getDiffuse(), animated);
    EXPECT_EQ(ownState->getAmbient(), QxVec4f(0.1f, 0.2f, 0.3f, 1.0f));
    EXPECT_EQ(ownState->getShininess(), 8.0f);
    EXPECT_TRUE(ownState->areValuesChanged());
    EXPECT_EQ(QxVec4f(boundDiffuse->getFloats()), animated);

    // The inherited state is not touched: the pass gets a default state of its own with the new colour.
    QxStateSet* inheritingPass = passOf(*inheriting);
    ASSERT_TRUE(inheritingPass->hasOwnMaterialState());
    EXPECT_EQ(inheritingPass->getMaterialState()->getDiffuse(), animated);
    EXPECT_EQ(inheritingPass->getMaterialState()->getAmbient(), QxMaterialState().getAmbient());
    EXPECT_EQ(shared->getDiffuse(), QxVec4f(0.0f, 0.0f, 1.0f, 1.0f));

    // No material anywhere: nothing to animate.
    EXPECT_EQ(passOf(*plain)->getMaterialState(), nullptr);

    // The floats too, and nothing is written while nothing changed.
    material->getShininess()->setValue(QxAnimationValue::fromFloat(32.0f));
    ownState->clearValuesChanged();
    root->runUpdateCallbacks(nullptr);
    EXPECT_EQ(ownState->getShininess(), 32.0f);
    EXPECT_EQ(inheritingPass->getMaterialState()->getShininess(), 32.0f);
    EXPECT_EQ(ownState->getDiffuse(), animated);
    ownState->clearValuesChanged();
    root->runUpdateCallbacks(nullptr);
    EXPECT_FALSE(ownState->areValuesChanged());
}
