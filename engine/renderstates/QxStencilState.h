#pragma once

#include "foundation/QxRefCounted.h"
#include "renderstates/QxAlphaState.h"

#include <cstdint>

// Stencil test: the reference masked by the mask is compared with the stored value masked by the mask;
// the write mask limits the bits the operations write. The operations apply when the stencil test fails,
// when it passes and the depth test fails, and when both pass. The function is one of
// QxAlphaState::CompareFunc.
class QxStencilState : public QxRefCounted
{
public:
    enum StencilOp
    {
        eKEEP = 0,
        eZERO = 1,
        eREPLACE = 2,
        eINCREMENT = 3,
        eDECREMENT = 4,
        eINVERT = 5
    };

    static int parseCompareFunc(const std::string& name) { return QxAlphaState::parseCompareFunc(name); }
    // The operation whose name equals the text exactly; eKEEP for any other text ("eINCR" included).
    static int parseStencilOp(const std::string& name);

    QxStencilState() = default;
    QxStencilState(const QxStencilState& other) = default;
    QxStencilState& operator=(const QxStencilState& other) = default;

    int getFunction() const { return mFunction; }
    void setFunction(int function) { mFunction = function; }
    int getReference() const { return mReference; }
    void setReference(int reference) { mReference = reference; }
    uint32_t getMask() const { return mMask; }
    void setMask(uint32_t mask) { mMask = mask; }
    uint32_t getWriteMask() const { return mWriteMask; }
    void setWriteMask(uint32_t mask) { mWriteMask = mask; }
    int getOnFail() const { return mOnFail; }
    void setOnFail(int op) { mOnFail = op; }
    int getOnZFail() const { return mOnZFail; }
    void setOnZFail(int op) { mOnZFail = op; }
    int getOnZPass() const { return mOnZPass; }
    void setOnZPass(int op) { mOnZPass = op; }
    bool isEnabled() const { return mEnabled; }
    void setEnabled(bool enabled) { mEnabled = enabled; }

private:
    int mFunction = QxAlphaState::eNEVER;
    int mReference = 0;
    uint32_t mMask = 0xffffffffu;
    uint32_t mWriteMask = 0xffffffffu;
    int mOnFail = eKEEP;
    int mOnZFail = eKEEP;
    int mOnZPass = eKEEP;
    bool mEnabled = false;
};
