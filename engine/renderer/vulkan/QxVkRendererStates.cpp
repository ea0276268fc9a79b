// The renderer's render-state operations and its state sets.
#include "renderer/vulkan/QxVkRenderState.h"
#include "renderer/vulkan/QxVkRenderer.h"
#include "renderer/vulkan/QxVkStateSet.h"
#include "renderer/vulkan/QxVkTexture2D.h"
#include "renderer/vulkan/QxVkTextureCube.h"

namespace {

// The cast is unchecked. It holds because createRenderState makes the records of this renderer,
// and it needs a non-null state: the setters and getters below must not run before mRenderState is
// set.
QxVkRenderState& record(QxRenderState* state)
{
    return *static_cast<QxVkRenderState*>(state);
}

} // namespace

// The renderer keeps no pointer to the new record here, so the caller must take charge of it.
QxRenderState* QxVkRenderer::createRenderState()
{
    return new QxVkRenderState();
}

// Like the other state setters, this only notes the pointer in the current record. No Vulkan
// command is recorded, and the state's contents are not looked at here.
void QxVkRenderer::setAlphaState(const QxAlphaState* state)
{
    record(mRenderState).mAlphaState = state;
}

void QxVkRenderer::setBlendState(const QxBlendState* state)
{
    record(mRenderState).mBlendState = state;
}

void QxVkRenderer::setCullState(const QxCullState* state)
{
    record(mRenderState).mCullState = state;
}

void QxVkRenderer::setClearState(const QxClearState* state)
{
    record(mRenderState).mClearState = state;
}

void QxVkRenderer::setColorMaskState(const QxColorMaskState* state)
{
    record(mRenderState).mColorMaskState = state;
}

void QxVkRenderer::setDepthState(const QxDepthState* state)
{
    record(mRenderState).mDepthState = state;
}

void QxVkRenderer::setFogState(const QxFogState* state)
{
    record(mRenderState).mFogState = state;
}

void QxVkRenderer::setLightState(const QxLightState* state)
{
    record(mRenderState).mLightState = state;
}

void QxVkRenderer::setMaterialState(const QxMaterialState* state)
{
    record(mRenderState).mMaterialState = state;
}

void QxVkRenderer::setStencilState(const QxStencilState* state)
{
    record(mRenderState).mStencilState = state;
}

void QxVkRenderer::setWireState(const QxWireState* state)
{
    record(mRenderState).mWireState = state;
}

void QxVkRenderer::setStateSet(const QxStateSet* stateSet)
{
    record(mRenderState).mStateSet = stateSet;
}

// May be null: QxVkStateSet::enable passes on whatever its state set has, so readers of
// getCurrentShaderParameters must allow for it.
void QxVkRenderer::setShaderParameters(const QxShaderParameters* parameters)
{
    record(mRenderState).mShaderParameters = parameters;
}

// The tag passed along tells the record which kind of texture the unit holds; it has to agree with
// the pointer's type, as it does in both overloads.
void QxVkRenderer::bindTexture(int unit, QxVkTexture2D* texture)
{
    record(mRenderState).bindTexture(unit, texture, QxVkRenderState::eTexture2D);
}

void QxVkRenderer::bindTexture(int unit, QxVkTextureCube* texture)
{
    record(mRenderState).bindTexture(unit, texture, QxVkRenderState::eTextureCube);
}

// Unlike the setters, this one tolerates a missing record, so a texture can be forgotten while no
// render state is set.
void QxVkRenderer::forgetTexture(const QxVkTexture* texture)
{
    if (mRenderState)
        record(mRenderState).forgetTexture(texture);
}

void QxVkRenderer::setCurrentVertexBuffer(const QxVertexBuffer* buffer)
{
    record(mRenderState).mCurrentVertexBuffer = buffer;
}

void QxVkRenderer::setCurrentIndexBuffer(const QxIndexBuffer* buffer)
{
    record(mRenderState).mCurrentIndexBuffer = buffer;
}

void QxVkRenderer::setCurrentProgram(const QxGraphicsProgram* program)
{
    record(mRenderState).mCurrentProgram = program;
}

const QxStateSet* QxVkRenderer::getCurrentStateSet() const
{
    return record(mRenderState).mStateSet;
}

const QxShaderParameters* QxVkRenderer::getCurrentShaderParameters() const
{
    return record(mRenderState).mShaderParameters;
}

// Only marks the sets; each is rewritten when a draw next prepares it. startFrame calls this when
// the model blocks' beginFrame returns true, before any draw of the frame is recorded, so the
// draws do not reuse descriptors written earlier.
void QxVkRenderer::invalidateStateSets()
{
    for (const auto& [stateSet, object] : mStateSets)
        object->invalidate();
}

QxGraphicsObject* QxVkRenderer::createStateSet(const QxStateSet* stateSet)
{
    return createObject(mStateSets, stateSet, std::make_shared<QxVkStateSet>(this, stateSet));
}

// The returned pointer shares ownership with the map; a state set without a back-end object gives
// null.
std::shared_ptr<QxVkStateSet> QxVkRenderer::findStateSet(const QxStateSet* stateSet) const
{
    const auto it = mStateSets.find(stateSet);
    return it == mStateSets.end() ? nullptr : it->second;
}

void QxVkRenderer::releaseObject(const QxStateSet* key, QxVkObject* object)
{
    dropObject(mStateSets, key, object);
}
