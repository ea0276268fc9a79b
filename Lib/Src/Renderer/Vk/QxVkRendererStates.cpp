// The renderer's render-state operations. The state-set work replaces the record below with
// QxVkRenderState (the eleven states, the state set, its parameters, the texture units, the current
// buffers and program); the renderer's other files reach the record only through these operations.
#include "Renderer/QxRenderState.h"
#include "Renderer/Vk/QxVkObject.h"
#include "Renderer/Vk/QxVkRenderer.h"

namespace {

// Remembers what the set and bind operations were last given. The pointers are borrowed: the
// record never deletes what they point to, and null means nothing is set.
class QxVkRendererStateRecord : public QxRenderState
{
public:
    bool isTextureUnitBound(int unit) const override
    {
        // The range is tested before the array is read, so -1 or mscTextureUnits gives false
        // instead of an access outside mUnits.
        return unit >= 0 && unit < QxRenderer::mscTextureUnits && mUnits[unit] != nullptr;
    }

    const QxStateSet* mStateSet = nullptr;
    const QxShaderParameters* mParameters = nullptr;
    // 2D and cube textures share these slots as untyped addresses, so binding a cube texture to
    // unit 2 replaces a 2D texture bound there.
    const void* mUnits[QxRenderer::mscTextureUnits] = {};
};

// The downcast is unchecked: the state must be non-null and an object made by createRenderState().
// Getters and setters alike reach the record through here.
QxVkRendererStateRecord& record(const QxRenderState* state)
{
    return *static_cast<QxVkRendererStateRecord*>(const_cast<QxRenderState*>(state));
}

} // namespace

// The type made here must stay the one that record() casts to.
QxRenderState* QxVkRenderer::createRenderState()
{
    return new QxVkRendererStateRecord();
}

void QxVkRenderer::setAlphaState(const QxAlphaState*) {}
void QxVkRenderer::setBlendState(const QxBlendState*) {}
void QxVkRenderer::setCullState(const QxCullState*) {}
void QxVkRenderer::setClearState(const QxClearState*) {}
void QxVkRenderer::setColorMaskState(const QxColorMaskState*) {}
void QxVkRenderer::setDepthState(const QxDepthState*) {}
void QxVkRenderer::setFogState(const QxFogState*) {}
void QxVkRenderer::setLightState(const QxLightState*) {}
void QxVkRenderer::setMaterialState(const QxMaterialState*) {}
void QxVkRenderer::setStencilState(const QxStencilState*) {}
void QxVkRenderer::setWireState(const QxWireState*) {}

void QxVkRenderer::setStateSet(const QxStateSet* stateSet)
{
    record(mRenderState).mStateSet = stateSet;
}

void QxVkRenderer::setShaderParameters(const QxShaderParameters* parameters)
{
    record(mRenderState).mParameters = parameters;
}

void QxVkRenderer::bindTexture(int unit, QxVkTexture2D* texture)
{
    // A unit out of range is ignored and the record stays as it was. A null texture empties the
    // unit, after which isTextureUnitBound() gives false for it.
    if (unit >= 0 && unit < mscTextureUnits)
        record(mRenderState).mUnits[unit] = texture;
}

void QxVkRenderer::bindTexture(int unit, QxVkTextureCube* texture)
{
    if (unit >= 0 && unit < mscTextureUnits)
        record(mRenderState).mUnits[unit] = texture;
}

void QxVkRenderer::setCurrentVertexBuffer(const QxVertexBuffer*) {}
void QxVkRenderer::setCurrentIndexBuffer(const QxIndexBuffer*) {}
void QxVkRenderer::setCurrentProgram(const QxGraphicsProgram*) {}

const QxStateSet* QxVkRenderer::getCurrentStateSet() const
{
    return record(mRenderState).mStateSet;
}

const QxShaderParameters* QxVkRenderer::getCurrentShaderParameters() const
{
    return record(mRenderState).mParameters;
}

void QxVkRenderer::invalidateStateSets() {}

QxGraphicsObject* QxVkRenderer::createStateSet(const QxStateSet*)
{
    // Not shared: the rendering core's release deletes it.
    return new QxGraphicsObject(this);
}

std::shared_ptr<QxVkStateSet> QxVkRenderer::findStateSet(const QxStateSet* stateSet) const
{
    // The lookup inserts nothing: a state set without an entry gives a null pointer.
    const auto it = mStateSets.find(stateSet);
    return it == mStateSets.end() ? nullptr : it->second;
}

void QxVkRenderer::releaseObject(const QxStateSet*, QxVkObject* object)
{
    // A shared object is left alone, since deleting it here would pull it from under its other
    // holders; null is accepted and does nothing.
    if (object && !object->isShared())
        delete object;
}
