#pragma once

#include "foundation/QxRefCounted.h"
#include "foundation/QxVector.h"

#include <string>

// Fog as in the fixed-function fog model: linear between start and end, or exponential with the density.
class QxFogState : public QxRefCounted
{
public:
    enum FogMode
    {
        eFOG_LINEAR = 0,
        eFOG_EXP = 1,
        eFOG_EXP2 = 2
    };

    // The mode whose name equals the text exactly; eFOG_LINEAR for any other text.
    static int parseFogMode(const std::string& name);

    QxFogState() = default;
    QxFogState(const QxFogState& other) = default;
    QxFogState& operator=(const QxFogState& other) = default;

    int getMode() const { return mMode; }
    void setMode(int mode) { mMode = mode; }
    float getStart() const { return mStart; }
    void setStart(float start) { mStart = start; }
    float getEnd() const { return mEnd; }
    void setEnd(float end) { mEnd = end; }
    float getDensity() const { return mDensity; }
    void setDensity(float density) { mDensity = density; }
    const QxVec4f& getColor() const { return mColor; }
    void setColor(const QxVec4f& color) { mColor = color; }
    bool isEnabled() const { return mEnabled; }
    void setEnabled(bool enabled) { mEnabled = enabled; }

private:
    int mMode = eFOG_LINEAR;
    float mStart = 0.0f;
    float mEnd = 1.0f;
    float mDensity = 1.0f;
    QxVec4f mColor{0.0f, 0.0f, 0.0f, 1.0f};
    bool mEnabled = false;
};
