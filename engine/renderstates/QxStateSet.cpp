/*
 * Resolves the states and the program of a drawing pass through a chain of parent sets. The state
 * and program getters walk upwards through effective(), the setters replace only the set's own
 * slot, and the edit methods fill that slot through edit(). Shader parameters stand apart: they
 * are linked to the parent's once, at construction, and not looked up through the chain. The
 * back-end object is told of two events, the set's destruction and invalidate().
 */
#include "renderstates/QxStateSet.h"

#include "renderer/QxGraphicsObject.h"
#include "renderer/QxGraphicsProgram.h"
#include "renderer/QxRenderer.h"
#include "renderstates/QxAlphaState.h"
#include "renderstates/QxBlendState.h"
#include "renderstates/QxClearState.h"
#include "renderstates/QxColorMaskState.h"
#include "renderstates/QxCullState.h"
#include "renderstates/QxDepthState.h"
#include "renderstates/QxFogState.h"
#include "renderstates/QxLightingState.h"
#include "renderstates/QxMaterialState.h"
#include "renderstates/QxStencilState.h"
#include "renderstates/QxWireState.h"
#include "shadervalues/QxShaderParameters.h"

namespace {

// The chain never contains the set itself (a parent is fixed at construction), so the walk ends.
template <class Field> Field* effective(const QxStateSet* set, QxRefPtr<Field> QxStateSet::*slot)
{
    // The slot is a pointer to member, so one walk serves every state kind and the program. For a
    // set without a blend state whose parent has one, the first pass finds null and the second
    // returns the parent's.
    for (; set; set = set->getParent())
        if (Field* field = (set->*slot).get())
            return field;
    return nullptr;
}

template <class State> State* edit(QxRefPtr<State>& slot)
{
    // Looks at the set's own slot only. Editing an inherited kind therefore starts from the class
    // defaults, not from the parent's values, and hides the parent's state from then on.
    if (!slot)
        slot = new State;
    return slot.get();
}

} // namespace

QxStateSet::QxStateSet() : QxObject(true) {}

QxStateSet::QxStateSet(const QxStateSet& parent) : QxObject(true), mParent(const_cast<QxStateSet*>(&parent))
{
    // Only the parent's own parameters count. If just the grandparent has some, or the parent is
    // given some later, this set starts with none.
    if (parent.mShaderParameters)
        mShaderParameters = new QxShaderParameters(parent.mShaderParameters.get());
}

QxStateSet::~QxStateSet()
{
    // A set that was never realised has no renderer to tell. Members are destroyed after this
    // body, so the set's states still exist during the call.
    if (QxGraphicsObject* realised = mRealised)
        realised->getRenderer()->unbind(this);
}

QxAlphaState* QxStateSet::getAlphaState() const
{
    return effective(this, &QxStateSet::mAlphaState);
}

void QxStateSet::setAlphaState(QxAlphaState* state)
{
    // Changes the slot and nothing else: neither this setter nor the others below notify the
    // back-end object.
    mAlphaState = state;
}

QxAlphaState* QxStateSet::editAlphaState()
{
    // A pointer obtained earlier from getAlphaState() may be the parent's state; after this call
    // the getter returns the set's own.
    return edit(mAlphaState);
}

QxBlendState* QxStateSet::getBlendState() const
{
    return effective(this, &QxStateSet::mBlendState);
}

void QxStateSet::setBlendState(QxBlendState* state)
{
    mBlendState = state;
}

QxBlendState* QxStateSet::editBlendState()
{
    return edit(mBlendState);
}

QxCullState* QxStateSet::getCullState() const
{
    return effective(this, &QxStateSet::mCullState);
}

void QxStateSet::setCullState(QxCullState* state)
{
    mCullState = state;
}

QxCullState* QxStateSet::editCullState()
{
    return edit(mCullState);
}

QxClearState* QxStateSet::getClearState() const
{
    return effective(this, &QxStateSet::mClearState);
}

void QxStateSet::setClearState(QxClearState* state)
{
    mClearState = state;
}

QxClearState* QxStateSet::editClearState()
{
    return edit(mClearState);
}

QxColorMaskState* QxStateSet::getColorMaskState() const
{
    return effective(this, &QxStateSet::mColorMaskState);
}

void QxStateSet::setColorMaskState(QxColorMaskState* state)
{
    mColorMaskState = state;
}

QxColorMaskState* QxStateSet::editColorMaskState()
{
    return edit(mColorMaskState);
}

QxDepthState* QxStateSet::getDepthState() const
{
    return effective(this, &QxStateSet::mDepthState);
}

void QxStateSet::setDepthState(QxDepthState* state)
{
    mDepthState = state;
}

QxDepthState* QxStateSet::editDepthState()
{
    return edit(mDepthState);
}

QxFogState* QxStateSet::getFogState() const
{
    return effective(this, &QxStateSet::mFogState);
}

void QxStateSet::setFogState(QxFogState* state)
{
    mFogState = state;
}

QxFogState* QxStateSet::editFogState()
{
    return edit(mFogState);
}

QxLightingState* QxStateSet::getLightingState() const
{
    return effective(this, &QxStateSet::mLightingState);
}

void QxStateSet::setLightingState(QxLightingState* state)
{
    mLightingState = state;
}

QxLightingState* QxStateSet::editLightingState()
{
    return edit(mLightingState);
}

QxMaterialState* QxStateSet::getMaterialState() const
{
    return effective(this, &QxStateSet::mMaterialState);
}

void QxStateSet::setMaterialState(QxMaterialState* state)
{
    mMaterialState = state;
}

QxMaterialState* QxStateSet::editMaterialState()
{
    return edit(mMaterialState);
}

QxStencilState* QxStateSet::getStencilState() const
{
    return effective(this, &QxStateSet::mStencilState);
}

void QxStateSet::setStencilState(QxStencilState* state)
{
    mStencilState = state;
}

QxStencilState* QxStateSet::editStencilState()
{
    return edit(mStencilState);
}

QxWireState* QxStateSet::getWireState() const
{
    return effective(this, &QxStateSet::mWireState);
}

void QxStateSet::setWireState(QxWireState* state)
{
    mWireState = state;
}

QxWireState* QxStateSet::editWireState()
{
    return edit(mWireState);
}

QxGraphicsProgram* QxStateSet::getProgram() const
{
    return effective(this, &QxStateSet::mProgram);
}

void QxStateSet::setProgram(QxGraphicsProgram* program)
{
    mProgram = program;
}

void QxStateSet::setShaderParameters(QxShaderParameters* parameters)
{
    // Unlike a state slot, null here does not bring the parent's back: getShaderParameters() then
    // returns null.
    mShaderParameters = parameters;
}

void QxStateSet::invalidate()
{
    // Reaches this set's back-end object only. Child sets that inherit the changed state have
    // their own and need their own call.
    if (mRealised)
        mRealised->invalidate();
}
