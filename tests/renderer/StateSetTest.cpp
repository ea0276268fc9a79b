#include "Renderer/QxAlphaState.h"
#include "Renderer/QxBlendState.h"
#include "Renderer/QxLightState.h"
#include "Renderer/QxLightingState.h"
#include "Renderer/QxMaterialState.h"
#include "Renderer/QxStateSet.h"

#include <gtest/gtest.h>

TEST(StateSet, LookupFollowsTheParentChainUntilAnOwnStateHidesIt)
{
    QxRefPtr<QxStateSet> technique = new QxStateSet;
    QxRefPtr<QxBlendState> techniqueBlend = technique->editBlendState();
    QxRefPtr<QxStateSet> instance = new QxStateSet(*technique);
    QxRefPtr<QxStateSet> batch = new QxStateSet(*instance);

    EXPECT_EQ(batch->getBlendState(), techniqueBlend.get());
    EXPECT_EQ(batch->getAlphaState(), nullptr);

    QxRefPtr<QxBlendState> own = new QxBlendState;
    batch->setBlendState(own.get());
    EXPECT_EQ(batch->getBlendState(), own.get());
    EXPECT_EQ(instance->getBlendState(), techniqueBlend.get());

    batch->setBlendState(nullptr);
    EXPECT_EQ(batch->getBlendState(), techniqueBlend.get());

    // edit creates the set's own state instead of changing the inherited one.
    QxBlendState* edited = batch->editBlendState();
    EXPECT_NE(edited, techniqueBlend.get());
    EXPECT_EQ(batch->getBlendState(), edited);
}

TEST(StateSet, ChildKeepsItsParentAlive)
{
    QxRefPtr<QxStateSet> child;
    {
        QxRefPtr<QxStateSet> parent = new QxStateSet;
        parent->editMaterialState()->setShininess(7.0f);
        child = new QxStateSet(*parent);
    }
    ASSERT_NE(child->getMaterialState(), nullptr);
    EXPECT_EQ(child->getMaterialState()->getShininess(), 7.0f);
}

TEST(RenderStates, NewStatesHaveTheirDocumentedDefaults)
{
    QxBlendState blend;
    EXPECT_EQ(blend.getSrcBlend(), QxBlendState::eSRC_SRC_ALPHA);
    EXPECT_EQ(blend.getDstBlend(), QxBlendState::eDST_ONE_MINUS_SRC_ALPHA);
    EXPECT_FALSE(blend.isEnabled());

    QxAlphaState alpha;
    EXPECT_EQ(alpha.getCompareFunc(), QxAlphaState::eALWAYS);
    EXPECT_EQ(alpha.getReference(), 0.0f);
    EXPECT_FALSE(alpha.isEnabled());

    QxMaterialState material;
    EXPECT_EQ(material.getAmbient(), QxVec4f(0.2f, 0.2f, 0.2f, 1.0f));
    EXPECT_EQ(material.getDiffuse(), QxVec4f(0.8f, 0.8f, 0.8f, 1.0f));
    EXPECT_FALSE(material.areValuesChanged());

    QxLightState light;
    EXPECT_EQ(light.getPosition(), QxVec4f(0.0f, 0.0f, 1.0f, 0.0f));
    EXPECT_EQ(light.getCutoff(), 180.0f);
    EXPECT_TRUE(light.areValuesChanged());

    QxLightingState lighting;
    EXPECT_EQ(lighting.getAmbientIntensity(), QxVec4f(0.2f, 0.2f, 0.2f, 1.0f));
    EXPECT_EQ(lighting.getNumLights(), 0);
}

TEST(LightingState, SlotsRaiseTheCountAndCopiesLeaveSlotsAlone)
{
    QxRefPtr<QxLightingState> lighting = new QxLightingState;
    EXPECT_TRUE(lighting->setLight(2, new QxLightState));
    EXPECT_EQ(lighting->getNumLights(), 3);
    QxRefPtr<QxLightState> extra = new QxLightState;
    EXPECT_FALSE(lighting->setLight(6, extra.get()));
    EXPECT_FALSE(lighting->setLight(-1, nullptr));
    EXPECT_EQ(lighting->getLight(6), nullptr);
    EXPECT_EQ(lighting->getNumLights(), 3);

    QxLightingState empty;
    empty = *lighting;
    EXPECT_EQ(empty.getNumLights(), 3);
    EXPECT_EQ(empty.getLight(2), nullptr);
}

TEST(MaterialState, AssignmentCopiesValuesAndKeepsTheTargetsChangedFlag)
{
    QxMaterialState source;
    source.setShininess(3.0f);
    source.setTexEnvCombine(0.5f);
    source.setEnabled(true);
    source.updateShaderValues();

    QxMaterialState target;
    target = source;
    EXPECT_EQ(target.getShininess(), 3.0f);
    EXPECT_EQ(target.getTexEnvCombine(), 0.5f);
    EXPECT_TRUE(target.isEnabled());
    EXPECT_FALSE(target.areValuesChanged());

    QxMaterialState copy(source);
    EXPECT_FALSE(copy.areValuesChanged());
    EXPECT_EQ(copy.getShininess(), 3.0f);
}
