#pragma once

// Draws for the pipeline tests: a state set, a vertex format and a primitive type built from a few settings,
// so that cases differ from a base draw in one respect each.

#include "foundation/QxRefPtr.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxGraphicsProgram.h"
#include "renderer/QxVertexFormat.h"
#include "renderer/vulkan/QxVkPipelineKey.h"
#include "renderstates/QxStateSet.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"
#include "textures/QxTextureSampler.h"

#include <functional>
#include <string>
#include <vector>

// One draw's inputs to the pipeline cache.
struct PipelineDraw
{
    std::string mFormat = "P3fT02fC4b";
    int mType = QxGeometry::eTriangles;
    int mSamplers = 1;
    std::vector<std::string> mValues = {"uAlpha", "uUniformColor", "uAlphaTexture", "uCMatrix"};
    float mAlpha = 1.0f;
    int mAlphaTexture = 0;
    // The value of "uHasColor" where mValues names it.
    int mHasColor = 0;
    // Moves the second attribute this many bytes (the stride stays).
    int mShift = 0;
    // Secondary index of the last attribute.
    int mLastIndex = 0;
    // Applied to the pass's state set, or to its parent when mStatesOnParent is set.
    std::function<void(QxStateSet&)> mStates;
    bool mStatesOnParent = false;
    QxGraphicsProgram* mProgram = nullptr;

    QxRefPtr<QxStateSet> stateSet() const
    {
        QxRefPtr<QxStateSet> parent = new QxStateSet();
        if (mStates && mStatesOnParent)
            mStates(*parent);
        QxRefPtr<QxStateSet> set = mStatesOnParent ? new QxStateSet(*parent) : new QxStateSet();
        if (mStates && !mStatesOnParent)
            mStates(*set);
        set->setProgram(mProgram);
        QxRefPtr<QxShaderParameters> parameters =
            new QxShaderParameters(mSamplers, static_cast<int>(mValues.size()));
        for (int unit = 0; unit < mSamplers; ++unit)
            parameters->setSampler(unit, "sDiffuse", new QxTextureSampler());
        for (size_t i = 0; i < mValues.size(); ++i) {
            const std::string& name = mValues[i];
            const bool integer = name == "uAlphaTexture" || name == "uHasColor";
            auto* value = new QxShaderValue(integer                   ? QxShaderValue::eCT_Int1
                                            : name == "uAlpha"        ? QxShaderValue::eCT_Float1
                                            : name == "uUniformColor" ? QxShaderValue::eCT_Float4
                                                                      : QxShaderValue::eCT_Float4x4);
            if (name == "uAlpha")
                value->setFloats(&mAlpha, 1);
            if (name == "uAlphaTexture")
                *reinterpret_cast<int*>(value->getData()) = mAlphaTexture;
            if (name == "uHasColor")
                *reinterpret_cast<int*>(value->getData()) = mHasColor;
            parameters->setValue(static_cast<int>(i), name, value);
        }
        set->setShaderParameters(parameters.get());
        return set;
    }

    QxRefPtr<QxVertexFormat> format() const
    {
        QxRefPtr<QxVertexFormat> format = QxVertexFormat::fromString(mFormat);
        const int last = format->getAttributeCount() - 1;
        if (mShift != 0 && format->getAttributeCount() > 1) {
            const QxVertexFormat::Attribute a = format->getAttribute(1);
            format->setAttribute(1, a.mOffset + mShift, a.mSemantic, a.mType, a.mIndex);
        }
        if (mLastIndex != 0) {
            const QxVertexFormat::Attribute a = format->getAttribute(last);
            format->setAttribute(last, a.mOffset, a.mSemantic, a.mType, mLastIndex);
        }
        return format;
    }

    QxVkPipelineKey key() const { return QxVkPipelineKey(*stateSet(), *format(), mType); }
};

// The keys select the same pipeline.
inline bool equivalent(const QxVkPipelineKey& a, const QxVkPipelineKey& b)
{
    return !(a < b) && !(b < a);
}
