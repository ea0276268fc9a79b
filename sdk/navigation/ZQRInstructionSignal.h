#pragma once
#include "sdk/framework/ZQRSignal.h"

#include <cstdint>

// The current instruction changed: posted by the navigation controller, once per change. The previous index
// is ZQRInstructionIndexNone for the first instruction of a display.
class ZQRInstructionSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRInstructionSignal";

    ZQRInstructionSignal(uint64_t currentInstruction, uint64_t previousInstruction)
        : ZQRSignal(mscClassName), mInstructionIndex(currentInstruction),
          mPreviousInstructionIndex(previousInstruction)
    {}

    uint64_t getMInstructionIndex() const { return mInstructionIndex; }
    uint64_t getMPreviousInstructionIndex() const { return mPreviousInstructionIndex; }

private:
    uint64_t mInstructionIndex;
    uint64_t mPreviousInstructionIndex;
};
