#pragma once

#include "foundation/QxRefPtr.h"
#include "renderer/QxGraphicsProgram.h"
#include "renderer/QxVertexFormat.h"

#include <cstdint>

#include <vulkan/vulkan.h>

class QxStateSet;

// The Vulkan compare operation of a depth function (QxAlphaState::CompareFunc 0 to 7: never, less, equal,
// less-or-equal, greater, not-equal, greater-or-equal, always); VK_COMPARE_OP_MAX_ENUM (0x7FFFFFFF) for any
// other value.
VkCompareOp toVkCompareOp(int function);
// The Vulkan topology of a primitive type (QxGeometry::Type 1 to 6: points, lines, line strip, triangles,
// triangle strip, triangle fan); VK_PRIMITIVE_TOPOLOGY_MAX_ENUM (0x7FFFFFFF) for any other value, 0 (no
// type) included.
VkPrimitiveTopology toVkPrimitiveTopology(int type);

// What a Vulkan graphics pipeline is built from, derived from a draw's state set, vertex format and primitive
// type: the key of the context's pipeline cache. Two draws whose keys are equivalent under
// operator< share one pipeline, so everything a pipeline bakes in takes part in the ordering: the vertex
// layout in full (types, semantics, offsets, secondary indices and stride), the primitive type, the switches
// that become the programs' specialisation constants, the fixed-function flags and the program. Values of
// the parameters take no part except where they select a switch ("uAlphaTexture"); a blend state's factors,
// and the stencil, clear, colour-mask and material states play no part, and the alpha, fog and lighting states
// only where they switch a step of the programs on. The draw's values may then switch steps off again
// (dropIdleSteps) where they leave them nothing to do.
//
// "The chain" is the state set followed by its ancestors: the first that holds a state of a kind (or a
// program) wins, and a missing kind gives the default noted with its field. The program is held by reference,
// so that a cached key never names a program that died and whose address a new one took.
class QxVkPipelineKey
{
public:
    // A copy of the draw's vertex format (formats are immutable, and a key outlives the draw).
    struct VertexLayout
    {
        int mAttributeCount = 0;
        QxVertexFormat::Attribute mAttributes[QxVertexFormat::mscMaxAttributes];
        int mStride = 0;
    };

    QxVkPipelineKey() = default;
    // `type` is the geometry's primitive type (QxGeometry::Type).
    QxVkPipelineKey(const QxStateSet& stateSet, const QxVertexFormat& format, int type);

    // What a draw's values leave with nothing to do (QxVkStateSet::idleSteps, the vertex buffer's colours).
    enum IdleStep : unsigned
    {
        // The colour matrix is the identity.
        eIdentityColorMatrix = 1u << 0,
        // The uniform colour is opaque white.
        eWhiteUniformColor = 1u << 1,
        // The layer's alpha, the object's alpha and the uniform colour's alpha are 1.
        eOpaqueValues = 1u << 2,
        // Every vertex colour's alpha is 1.
        eOpaqueVertices = 1u << 3,
        // The texture sampled has alpha 1 in every texel (QxVkTexture::isOpaque).
        eOpaqueTexture = 1u << 4
    };
    // Switches off the steps `idle` leaves without effect: the colour matrix, the uniform colour, and blending
    // where every fragment is opaque (no colour matrix, opaque values and vertex colours, and untextured or an
    // opaque texture giving colour and alpha, not an alpha texture), since an opaque fragment blended over the
    // target gives the fragment itself (its alpha clamped to 1). A pass that may take the one product
    // P x V x W (mTakesProduct) takes it where neither fog nor lighting needs eye space.
    void dropIdleSteps(unsigned idle);

    // The strict weak ordering of the cache: sampler units, then the vertex layout (attribute count, then per
    // attribute type, semantic, offset and secondary index, then the stride), the primitive type, the seventeen
    // flags in the order of the members below (false before true), the depth function and the program's
    // address.
    bool operator<(const QxVkPipelineKey& other) const;

    // The number of sampler units of the state set's own shader parameters; 0 without parameters.
    int64_t mSamplerUnits = 0;
    VertexLayout mVertexFormat;
    int mGeometryType = 0;
    // The format has a colour (normal) attribute of secondary index 0; the colour only where the parameters
    // hold no value named "uHasColor" or one whose data begin with a non-zero 32-bit integer (a technique
    // declaring it multiplies by the vertex colour only when asked to).
    bool mHasColor = false;
    bool mHasNormal = false;
    // Sampler units and a first-texture-coordinate attribute of secondary index 0, or texture coordinates
    // from the world position.
    bool mTextured = false;
    // The parameters declare "cWorldTexCoord": texture coordinates come from the world position, and the
    // vertex colour is not read.
    bool mWorldTexCoord = false;
    // The parameters hold a value named "uUniformColor", not dropped as white.
    bool mUniformColor = false;
    // The parameters hold a value named "uAlphaTexture" whose data begin with a non-zero 32-bit integer.
    bool mAlphaTexture = false;
    // The parameters hold a value named "uCMatrix" (the colour matrix every technique declares by that name),
    // not dropped as the identity.
    bool mColorMatrix = false;
    // The parameters declare "uAlphaTest" and the chain's alpha state is enabled.
    bool mAlphaTest = false;
    // The parameters declare "uFogDensity" and the chain's fog state is enabled with a density above 0.
    bool mFog = false;
    // The parameters declare "uNumLights" (a technique that lights) and the chain's lighting state has lights.
    bool mLighting = false;
    // The parameters declare "cPVWMatrix": the pass may place its vertices by the one product P x V x W, as
    // the other back end's program of the technique does without fog or lighting. Passes drawn over each
    // other at nearly equal depths rely on each being placed as there. Takes no part in the ordering (a key
    // differs by mPVWMatrix where it matters).
    bool mTakesProduct = false;
    // The vertex stage places vertices by the one product P x V x W of the model block (computed in double);
    // else by the camera block's P and V and the block's W, three products a vertex. False in a key as made,
    // set by dropIdleSteps.
    bool mPVWMatrix = false;
    // The chain's wire state is enabled; false without one.
    bool mWire = false;
    // The chain's cull state: front faces wound counter-clockwise (else clockwise), and culling enabled; both
    // true without one.
    bool mCullBack = true;
    bool mCullEnabled = true;
    // The chain's blend state is enabled, and not dropped for opaque fragments; false without one.
    bool mBlend = false;
    // The chain's depth state: test, writes and compare function (QxAlphaState::CompareFunc); test and writes
    // on with "less" without one.
    bool mDepthTest = true;
    bool mDepthWrite = true;
    int mDepthFunction = 1;
    // The chain's program; null when none.
    QxRefPtr<QxGraphicsProgram> mProgram;
};
