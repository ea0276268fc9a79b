#pragma once

#include "classes/QxObject.h"

class QxAlphaState;
class QxBlendState;
class QxClearState;
class QxColorMaskState;
class QxCullState;
class QxDepthState;
class QxFogState;
class QxGraphicsObject;
class QxGraphicsProgram;
class QxLightingState;
class QxMaterialState;
class QxShaderParameters;
class QxStencilState;
class QxWireState;

// Everything a renderer sets up for one drawing pass apart from the geometry: the eleven render states, the
// program and the shader parameters. A set made as the child of another inherits every state kind and the
// program when it holds none itself: get* follows the parent chain to the first set that has one. States,
// program and parameters are shared by reference, never copied on the set's own initiative.
//
// Threads: the reference count is thread-safe (sets are built on load threads); the fields are not locked:
// a set is filled before it is drawn, then read and changed by the code that draws.
class QxStateSet : public QxObject
{
    QX_DECLARE_CLASS_TYPE(QxStateSet)

public:
    QxStateSet();
    // Not a copy: a new set with no states or program of its own whose lookups go on to `parent`, which it
    // keeps alive (so `parent` must be a counted object, held through QxRefPtr). When the parent has shader
    // parameters, the set gets new child parameters of them (sharing the parent's values until it edits one,
    // and looking samplers up in the parent's until it edits one).
    explicit QxStateSet(const QxStateSet& parent);
    QxStateSet& operator=(const QxStateSet&) = delete;
    // Has the renderer that realised the set drop its back-end object.
    ~QxStateSet() override;

    const QxStateSet* getParent() const { return mParent.get(); }

    // Per state kind, in the order alpha, blend, cull, clear, colorMask, depth, fog, lighting, material,
    // stencil, wire:
    // get: the effective state (own, else the nearest in the parent chain), null when none has one.
    // hasOwn: whether this set holds a state of the kind itself.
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

    QxClearState* getClearState() const;
    bool hasOwnClearState() const { return mClearState.get() != nullptr; }
    void setClearState(QxClearState* state);
    QxClearState* editClearState();

    QxColorMaskState* getColorMaskState() const;
    bool hasOwnColorMaskState() const { return mColorMaskState.get() != nullptr; }
    void setColorMaskState(QxColorMaskState* state);
    QxColorMaskState* editColorMaskState();

    QxDepthState* getDepthState() const;
    bool hasOwnDepthState() const { return mDepthState.get() != nullptr; }
    void setDepthState(QxDepthState* state);
    QxDepthState* editDepthState();

    QxFogState* getFogState() const;
    bool hasOwnFogState() const { return mFogState.get() != nullptr; }
    void setFogState(QxFogState* state);
    QxFogState* editFogState();

    QxLightingState* getLightingState() const;
    bool hasOwnLightingState() const { return mLightingState.get() != nullptr; }
    void setLightingState(QxLightingState* state);
    QxLightingState* editLightingState();

    QxMaterialState* getMaterialState() const;
    bool hasOwnMaterialState() const { return mMaterialState.get() != nullptr; }
    void setMaterialState(QxMaterialState* state);
    QxMaterialState* editMaterialState();

    QxStencilState* getStencilState() const;
    bool hasOwnStencilState() const { return mStencilState.get() != nullptr; }
    void setStencilState(QxStencilState* state);
    QxStencilState* editStencilState();

    QxWireState* getWireState() const;
    bool hasOwnWireState() const { return mWireState.get() != nullptr; }
    void setWireState(QxWireState* state);
    QxWireState* editWireState();

    // The effective program (own, else the parent chain's).
    QxGraphicsProgram* getProgram() const;
    void setProgram(QxGraphicsProgram* program);

    // The set's own parameters, never the parent's (a child already has parameters derived from them); null
    // when none.
    QxShaderParameters* getShaderParameters() const { return mShaderParameters.get(); }
    void setShaderParameters(QxShaderParameters* parameters);

    // The back-end object of the renderer that realised the set; null until then. Written by the renderer
    // (and its back end) on the render thread only.
    QxGraphicsObject* getRealised() const { return mRealised; }
    void setRealised(QxGraphicsObject* realised) const { mRealised = realised; }
    // Asks the back-end object, when there is one, to rebuild what it derived from the set: call it after
    // changing a value inside a state or parameter object that a realised set uses.
    void invalidate();

private:
    friend class QxRenderer;

    mutable QxGraphicsObject* mRealised = nullptr;
    QxRefPtr<QxStateSet> mParent;
    QxRefPtr<QxAlphaState> mAlphaState;
    QxRefPtr<QxBlendState> mBlendState;
    QxRefPtr<QxCullState> mCullState;
    QxRefPtr<QxClearState> mClearState;
    QxRefPtr<QxColorMaskState> mColorMaskState;
    QxRefPtr<QxDepthState> mDepthState;
    QxRefPtr<QxFogState> mFogState;
    QxRefPtr<QxLightingState> mLightingState;
    QxRefPtr<QxMaterialState> mMaterialState;
    QxRefPtr<QxStencilState> mStencilState;
    QxRefPtr<QxWireState> mWireState;
    QxRefPtr<QxGraphicsProgram> mProgram;
    QxRefPtr<QxShaderParameters> mShaderParameters;
};
