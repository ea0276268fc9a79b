#pragma once

#include "foundation/QxRefCounted.h"

// The colour channels written. Only an enabled mask changes the write mask; a disabled one leaves the
// renderer's current mask as it is.
class QxColorMaskState : public QxRefCounted
{
public:
    QxColorMaskState() = default;
    QxColorMaskState(const QxColorMaskState& other) = default;
    QxColorMaskState& operator=(const QxColorMaskState& other) = default;

    bool isEnabled() const { return mEnabled; }
    void setEnabled(bool enabled) { mEnabled = enabled; }
    bool getRedMask() const { return mRedMask; }
    void setRedMask(bool write) { mRedMask = write; }
    bool getGreenMask() const { return mGreenMask; }
    void setGreenMask(bool write) { mGreenMask = write; }
    bool getBlueMask() const { return mBlueMask; }
    void setBlueMask(bool write) { mBlueMask = write; }
    bool getAlphaMask() const { return mAlphaMask; }
    void setAlphaMask(bool write) { mAlphaMask = write; }

private:
    bool mEnabled = false;
    bool mRedMask = false;
    bool mGreenMask = false;
    bool mBlueMask = false;
    bool mAlphaMask = false;
};
