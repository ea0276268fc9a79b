/*
 * Condenses a draw's state set, vertex format and primitive type into an ordered key for a
 * pipeline cache. The constructor copies the layout and turns parameter names and render states
 * into flags; dropIdleSteps then adjusts the flags to the draw's values, and operator< compares
 * the outcome. That adjustment has to come before the key enters an ordered container, since a
 * later change would break the container's order. The two enum converters stand apart from the
 * key.
 */
#include "renderer/vulkan/QxVkPipelineKey.h"

#include "renderer/QxGraphicsProgram.h"
#include "renderstates/QxAlphaState.h"
#include "renderstates/QxBlendState.h"
#include "renderstates/QxCullState.h"
#include "renderstates/QxDepthState.h"
#include "renderstates/QxFogState.h"
#include "renderstates/QxLightingState.h"
#include "renderstates/QxStateSet.h"
#include "renderstates/QxWireState.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"

#include <cstring>
#include <tuple>

namespace {

bool hasAttribute(const QxVertexFormat& format, int semantic)
{
    return format.findAttribute(semantic, 0) != nullptr;
}

// Null both without parameters and for an undeclared name, so one pointer answers whether a value
// exists and what it holds.
const QxShaderValue* findValue(const QxShaderParameters* parameters, const char* name)
{
    if (!parameters)
        return nullptr;
    const int index = parameters->getValueIndex(name);
    return index < 0 ? nullptr : parameters->getValue(index);
}

// Whether the value's data begin with a non-zero 32-bit integer.
bool isSet(const QxShaderValue& value)
{
    int32_t first = 0;
    // A value shorter than 4 bytes or without data counts as not set. Only the bits are tested, so
    // a float 0.5 counts as set too.
    if (value.getByteSize() >= static_cast<int>(sizeof first) && value.getData())
        std::memcpy(&first, value.getData(), sizeof first);
    return first != 0;
}

// Compares two tuples of the same shape; -1, 0 or 1.
template <class T> int compare(const T& a, const T& b)
{
    if (a < b)
        return -1;
    return b < a ? 1 : 0;
}

} // namespace

VkCompareOp toVkCompareOp(int function)
{
    // The engine's numbers match Vulkan's, so a cast is enough: 3 becomes
    // VK_COMPARE_OP_LESS_OR_EQUAL.
    return function >= 0 && function <= 7 ? static_cast<VkCompareOp>(function) : VK_COMPARE_OP_MAX_ENUM;
}

VkPrimitiveTopology toVkPrimitiveTopology(int type)
{
    // Engine types start at 1 and Vulkan topologies at 0: 4 (triangles) becomes 3,
    // VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST.
    return type >= 1 && type <= 6 ? static_cast<VkPrimitiveTopology>(type - 1) : VK_PRIMITIVE_TOPOLOGY_MAX_ENUM;
}

QxVkPipelineKey::QxVkPipelineKey(const QxStateSet& stateSet, const QxVertexFormat& format, int type)
    : mGeometryType(type)
{
    // The count must not exceed mscMaxAttributes, the length of the key's array.
    mVertexFormat.mAttributeCount = format.getAttributeCount();
    for (int i = 0; i < mVertexFormat.mAttributeCount; ++i)
        mVertexFormat.mAttributes[i] = format.getAttribute(i);
    mVertexFormat.mStride = format.getStride();

    const QxShaderParameters* parameters = stateSet.getShaderParameters();
    mSamplerUnits = parameters ? parameters->getSamplerCount() : 0;
    mWorldTexCoord = findValue(parameters, "cWorldTexCoord") != nullptr;
    const QxShaderValue* hasColor = findValue(parameters, "uHasColor");
    // For a format with colours and no world texture coordinates, an absent uHasColor means yes, 1
    // means yes and 0 means no.
    mHasColor = !mWorldTexCoord && hasAttribute(format, QxVertexFormat::eColor) && (!hasColor || isSet(*hasColor));
    mHasNormal = hasAttribute(format, QxVertexFormat::eNormal);
    mTextured = mSamplerUnits != 0 && (mWorldTexCoord || hasAttribute(format, QxVertexFormat::eTexCoord0));
    mUniformColor = findValue(parameters, "uUniformColor") != nullptr;
    if (const QxShaderValue* alphaTexture = findValue(parameters, "uAlphaTexture"))
        mAlphaTexture = isSet(*alphaTexture);
    mColorMatrix = findValue(parameters, "uCMatrix") != nullptr;
    mTakesProduct = findValue(parameters, "cPVWMatrix") != nullptr;
    // An enabled state is not enough: alpha test, fog and lighting each also need their parameter
    // declared. Switching such a state therefore does not split the cache for techniques that lack
    // the parameter.
    if (const QxAlphaState* alpha = stateSet.getAlphaState())
        mAlphaTest = alpha->isEnabled() && findValue(parameters, "uAlphaTest") != nullptr;
    if (const QxFogState* fog = stateSet.getFogState())
        mFog = fog->isEnabled() && fog->getDensity() > 0.0f && findValue(parameters, "uFogDensity") != nullptr;
    if (const QxLightingState* lighting = stateSet.getLightingState())
        mLighting = lighting->getNumLights() > 0 && findValue(parameters, "uNumLights") != nullptr;

    if (const QxWireState* wire = stateSet.getWireState())
        mWire = wire->isEnabled();
    if (const QxCullState* cull = stateSet.getCullState()) {
        mCullBack = cull->isCounterClockwise();
        mCullEnabled = cull->isEnabled();
    }
    if (const QxBlendState* blend = stateSet.getBlendState())
        mBlend = blend->isEnabled();
    if (const QxDepthState* depth = stateSet.getDepthState()) {
        mDepthTest = depth->isEnabled();
        mDepthWrite = depth->isWritable();
        mDepthFunction = depth->getFunction();
    } else {
        // Test and writes keep their member defaults, both true.
        mDepthFunction = QxAlphaState::eLESS;
    }
    mProgram = stateSet.getProgram();
}

void QxVkPipelineKey::dropIdleSteps(unsigned idle)
{
    // Has to come before the opacity test below, which reads mColorMatrix: an identity matrix
    // still flagged there would keep blending on.
    if (idle & eIdentityColorMatrix)
        mColorMatrix = false;
    if (idle & eWhiteUniformColor)
        mUniformColor = false;
    const bool opaqueTexture = !mTextured || ((idle & eOpaqueTexture) && !mAlphaTexture);
    // A textured draw with vertex colours, opaque values and an opaque texture, but without
    // eOpaqueVertices, keeps its blending; adding that bit clears mBlend. The flag is only ever
    // cleared here, so a draw that did not blend is unaffected.
    const bool opaque =
        (idle & eOpaqueValues) && opaqueTexture && !mColorMatrix && (!mHasColor || (idle & eOpaqueVertices));
    if (opaque)
        mBlend = false;
    // Independent of the idle bits: even a call with 0 can set mPVWMatrix, while a key that skips
    // the call keeps it false.
    if (mTakesProduct && !mFog && !mLighting)
        mPVWMatrix = true;
}

// Returns at the first member that differs, so a later one decides only between keys equal in all
// before it. A new field that a pipeline bakes in must be compared here too, or draws that differ
// in it would share a pipeline.
bool QxVkPipelineKey::operator<(const QxVkPipelineKey& other) const
{
    if (int c = compare(static_cast<uint64_t>(mSamplerUnits), static_cast<uint64_t>(other.mSamplerUnits)))
        return c < 0;
    const VertexLayout& a = mVertexFormat;
    const VertexLayout& b = other.mVertexFormat;
    if (int c = compare(a.mAttributeCount, b.mAttributeCount))
        return c < 0;
    // The counts are equal by now, so one bound serves both arrays, and entries past it take no
    // part.
    for (int i = 0; i < a.mAttributeCount; ++i) {
        const QxVertexFormat::Attribute& x = a.mAttributes[i];
        const QxVertexFormat::Attribute& y = b.mAttributes[i];
        if (int c = compare(std::tie(x.mType, x.mSemantic, x.mOffset, x.mIndex),
                            std::tie(y.mType, y.mSemantic, y.mOffset, y.mIndex)))
            return c < 0;
    }
    if (int c = compare(a.mStride, b.mStride))
        return c < 0;
    if (int c = compare(mGeometryType, other.mGeometryType))
        return c < 0;
    const auto flags = [](const QxVkPipelineKey& s) {
        // Tuples compare in the order listed, so a key without mHasColor sorts before one with it,
        // whatever the flags after it say.
        return std::make_tuple(s.mHasColor, s.mHasNormal, s.mTextured, s.mWorldTexCoord, s.mUniformColor,
                               s.mAlphaTexture, s.mColorMatrix, s.mAlphaTest, s.mFog, s.mLighting, s.mPVWMatrix,
                               s.mWire, s.mCullBack, s.mCullEnabled, s.mBlend, s.mDepthTest, s.mDepthWrite);
    };
    if (int c = compare(flags(*this), flags(other)))
        return c < 0;
    if (int c = compare(mDepthFunction, other.mDepthFunction))
        return c < 0;
    // Compared as integers because C++ guarantees no order for < on unrelated pointers. Equal
    // addresses give false in both directions, which is what makes two keys equivalent and lets
    // them share a cache entry.
    return reinterpret_cast<uintptr_t>(mProgram.get()) < reinterpret_cast<uintptr_t>(other.mProgram.get());
}
