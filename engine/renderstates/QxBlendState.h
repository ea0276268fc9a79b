#pragma once

#include "classes/QxObject.h"

#include <string>

// Blending of the incoming colour with the buffer's. Factors have their usual fixed-function meanings;
// a disabled state switches blending off in the back ends.
class QxBlendState : public QxObject
{
    QX_DECLARE_CLASS_TYPE(QxBlendState)

public:
    enum SrcBlend
    {
        eSRC_ZERO = 0,
        eSRC_ONE = 1,
        eSRC_DST_COLOR = 2,
        eSRC_ONE_MINUS_DST_COLOR = 3,
        eSRC_SRC_ALPHA = 4,
        eSRC_ONE_MINUS_SRC_ALPHA = 5,
        eSRC_DST_ALPHA = 6,
        eSRC_ONE_MINUS_DST_ALPHA = 7,
        eSRC_SRC_ALPHA_SATURATE = 8,
        eSRC_CONSTANT_COLOR = 9,
        eSRC_ONE_MINUS_CONSTANT_COLOR = 10,
        eSRC_CONSTANT_ALPHA = 11,
        eSRC_ONE_MINUS_CONSTANT_ALPHA = 12
    };
    // No saturate factor on the destination side.
    enum DstBlend
    {
        eDST_ZERO = 0,
        eDST_ONE = 1,
        eDST_SRC_COLOR = 2,
        eDST_ONE_MINUS_SRC_COLOR = 3,
        eDST_SRC_ALPHA = 4,
        eDST_ONE_MINUS_SRC_ALPHA = 5,
        eDST_DST_ALPHA = 6,
        eDST_ONE_MINUS_DST_ALPHA = 7,
        eDST_CONSTANT_COLOR = 8,
        eDST_ONE_MINUS_CONSTANT_COLOR = 9,
        eDST_CONSTANT_ALPHA = 10,
        eDST_ONE_MINUS_CONSTANT_ALPHA = 11
    };

    // The factor whose name equals the text exactly; the ZERO factor for any other text.
    static int parseSrcBlend(const std::string& name);
    static int parseDstBlend(const std::string& name);

    QxBlendState() = default;
    // Copies the values; the copy has a reference count of its own.
    QxBlendState(const QxBlendState& other) = default;
    QxBlendState& operator=(const QxBlendState& other) = default;

    int getSrcBlend() const { return mSrcBlend; }
    void setSrcBlend(int factor) { mSrcBlend = factor; }
    int getDstBlend() const { return mDstBlend; }
    void setDstBlend(int factor) { mDstBlend = factor; }
    bool isEnabled() const { return mEnabled; }
    void setEnabled(bool enabled) { mEnabled = enabled; }

    friend bool operator==(const QxBlendState& a, const QxBlendState& b)
    {
        return a.mSrcBlend == b.mSrcBlend && a.mDstBlend == b.mDstBlend && a.mEnabled == b.mEnabled;
    }

private:
    int mSrcBlend = eSRC_SRC_ALPHA;
    int mDstBlend = eDST_ONE_MINUS_SRC_ALPHA;
    bool mEnabled = false;
};
