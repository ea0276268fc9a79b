#pragma once

#include "foundation/QxRefCounted.h"
#include "foundation/QxVector.h"

#include <string>

// Clearing of buffers: while enabled, the buffers named in the bit set are cleared, colour to the colour,
// depth to the depth and stencil to the stencil value.
class QxClearState : public QxRefCounted
{
public:
    enum ClearBits
    {
        eColorBuffer = 1,
        eDepthBuffer = 2,
        eStencilBuffer = 4
    };

    // The bit of one buffer name ("eColorBuffer", "eDepthBuffer", "eStencilBuffer"); 0 (no buffer) for any
    // other text.
    static unsigned parseClearBits(const std::string& name);

    QxClearState() = default;
    QxClearState(const QxClearState& other) = default;
    QxClearState& operator=(const QxClearState& other) = default;

    unsigned getBits() const { return mBits; }
    void setBits(unsigned bits) { mBits = bits; }
    const QxVec4f& getColor() const { return mColor; }
    void setColor(const QxVec4f& color) { mColor = color; }
    float getDepth() const { return mDepth; }
    void setDepth(float depth) { mDepth = depth; }
    int getStencil() const { return mStencil; }
    void setStencil(int stencil) { mStencil = stencil; }
    bool isEnabled() const { return mEnabled; }
    void setEnabled(bool enabled) { mEnabled = enabled; }

private:
    unsigned mBits = 0;
    QxVec4f mColor{0.0f, 0.0f, 0.0f, 1.0f};
    float mDepth = 0.0f;
    int mStencil = 0;
    bool mEnabled = false;
};
