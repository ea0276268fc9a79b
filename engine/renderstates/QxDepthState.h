/*
 * Holds the depth test's function, its switch and the depth write flag as plain values; nothing
 * here applies them. A new state tests with eLESS and writes depth.
 */
#pragma once

#include "foundation/QxRefCounted.h"
#include "renderstates/QxAlphaState.h"

// Depth test and depth writes. The function is one of QxAlphaState::CompareFunc.
class QxDepthState : public QxRefCounted
{
public:
    static int parseCompareFunc(const std::string& name) { return QxAlphaState::parseCompareFunc(name); }

    QxDepthState() = default;
    QxDepthState(const QxDepthState& other) = default;
    QxDepthState& operator=(const QxDepthState& other) = default;

    int getFunction() const { return mFunction; }
    // Stores the number as given, so the caller keeps it within 0 to 7, as parseCompareFunc does.
    void setFunction(int function) { mFunction = function; }
    bool isEnabled() const { return mEnabled; }
    void setEnabled(bool enabled) { mEnabled = enabled; }
    bool isWritable() const { return mWritable; }
    void setWritable(bool writable) { mWritable = writable; }

private:
    int mFunction = QxAlphaState::eLESS;
    bool mEnabled = true;
    bool mWritable = true;
};
