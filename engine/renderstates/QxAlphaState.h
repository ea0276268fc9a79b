#pragma once

#include "classes/QxObject.h"

#include <string>

// Alpha test: a fragment passes when its alpha compares true against the reference.
class QxAlphaState : public QxObject
{
    QX_DECLARE_CLASS_TYPE(QxAlphaState)

public:
    // Shared by the alpha, depth and stencil tests.
    enum CompareFunc
    {
        eNEVER = 0,
        eLESS = 1,
        eEQUAL = 2,
        eLEQUAL = 3,
        eGREATER = 4,
        eNOTEQUAL = 5,
        eGEQUAL = 6,
        eALWAYS = 7
    };

    // The compare function whose name ("eNEVER" ... "eALWAYS") equals the text exactly; eNEVER for any
    // other text, the empty one included. The depth and stencil tests parse theirs with it.
    static int parseCompareFunc(const std::string& name);

    QxAlphaState() = default;
    // Copies the values; the copy has a reference count of its own.
    QxAlphaState(const QxAlphaState& other) = default;
    QxAlphaState& operator=(const QxAlphaState& other) = default;

    int getCompareFunc() const { return mCompareFunc; }
    void setCompareFunc(int function) { mCompareFunc = function; }
    float getReference() const { return mReference; }
    void setReference(float reference) { mReference = reference; }
    bool isEnabled() const { return mEnabled; }
    void setEnabled(bool enabled) { mEnabled = enabled; }

    // The reference is compared exactly.
    friend bool operator==(const QxAlphaState& a, const QxAlphaState& b)
    {
        return a.mCompareFunc == b.mCompareFunc && a.mReference == b.mReference && a.mEnabled == b.mEnabled;
    }

private:
    int mCompareFunc = eALWAYS;
    float mReference = 0.0f;
    bool mEnabled = false;
};
