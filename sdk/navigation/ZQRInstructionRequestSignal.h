#pragma once
#include "sdk/framework/ZQRSignal.h"

#include <cstdint>

// Asks the navigation controller to make this instruction the current one: posted by the navigation view on
// the user's choice and by the engine navigation's listener when a location passes an instruction.
class ZQRInstructionRequestSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRInstructionRequestSignal";

    explicit ZQRInstructionRequestSignal(uint64_t instructionIndex)
        : ZQRSignal(mscClassName), mInstructionIndex(instructionIndex)
    {}

    uint64_t getMInstructionIndex() const { return mInstructionIndex; }

private:
    uint64_t mInstructionIndex;
};
