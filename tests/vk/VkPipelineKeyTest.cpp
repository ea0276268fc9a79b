// The pipeline cache's key: what it is made of, its ordering, and the enumeration tables of its fields.

#include "VkPipelineTestSupport.h"

#include "renderstates/QxAlphaState.h"
#include "renderstates/QxBlendState.h"
#include "renderstates/QxColorMaskState.h"
#include "renderstates/QxCullState.h"
#include "renderstates/QxDepthState.h"
#include "renderstates/QxFogState.h"
#include "renderstates/QxStencilState.h"
#include "renderstates/QxWireState.h"

#include <gtest/gtest.h>

#include <vulkan/vulkan.h>

// What a key is made of: each case changes the base draw in one respect; the keys must be equivalent
// exactly when a pipeline built for one serves the other (the values of the parameters, the blend factors
// and the states a pipeline does not bake in take no part; the vertex layout takes part in full).
TEST(VkPipelineKey, KeysDifferExactlyWhereAPipelineWould)
{
    QxRefPtr<QxGraphicsProgram> program = new QxGraphicsProgram();
    QxRefPtr<QxGraphicsProgram> other = new QxGraphicsProgram();
    PipelineDraw base;
    base.mProgram = program.get();
    base.mStates = [](QxStateSet& s) { s.editCullState()->setCounterClockwise(true); };

    const struct
    {
        const char* mName;
        std::function<void(PipelineDraw&)> mChange;
        bool mShares;
    } cases[] = {
        {"other values", [](PipelineDraw& d) { d.mAlpha = 0.25f; }, true},
        {"the states on a parent", [](PipelineDraw& d) { d.mStatesOnParent = true; }, true},
        {"blend factors of a disabled blend state",
         [](PipelineDraw& d) {
             d.mStates = [](QxStateSet& s) {
                 s.editCullState()->setCounterClockwise(true);
                 s.editBlendState()->setSrcBlend(QxBlendState::eSRC_ONE);
                 s.editBlendState()->setEnabled(false);
             };
         },
         true},
        {"alpha, stencil, fog and colour-mask states",
         [](PipelineDraw& d) {
             d.mStates = [](QxStateSet& s) {
                 s.editCullState()->setCounterClockwise(true);
                 s.editAlphaState()->setEnabled(true);
                 s.editStencilState()->setEnabled(true);
                 s.editFogState()->setEnabled(true);
                 s.editColorMaskState()->setEnabled(true);
             };
         },
         true},
        {"another offset", [](PipelineDraw& d) { d.mShift = 4; }, false},
        {"another secondary index", [](PipelineDraw& d) { d.mLastIndex = 1; }, false},
        {"another component type", [](PipelineDraw& d) { d.mFormat = "P3fT02fC4f"; }, false},
        {"another attribute order", [](PipelineDraw& d) { d.mFormat = "P3fC4bT02f"; }, false},
        {"no colour attribute", [](PipelineDraw& d) { d.mFormat = "P3fT02f"; }, false},
        {"another primitive type", [](PipelineDraw& d) { d.mType = QxGeometry::eLines; }, false},
        {"no sampler", [](PipelineDraw& d) { d.mSamplers = 0; }, false},
        {"two samplers", [](PipelineDraw& d) { d.mSamplers = 2; }, false},
        {"an alpha texture", [](PipelineDraw& d) { d.mAlphaTexture = 1; }, false},
        // A pass declaring "uHasColor" reads the vertex colour only while it is set.
        {"uHasColor set",
         [](PipelineDraw& d) {
             d.mValues.push_back("uHasColor");
             d.mHasColor = 1;
         },
         true},
        {"uHasColor unset", [](PipelineDraw& d) { d.mValues.push_back("uHasColor"); }, false},
        // Whether a pass may take the product decides only what dropIdleSteps makes of the key.
        {"cPVWMatrix declared", [](PipelineDraw& d) { d.mValues.push_back("cPVWMatrix"); }, true},
        {"no uniform colour",
         [](PipelineDraw& d) {
             d.mValues = {"uAlpha", "uAlphaTexture", "uCMatrix"};
         },
         false},
        {"no colour matrix",
         [](PipelineDraw& d) {
             d.mValues = {"uAlpha", "uUniformColor", "uAlphaTexture"};
         },
         false},
        {"wire", [](PipelineDraw& d) { d.mStates = [](QxStateSet& s) { s.editWireState()->setEnabled(true); }; },
         false},
        {"no culling",
         [](PipelineDraw& d) { d.mStates = [](QxStateSet& s) { s.editCullState()->setEnabled(false); }; }, false},
        {"clockwise front faces",
         [](PipelineDraw& d) { d.mStates = [](QxStateSet& s) { s.editCullState()->setCounterClockwise(false); }; },
         false},
        {"blending",
         [](PipelineDraw& d) {
             d.mStates = [](QxStateSet& s) {
                 s.editCullState()->setCounterClockwise(true);
                 s.editBlendState()->setEnabled(true);
             };
         },
         false},
        {"no depth test",
         [](PipelineDraw& d) { d.mStates = [](QxStateSet& s) { s.editDepthState()->setEnabled(false); }; }, false},
        {"no depth writes",
         [](PipelineDraw& d) { d.mStates = [](QxStateSet& s) { s.editDepthState()->setWritable(false); }; },
         false},
        {"another depth function",
         [](PipelineDraw& d) {
             d.mStates = [](QxStateSet& s) { s.editDepthState()->setFunction(QxAlphaState::eLEQUAL); };
         },
         false},
    };
    const QxVkPipelineKey key = base.key();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        PipelineDraw changed = base;
        c.mChange(changed);
        EXPECT_EQ(equivalent(key, changed.key()), c.mShares);
    }
    PipelineDraw otherProgram = base;
    otherProgram.mProgram = other.get();
    EXPECT_FALSE(equivalent(key, otherProgram.key()));
    // The stride is a part of the vertex layout too (formats give it with their attributes, so it is set
    // directly here).
    QxVkPipelineKey strided = key;
    strided.mVertexFormat.mStride += 4;
    EXPECT_FALSE(equivalent(key, strided));
    EXPECT_TRUE(key < strided || strided < key);
}

// The switches and fixed-function flags a key holds, and their defaults when the chain has no state of a
// kind.
TEST(VkPipelineKey, FlagsAndDefaults)
{
    PipelineDraw plain;
    plain.mValues = {"uColorMatrix"};
    plain.mSamplers = 0;
    const QxVkPipelineKey s = plain.key();
    EXPECT_TRUE(s.mHasColor);
    EXPECT_FALSE(s.mHasNormal);
    // Texture coordinates without a sampler draw untextured.
    EXPECT_FALSE(s.mTextured);
    EXPECT_FALSE(s.mUniformColor);
    // Only "uCMatrix" switches the colour matrix on: the techniques declare it by that name.
    EXPECT_FALSE(s.mColorMatrix);
    EXPECT_FALSE(s.mWire);
    EXPECT_TRUE(s.mCullEnabled);
    EXPECT_TRUE(s.mCullBack);
    EXPECT_FALSE(s.mBlend);
    EXPECT_TRUE(s.mDepthTest);
    EXPECT_TRUE(s.mDepthWrite);
    EXPECT_EQ(s.mDepthFunction, QxAlphaState::eLESS);
    EXPECT_EQ(s.mProgram.get(), nullptr);

    PipelineDraw full;
    full.mFormat = "P3fN3fT02fC4b";
    full.mAlphaTexture = 1;
    const QxVkPipelineKey f = full.key();
    EXPECT_TRUE(f.mHasNormal);
    EXPECT_TRUE(f.mTextured);
    EXPECT_TRUE(f.mUniformColor);
    EXPECT_TRUE(f.mAlphaTexture);
    EXPECT_TRUE(f.mColorMatrix);
    EXPECT_EQ(f.mSamplerUnits, 1);
    EXPECT_EQ(f.mVertexFormat.mAttributeCount, 4);
    EXPECT_EQ(f.mVertexFormat.mStride, 12 + 12 + 8 + 4);

    // A colour of secondary index 1 is not the vertex colour.
    PipelineDraw second;
    second.mLastIndex = 1;
    EXPECT_FALSE(second.key().mHasColor);
}

// What dropIdleSteps leaves of a full key: blending only where every fragment is opaque (an opaque texture
// counts, an alpha texture or a colour matrix does not); positions by P x V x W for a pass that may take the
// product, unless fog or lighting needs eye space.
TEST(VkPipelineKey, IdleStepsAreDroppedOnlyWhereTheyChangeNothing)
{
    using Key = QxVkPipelineKey;
    const unsigned opaque = Key::eOpaqueValues | Key::eOpaqueVertices;
    const struct
    {
        const char* mName;
        std::function<void(Key&)> mKey;
        unsigned mIdle;
        bool mBlend;
        bool mPVWMatrix = true;
    } cases[] = {
        {"untextured, opaque", [](Key&) {}, opaque, false},
        {"untextured, translucent vertices", [](Key&) {}, Key::eOpaqueValues, true},
        {"untextured, translucent values", [](Key&) {}, Key::eOpaqueVertices, true},
        {"opaque texture", [](Key& k) { k.mTextured = true; }, opaque | Key::eOpaqueTexture, false},
        {"translucent texture", [](Key& k) { k.mTextured = true; }, opaque, true},
        {"opaque alpha texture",
         [](Key& k) {
             k.mTextured = true;
             k.mAlphaTexture = true;
         },
         opaque | Key::eOpaqueTexture, true},
        {"opaque texture, colour matrix",
         [](Key& k) {
             k.mTextured = true;
             k.mColorMatrix = true;
         },
         opaque | Key::eOpaqueTexture, true},
        {"opaque texture, identity colour matrix",
         [](Key& k) {
             k.mTextured = true;
             k.mColorMatrix = true;
         },
         opaque | Key::eOpaqueTexture | Key::eIdentityColorMatrix, false},
        {"fog", [](Key& k) { k.mFog = true; }, opaque, false, false},
        {"lighting", [](Key& k) { k.mLighting = true; }, opaque, false, false},
        {"a pass that does not take the product", [](Key& k) { k.mTakesProduct = false; }, opaque, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        Key key;
        key.mHasColor = true;
        key.mBlend = true;
        key.mTakesProduct = true;
        c.mKey(key);
        EXPECT_FALSE(key.mPVWMatrix);
        key.dropIdleSteps(c.mIdle);
        EXPECT_EQ(key.mBlend, c.mBlend);
        EXPECT_EQ(key.mPVWMatrix, c.mPVWMatrix);
    }
}

TEST(VkPipelineTables, TopologyAndCompareOperation)
{
    const VkPrimitiveTopology topologies[] = {
        VK_PRIMITIVE_TOPOLOGY_MAX_ENUM,      VK_PRIMITIVE_TOPOLOGY_POINT_LIST,
        VK_PRIMITIVE_TOPOLOGY_LINE_LIST,     VK_PRIMITIVE_TOPOLOGY_LINE_STRIP,
        VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST, VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP,
        VK_PRIMITIVE_TOPOLOGY_TRIANGLE_FAN,  VK_PRIMITIVE_TOPOLOGY_MAX_ENUM,
        VK_PRIMITIVE_TOPOLOGY_MAX_ENUM};
    for (int type = 0; type <= 8; ++type)
        EXPECT_EQ(toVkPrimitiveTopology(type), topologies[type]) << type;
    EXPECT_EQ(toVkPrimitiveTopology(-1), VK_PRIMITIVE_TOPOLOGY_MAX_ENUM);
    EXPECT_EQ(static_cast<uint32_t>(toVkPrimitiveTopology(0)), 0x7FFFFFFFu);

    const VkCompareOp operations[] = {VK_COMPARE_OP_NEVER,
                                      VK_COMPARE_OP_LESS,
                                      VK_COMPARE_OP_EQUAL,
                                      VK_COMPARE_OP_LESS_OR_EQUAL,
                                      VK_COMPARE_OP_GREATER,
                                      VK_COMPARE_OP_NOT_EQUAL,
                                      VK_COMPARE_OP_GREATER_OR_EQUAL,
                                      VK_COMPARE_OP_ALWAYS};
    for (int function = 0; function <= 7; ++function)
        EXPECT_EQ(toVkCompareOp(function), operations[function]) << function;
    EXPECT_EQ(static_cast<uint32_t>(toVkCompareOp(8)), 0x7FFFFFFFu);
    EXPECT_EQ(toVkCompareOp(-1), VK_COMPARE_OP_MAX_ENUM);
}
