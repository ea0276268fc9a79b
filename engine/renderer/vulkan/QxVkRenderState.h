#pragma once

#include "renderer/QxRenderState.h"

class QxAlphaState;
class QxBlendState;
class QxClearState;
class QxColorMaskState;
class QxCullState;
class QxDepthState;
class QxFogState;
class QxGraphicsProgram;
class QxIndexBuffer;
class QxLightState;
class QxMaterialState;
class QxShaderParameters;
class QxStateSet;
class QxStencilState;
class QxVertexBuffer;
class QxVkTexture;
class QxWireState;

// The Vulkan renderer's record of what is currently set (the renderer interface's render-state object): the
// states last passed to the eleven state setters, the state set being drawn and its shader parameters, the
// textures bound to units 0 to 3, and the buffers and program the back-end objects' enables recorded. The
// pipeline takes its fixed-function state from the state set, not from the state records, which nothing in
// the back end reads. The records are not references: a record of an object that died is only ever compared,
// never followed (forgetTexture clears a texture's). Render thread only.
class QxVkRenderState : public QxRenderState
{
public:
    static constexpr int mscTextureUnits = 4;

    enum TextureKind
    {
        eTexture2D = 0,
        eTextureCube = 1
    };

    struct TextureUnit
    {
        const QxVkTexture* mTexture = nullptr;
        int mKind = eTexture2D;
    };

    static bool isValidTextureUnit(int unit) { return unit >= 0 && unit < mscTextureUnits; }
    // A texture is recorded on the unit; false for units outside 0 to 3.
    bool isTextureUnitBound(int unit) const override;

    // Records the texture on the unit (ignored outside 0 to 3); null empties the unit.
    void bindTexture(int unit, const QxVkTexture* texture, TextureKind kind);
    void clearTextureUnit(int unit);
    // Empties every unit that holds the texture (it is going).
    void forgetTexture(const QxVkTexture* texture);

    const QxAlphaState* mAlphaState = nullptr;
    const QxBlendState* mBlendState = nullptr;
    const QxCullState* mCullState = nullptr;
    const QxDepthState* mDepthState = nullptr;
    const QxFogState* mFogState = nullptr;
    const QxStencilState* mStencilState = nullptr;
    const QxWireState* mWireState = nullptr;
    const QxClearState* mClearState = nullptr;
    const QxColorMaskState* mColorMaskState = nullptr;
    const QxLightState* mLightState = nullptr;
    const QxMaterialState* mMaterialState = nullptr;
    // The state set being drawn and its own shader parameters.
    const QxStateSet* mStateSet = nullptr;
    const QxShaderParameters* mShaderParameters = nullptr;
    TextureUnit mTextureUnits[mscTextureUnits];
    const QxVertexBuffer* mCurrentVertexBuffer = nullptr;
    const QxIndexBuffer* mCurrentIndexBuffer = nullptr;
    const QxGraphicsProgram* mCurrentProgram = nullptr;
};
