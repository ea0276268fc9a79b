#pragma once
#include "sdk/framework/ZQRSignal.h"
#include "sdk/navigation/ZQRInstruction.h"

#include <vector>

// The instruction texts of the displayed navigation are built, one per engine instruction, in instruction
// order: the instruction source's answer to ZQRNavigationDisplayRequestSignal. The navigation controller only
// counts its arrival; the navigation view lists the instructions.
class ZQRInstructionsGeneratedSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRInstructionsGeneratedSignal";

    explicit ZQRInstructionsGeneratedSignal(std::vector<ZQRInstruction> instructions)
        : ZQRSignal(mscClassName), mInstructions(std::move(instructions))
    {}

    const std::vector<ZQRInstruction>& getMInstructions() const { return mInstructions; }

private:
    std::vector<ZQRInstruction> mInstructions;
};
