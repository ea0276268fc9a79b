/*
 * Tests the render states and the sets that group them for drawing. A set built from another one
 * is its child: a lookup returns the child's own state or else goes on to the parent, and an edit
 * creates a state in the set it is called on. Shader parameters are handed down in a similar way,
 * through a derived object. The remaining tests cover the defaults of the single states, the
 * parsing of their names, what copying and assigning carries over, and how fields are written to
 * the shader values bound to them.
 */
#include "renderer/QxGraphicsProgram.h"
#include "renderstates/QxAlphaState.h"
#include "renderstates/QxBlendState.h"
#include "renderstates/QxClearState.h"
#include "renderstates/QxColorMaskState.h"
#include "renderstates/QxCullState.h"
#include "renderstates/QxDepthState.h"
#include "renderstates/QxFogState.h"
#include "renderstates/QxLightState.h"
#include "renderstates/QxLightingState.h"
#include "renderstates/QxMaterialState.h"
#include "renderstates/QxStateSet.h"
#include "renderstates/QxStencilState.h"
#include "renderstates/QxWireState.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"

#include <gtest/gtest.h>

#include <functional>

TEST(StateSet, LookupFollowsTheParentChainUntilAnOwnStateHidesIt)
{
    QxRefPtr<QxStateSet> technique = new QxStateSet;
    QxRefPtr<QxBlendState> techniqueBlend = technique->editBlendState();
    // Constructing from a set makes a child that refers to it, not a duplicate, so later changes
    // to the technique can be seen from here.
    QxRefPtr<QxStateSet> instance = new QxStateSet(*technique);
    QxRefPtr<QxStateSet> batch = new QxStateSet(*instance);

    EXPECT_EQ(batch->getBlendState(), techniqueBlend.get());
    // No set in the chain has an alpha state. The lookup reports that with null and does not
    // create a default one.
    EXPECT_EQ(batch->getAlphaState(), nullptr);

    QxRefPtr<QxBlendState> own = new QxBlendState;
    batch->setBlendState(own.get());
    EXPECT_EQ(batch->getBlendState(), own.get());
    // Setting a state on the batch hides the technique's for the batch alone; the instance in
    // between still sees the old one.
    EXPECT_EQ(instance->getBlendState(), techniqueBlend.get());

    // Null removes the batch's own state, and the inherited one shows through again.
    batch->setBlendState(nullptr);
    EXPECT_EQ(batch->getBlendState(), techniqueBlend.get());

    // edit creates the set's own state instead of changing the inherited one.
    QxBlendState* edited = batch->editBlendState();
    EXPECT_NE(edited, techniqueBlend.get());
    EXPECT_EQ(batch->getBlendState(), edited);
}

// The parent's last outside reference ends with the inner block. Reading its material through the
// child afterwards works only because the child holds a reference to its parent.
TEST(StateSet, ChildKeepsItsParentAlive)
{
    QxRefPtr<QxStateSet> child;
    {
        QxRefPtr<QxStateSet> parent = new QxStateSet;
        parent->editMaterialState()->setShininess(7.0f);
        child = new QxStateSet(*parent);
    }
    // An assertion and not an expectation, because the next line dereferences the pointer.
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
    // A new material starts with its changed flag clear, whereas a new light below starts with it
    // set.
    EXPECT_FALSE(material.areValuesChanged());

    QxLightState light;
    // The position and the cutoff match the defaults of a light in OpenGL's fixed-function
    // pipeline, where a w of 0 makes the light directional and 180 means no spot cone.
    EXPECT_EQ(light.getPosition(), QxVec4f(0.0f, 0.0f, 1.0f, 0.0f));
    EXPECT_EQ(light.getCutoff(), 180.0f);
    EXPECT_TRUE(light.areValuesChanged());

    QxLightingState lighting;
    EXPECT_EQ(lighting.getAmbientIntensity(), QxVec4f(0.2f, 0.2f, 0.2f, 1.0f));
    EXPECT_EQ(lighting.getNumLights(), 0);
}

// The number of lights is one more than the highest slot used, not the number of lights present,
// so callers have to expect null slots below it.
TEST(LightingState, SlotsRaiseTheCountAndCopiesLeaveSlotsAlone)
{
    QxRefPtr<QxLightingState> lighting = new QxLightingState;
    // Filling slot 2 alone gives a count of 3, with slots 0 and 1 still empty.
    EXPECT_TRUE(lighting->setLight(2, new QxLightState));
    EXPECT_EQ(lighting->getNumLights(), 3);
    // The test holds its own reference, so the light is released even though the set refuses it.
    QxRefPtr<QxLightState> extra = new QxLightState;
    EXPECT_FALSE(lighting->setLight(6, extra.get()));
    EXPECT_FALSE(lighting->setLight(-1, nullptr));
    EXPECT_EQ(lighting->getLight(6), nullptr);
    EXPECT_EQ(lighting->getNumLights(), 3);

    QxLightingState empty;
    // Assignment takes over the count of 3 but not the lights, so slot 2 of the copy reads as
    // null.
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
    // Raises the source's changed flag, so that a flag carried over by the assignment or the copy
    // would be noticed below.
    source.updateShaderValues();

    QxMaterialState target;
    target = source;
    EXPECT_EQ(target.getShininess(), 3.0f);
    EXPECT_EQ(target.getTexEnvCombine(), 0.5f);
    EXPECT_TRUE(target.isEnabled());
    // The target was new and its flag clear. It stays clear although the source's is set.
    EXPECT_FALSE(target.areValuesChanged());

    QxMaterialState copy(source);
    EXPECT_FALSE(copy.areValuesChanged());
    EXPECT_EQ(copy.getShininess(), 3.0f);
}

namespace {

// One row of the table below. Returning untyped pointers lets states of different classes share a
// table, and the test needs nothing more than their addresses.
struct Kind
{
    const char* name;
    std::function<const void*(QxStateSet&)> edit;
    std::function<const void*(const QxStateSet&)> get;
    std::function<bool(const QxStateSet&)> owns;
};

// Builds a row from three member functions of the set. State is deduced from both edit and get, so
// a pair that names two different classes does not compile. The lambdas capture the member
// pointers by value, since they are called after this function has returned.
template <class State>
Kind kindOf(const char* name, State* (QxStateSet::*edit)(), State* (QxStateSet::*get)() const,
            bool (QxStateSet::*owns)() const)
{
    return Kind{name, [edit](QxStateSet& set) -> const void* { return (set.*edit)(); },
                [get](const QxStateSet& set) -> const void* { return (set.*get)(); },
                [owns](const QxStateSet& set) { return (set.*owns)(); }};
}

} // namespace

// Every kind, and the program, resolve through a chain of sets to the nearest set that holds one.
TEST(StateSet, EveryKindAndTheProgramResolveThroughTheChain)
{
    QxRefPtr<QxStateSet> technique = new QxStateSet;
    QxRefPtr<QxStateSet> instance = new QxStateSet(*technique);
    QxRefPtr<QxStateSet> copy = new QxStateSet(*instance);
    // A kind of state without a row here is not covered by this test.
    const Kind kinds[] = {
        kindOf("alpha", &QxStateSet::editAlphaState, &QxStateSet::getAlphaState, &QxStateSet::hasOwnAlphaState),
        kindOf("blend", &QxStateSet::editBlendState, &QxStateSet::getBlendState, &QxStateSet::hasOwnBlendState),
        kindOf("cull", &QxStateSet::editCullState, &QxStateSet::getCullState, &QxStateSet::hasOwnCullState),
        kindOf("clear", &QxStateSet::editClearState, &QxStateSet::getClearState, &QxStateSet::hasOwnClearState),
        kindOf("colorMask", &QxStateSet::editColorMaskState, &QxStateSet::getColorMaskState,
               &QxStateSet::hasOwnColorMaskState),
        kindOf("depth", &QxStateSet::editDepthState, &QxStateSet::getDepthState, &QxStateSet::hasOwnDepthState),
        kindOf("fog", &QxStateSet::editFogState, &QxStateSet::getFogState, &QxStateSet::hasOwnFogState),
        kindOf("lighting", &QxStateSet::editLightingState, &QxStateSet::getLightingState,
               &QxStateSet::hasOwnLightingState),
        kindOf("material", &QxStateSet::editMaterialState, &QxStateSet::getMaterialState,
               &QxStateSet::hasOwnMaterialState),
        kindOf("stencil", &QxStateSet::editStencilState, &QxStateSet::getStencilState,
               &QxStateSet::hasOwnStencilState),
        kindOf("wire", &QxStateSet::editWireState, &QxStateSet::getWireState, &QxStateSet::hasOwnWireState),
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // Each kind starts with no state anywhere in the chain. Creating one in the technique
        // makes it visible two levels down without the copy owning it; creating one in the
        // instance then hides it from the copy but not from the technique.
        EXPECT_EQ(kind.get(*copy), nullptr);
        const void* own = kind.edit(*technique);
        EXPECT_EQ(kind.get(*copy), own);
        EXPECT_FALSE(kind.owns(*copy));
        EXPECT_TRUE(kind.owns(*technique));
        // The name override is a keyword only within member declarations, so it can be used for a
        // variable here.
        const void* override = kind.edit(*instance);
        EXPECT_NE(override, own);
        EXPECT_EQ(kind.get(*copy), override);
        EXPECT_EQ(kind.get(*technique), own);
    }

    QxRefPtr<QxGraphicsProgram> program = new QxGraphicsProgram;
    // The program follows the same rule as the states: the nearest one wins, and setting null on
    // the instance uncovers the technique's again.
    technique->setProgram(program.get());
    EXPECT_EQ(copy->getProgram(), program.get());
    QxRefPtr<QxGraphicsProgram> special = new QxGraphicsProgram;
    instance->setProgram(special.get());
    EXPECT_EQ(copy->getProgram(), special.get());
    instance->setProgram(nullptr);
    EXPECT_EQ(copy->getProgram(), program.get());
}

TEST(StateSet, ChildrenDeriveParametersOnlyWhenTheParentHasThem)
{
    QxRefPtr<QxStateSet> bare = new QxStateSet;
    // The temporary reference holds the child until the end of the statement and then releases it.
    EXPECT_EQ(QxRefPtr<QxStateSet>(new QxStateSet(*bare))->getShaderParameters(), nullptr);

    QxRefPtr<QxStateSet> technique = new QxStateSet;
    technique->setShaderParameters(new QxShaderParameters(0, 1));
    QxRefPtr<QxShaderValue> alpha = new QxShaderValue(QxShaderValue::eCT_Float1);
    technique->getShaderParameters()->setValue(0, "uAlpha", alpha.get());
    // The technique's parameters and their value are in place before the instance is built from
    // it.
    QxRefPtr<QxStateSet> instance = new QxStateSet(*technique);
    QxShaderParameters* parameters = instance->getShaderParameters();
    ASSERT_NE(parameters, nullptr);
    // Unlike a state, which is shared until edited, the parameters get an object of their own at
    // once, with the technique's as its parent. The value inside is still the shared one until
    // editValue copies it.
    EXPECT_NE(parameters, technique->getShaderParameters());
    EXPECT_EQ(parameters->getParent(), technique->getShaderParameters());
    EXPECT_EQ(parameters->getValue(0), alpha.get());
    EXPECT_NE(parameters->editValue(0), alpha.get());
}

TEST(RenderStates, NamesParseExactlyAndUnknownTextGivesZero)
{
    // The parser is kept as a std::function so that plain static functions and lambdas fit in the
    // same table.
    struct Case
    {
        const char* what;
        std::function<int(const std::string&)> parse;
        const char* text;
        int expected;
    };
    // An unknown name gives 0, which is also the number of eNEVER, so the result alone cannot tell
    // the two apart. Source and destination factors have separate name lists, each with its own
    // prefix, and the saturate factor exists for the source alone. The clear bits need a lambda
    // for the conversion to int.
    const Case cases[] = {
        {"compare", &QxAlphaState::parseCompareFunc, "eALWAYS", 7},
        {"compare", &QxDepthState::parseCompareFunc, "eLEQUAL", 3},
        {"compare, empty text: eNEVER, not the class default", &QxDepthState::parseCompareFunc, "", 0},
        {"compare, other case", &QxStencilState::parseCompareFunc, "eless", 0},
        {"stencil op", &QxStencilState::parseStencilOp, "eDECREMENT", 4},
        {"stencil op, short name", &QxStencilState::parseStencilOp, "eINCR", 0},
        {"source factor", &QxBlendState::parseSrcBlend, "eSRC_SRC_ALPHA_SATURATE", 8},
        {"destination factor", &QxBlendState::parseDstBlend, "eDST_CONSTANT_ALPHA", 10},
        {"no saturate on the destination", &QxBlendState::parseDstBlend, "eDST_SRC_ALPHA_SATURATE", 0},
        {"destination name for the source", &QxBlendState::parseSrcBlend, "eDST_ONE", 0},
        {"fog", &QxFogState::parseFogMode, "eFOG_EXP2", 2},
        {"fog, trailing space", &QxFogState::parseFogMode, "eFOG_EXP ", 0},
        {"clear bit", [](const std::string& t) { return static_cast<int>(QxClearState::parseClearBits(t)); },
         "eStencilBuffer", 4},
        {"clear bit, unknown: no buffer",
         [](const std::string& t) { return static_cast<int>(QxClearState::parseClearBits(t)); }, "eAll", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.parse(c.text), c.expected) << c.what << ": " << c.text;
}

TEST(RenderStates, DefaultsOfTheRemainingKinds)
{
    QxCullState cull;
    EXPECT_TRUE(cull.isEnabled() && cull.isCounterClockwise());
    QxDepthState depth;
    EXPECT_TRUE(depth.isEnabled() && depth.isWritable());
    // The default comparison is eLESS, which differs from the eNEVER that parsing an empty text
    // gives.
    EXPECT_EQ(depth.getFunction(), QxAlphaState::eLESS);
    QxStencilState stencil;
    EXPECT_EQ(stencil.getFunction(), QxAlphaState::eNEVER);
    // Both masks start with their 32 bits set.
    EXPECT_EQ(stencil.getMask(), 0xffffffffu);
    EXPECT_EQ(stencil.getWriteMask(), 0xffffffffu);
    EXPECT_FALSE(stencil.isEnabled());
    QxFogState fog;
    EXPECT_EQ(fog.getEnd(), 1.0f);
    EXPECT_EQ(fog.getDensity(), 1.0f);
    EXPECT_EQ(fog.getColor(), QxVec4f(0, 0, 0, 1));
    QxClearState clear;
    EXPECT_EQ(clear.getBits(), 0u);
    EXPECT_EQ(clear.getColor(), QxVec4f(0, 0, 0, 1));
    QxColorMaskState mask;
    // The negated condition holds only if the state is disabled and both of the masks read here
    // are off.
    EXPECT_FALSE(mask.isEnabled() || mask.getRedMask() || mask.getAlphaMask());
    EXPECT_FALSE(QxWireState().isEnabled());
    QxCullState front;
    // States compare by their contents, so changing the winding alone is enough to make the two
    // differ.
    front.setCounterClockwise(false);
    EXPECT_NE(front, cull);
}

// Bound values receive the fields and move their versions on by two; unbound slots are skipped.
TEST(RenderStates, UpdateShaderValuesWritesTheBoundValues)
{
    QxMaterialState material;
    // Nothing is bound yet, and the flag is raised all the same.
    material.updateShaderValues();
    EXPECT_TRUE(material.areValuesChanged());

    QxRefPtr<QxShaderValue> diffuse = new QxShaderValue(QxShaderValue::eCT_Float4);
    QxRefPtr<QxShaderValue> shininess = new QxShaderValue(QxShaderValue::eCT_Float1);
    material.setBoundValue(QxMaterialState::eDiffuseValue, diffuse.get());
    material.setBoundValue(QxMaterialState::eShininessValue, shininess.get());
    // This index is one past the last slot, so the call has to be ignored. The version of 2
    // checked below also shows that diffuse is not written a second time.
    material.setBoundValue(QxMaterialState::eBoundValueCount, diffuse.get());
    material.setDiffuse(QxVec4f(0.1f, 0.2f, 0.3f, 0.4f));
    material.setShininess(12.0f);
    // Clearing the flag after the setters makes sure that the true below comes from
    // updateShaderValues.
    material.clearValuesChanged();
    material.updateShaderValues();
    EXPECT_TRUE(material.areValuesChanged());
    // The floats are copied unchanged, so they can be compared exactly, even 0.1.
    EXPECT_EQ(QxVec4f(diffuse->getFloats()), QxVec4f(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(shininess->getFloats()[0], 12.0f);
    EXPECT_EQ(diffuse->getVersion(), 2);
    EXPECT_EQ(QxMaterialState(material).getBoundValue(QxMaterialState::eDiffuseValue), nullptr);

    QxLightState light;
    // The direction goes into a value of three components, the cutoff into a single float.
    QxRefPtr<QxShaderValue> direction = new QxShaderValue(QxShaderValue::eCT_Float3);
    QxRefPtr<QxShaderValue> cutoff = new QxShaderValue(QxShaderValue::eCT_Float1);
    light.setBoundValue(QxLightState::eDirectionValue, direction.get());
    light.setBoundValue(QxLightState::eCutoffValue, cutoff.get());
    light.setDirection(QxVec3f(1, 0, 0));
    light.setCutoff(45.0f);
    light.clearValuesChanged();
    light.updateShaderValues();
    EXPECT_TRUE(light.areValuesChanged());
    EXPECT_EQ(QxVec3f(direction->getFloats()), QxVec3f(1, 0, 0));
    EXPECT_EQ(cutoff->getFloats()[0], 45.0f);
    EXPECT_EQ(cutoff->getVersion(), 2);

    // Copies share the spot sampler and start without bound values; assignment keeps the target's.
    QxLightState copy(light);
    EXPECT_EQ(copy.getSpotSampler(), light.getSpotSampler());
    EXPECT_EQ(copy.getBoundValue(QxLightState::eCutoffValue), nullptr);
    // The light's own flag is set at this point, so the copy did not take it over.
    EXPECT_FALSE(copy.areValuesChanged());
    QxLightState other;
    EXPECT_NE(other.getSpotSampler(), light.getSpotSampler());
    // Other is a new light, so the cutoff goes from 45 back to 180. The sampler is shared with the
    // source and not duplicated, while the binding made above stays with the target.
    light = other;
    EXPECT_EQ(light.getSpotSampler(), other.getSpotSampler());
    EXPECT_EQ(light.getBoundValue(QxLightState::eCutoffValue), cutoff.get());
    EXPECT_EQ(light.getCutoff(), 180.0f);
}
