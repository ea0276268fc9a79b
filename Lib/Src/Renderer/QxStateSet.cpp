/*
 * Resolves the render states of a pass through a chain of sets. Each getter hands its slot to
 * effective, which walks from this set to the root, while the setters and edit functions touch
 * this set's slot alone. Shader parameters take another way: they are linked to the parent's once,
 * at construction, and are not looked up along the chain.
 */
#include "Renderer/QxStateSet.h"

#include "Renderer/QxAlphaState.h"
#include "Renderer/QxBlendState.h"
#include "Renderer/QxCullState.h"
#include "Renderer/QxLightingState.h"
#include "Renderer/QxMaterialState.h"
#include "Renderer/QxShaderParameters.h"

namespace {

// The chain never contains the set itself (a parent is fixed at construction), so the walk ends.
template <class State> State* effective(const QxStateSet* set, QxRefPtr<State> QxStateSet::*slot)
{
    // The slot is a pointer to member, so one loop serves each state kind and reads the same field
    // in every set it visits.
    for (; set; set = set->getParent())
        if (State* state = (set->*slot).get())
            return state;
    return nullptr;
}

// A new state starts from its class defaults, not from the inherited values, and hides the
// parent's state from then on.
template <class State> State* edit(QxRefPtr<State>& slot)
{
    if (!slot)
        slot = new State;
    return slot.get();
}

} // namespace

QxStateSet::QxStateSet() : QxObject(true) {}

QxStateSet::QxStateSet(const QxStateSet& parent) : QxObject(true), mParent(const_cast<QxStateSet*>(&parent))
{
    // Parameters given to the parent after this point do not reach the child, so the parent has to
    // be filled first.
    if (parent.mShaderParameters)
        mShaderParameters = new QxShaderParameters(parent.mShaderParameters.get());
}

QxStateSet::~QxStateSet() = default;

QxAlphaState* QxStateSet::getAlphaState() const
{
    return effective(this, &QxStateSet::mAlphaState);
}

void QxStateSet::setAlphaState(QxAlphaState* state)
{
    mAlphaState = state;
}

QxAlphaState* QxStateSet::editAlphaState()
{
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

void QxStateSet::setShaderParameters(QxShaderParameters* parameters)
{
    // Null leaves the set without parameters; unlike a state, the parent's do not show through.
    mShaderParameters = parameters;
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
