#pragma once

#include "foundation/QxRefPtr.h"
#include "renderer/QxGraphicsObject.h"
#include "renderstates/QxLightState.h"
#include "renderstates/QxLightingState.h"
#include "renderstates/QxMaterialState.h"

class QxOGLES2GraphicsProgram;
class QxOGLES2Renderer;
class QxShaderParameters;
class QxShaderValue;
class QxTextureSampler;

// A state set for OpenGL ES 2: applies the pass's render states through the renderer, hands its alpha,
// fog, material and lighting states to the program as uniforms of fixed names (each only when the pass's
// parameters have a value of exactly that name), makes the program current and binds the samplers' textures.
// The uniform indices are found when the object is made, and again when the set's parameters are replaced
// or the set is invalidated.
class QxOGLES2StateSet : public QxGraphicsObject
{
public:
    QxOGLES2StateSet(QxRenderer* renderer, const QxStateSet* stateSet);

    void invalidate() override;
    void enable(QxRenderer* renderer, const QxStateSet* stateSet) override;

private:
    // Uniforms fed from states, by name.
    enum Named
    {
        eAlphaRef,
        eAlphaTest,
        eFogStart,
        eFogEnd,
        eFogDensity,
        eFogColor,
        eNumLights,
        eNamedCount
    };

    void build(const QxStateSet& stateSet);
    // Writes the floats (or the int) into the named value when they differ, and then moves its version.
    void write(Named named, const float* values, int count);
    void write(Named named, int value);
    void applyMaterial(QxMaterialState& material);
    void applyLighting(const QxLightingState& lighting);
    void applySamplers(QxOGLES2Renderer& renderer);
    // The program features (QxOGLES2GraphicsProgram::Feature) the pass's current values need, worked out
    // again only when one of the values they depend on has changed.
    unsigned features();

    QxRefPtr<QxShaderParameters> mParameters;
    bool mBuilt = false;
    QxRefPtr<QxShaderValue> mLineWidth;
    int mIndices[eNamedCount];
    QxRefPtr<QxShaderValue> mValues[eNamedCount];
    int mMaterialIndices[QxMaterialState::eBoundValueCount];
    int mLightIndices[QxLightingState::mscMaxLights][QxLightState::eBoundValueCount];
    int mSpotIndices[QxLightingState::mscMaxLights];
    // The objects this set last placed in its parameters, held so that a new object at a freed address is
    // never taken for one of them.
    QxRefPtr<QxShaderValue> mMaterialSet[QxMaterialState::eBoundValueCount];
    QxRefPtr<QxShaderValue> mLightSet[QxLightingState::mscMaxLights][QxLightState::eBoundValueCount];
    QxRefPtr<QxTextureSampler> mSpotSet[QxLightingState::mscMaxLights];
    // Whether the used program's fragments are opaque where the vertex colours are, with the pass's values.
    bool alphaFromVertex(const QxOGLES2GraphicsProgram& program) const;

    // The values the features were last worked out from (alpha test, fog density, colour matrix, light count)
    // and their versions then.
    static constexpr int scFeatureValueCount = 4;
    int mColorMatrixIndex = -1;
    int mLayerAlphaIndex = -1;
    int mAlphaIndex = -1;
    QxRefPtr<QxShaderValue> mFeatureValues[scFeatureValueCount];
    int mFeatureVersions[scFeatureValueCount] = {};
    unsigned mFeatures = 0;
    bool mFeaturesKnown = false;
    // Once a colour matrix other than the identity has been seen, the set keeps the matrix in its program:
    // a fade or tint animating towards the identity and back would otherwise switch programs frame by frame.
    bool mColorMatrixSeen = false;
};
