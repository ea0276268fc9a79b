#pragma once

#include "archive/QxObject.h"

class QxAlphaState;
class QxBlendState;
class QxCullState;
class QxLightingState;
class QxMaterialState;
class QxShaderParameters;

// The render states of one drawing pass. A set made as the child of another inherits every state kind it
// does not hold itself: get*State follows the parent chain to the first set that has one. States are
// shared by reference, never copied on the set's own initiative. The reference count is thread-safe; the
// fields are not locked (a set is filled before it is drawn).
class QxStateSet : public QxObject
{
    QX_DECLARE_CLASS_TYPE(QxStateSet)

public:
    QxStateSet();
    // Not a copy: a new set with no states of its own whose lookups go on to `parent`, which it keeps alive
    // (so `parent` must be a counted object, held through QxRefPtr). When the parent has shader parameters,
    // the set gets a child of them (sharing the parent's values until it edits one).
    explicit QxStateSet(const QxStateSet& parent);
    QxStateSet& operator=(const QxStateSet&) = delete;
    ~QxStateSet() override;

    const QxStateSet* getParent() const { return mParent.get(); }

    // get: the effective state (own, else the nearest in the parent chain), null when none has one.
    // set: replaces the own state; null removes it and makes the parent's visible again.
    // edit: the own state, created with the class defaults when absent.
    QxAlphaState* getAlphaState() const;
    bool hasOwnAlphaState() const { return mAlphaState.get() != nullptr; }
    void setAlphaState(QxAlphaState* state);
    QxAlphaState* editAlphaState();

    QxBlendState* getBlendState() const;
    bool hasOwnBlendState() const { return mBlendState.get() != nullptr; }
    void setBlendState(QxBlendState* state);
    QxBlendState* editBlendState();

    QxCullState* getCullState() const;
    bool hasOwnCullState() const { return mCullState.get() != nullptr; }
    void setCullState(QxCullState* state);
    QxCullState* editCullState();

    QxLightingState* getLightingState() const;
    void setLightingState(QxLightingState* state);
    QxLightingState* editLightingState();

    QxMaterialState* getMaterialState() const;
    void setMaterialState(QxMaterialState* state);
    QxMaterialState* editMaterialState();

    // The set's own parameters, never the parent's; null when none.
    QxShaderParameters* getShaderParameters() const { return mShaderParameters.get(); }
    void setShaderParameters(QxShaderParameters* parameters);

private:
    QxRefPtr<QxStateSet> mParent;
    QxRefPtr<QxAlphaState> mAlphaState;
    QxRefPtr<QxBlendState> mBlendState;
    QxRefPtr<QxCullState> mCullState;
    QxRefPtr<QxLightingState> mLightingState;
    QxRefPtr<QxMaterialState> mMaterialState;
    QxRefPtr<QxShaderParameters> mShaderParameters;
};
