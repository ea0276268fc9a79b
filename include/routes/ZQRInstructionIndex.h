#pragma once
#include <cstdint>

// Instruction indexes travel between the layer's components as unsigned 64-bit numbers, while the engine
// counts instructions in 32 bits. This value, the largest 32-bit number (not the largest 64-bit one), stands
// for "no instruction".
inline constexpr uint64_t ZQRInstructionIndexNone = 4294967295ull;

// The engine's index of a travelling one: `ZQRInstructionIndexNone` and every value that does not fit in 32
// bits give the engine's own "none" (0xFFFFFFFF), which no navigation has as an instruction, so a wide value
// is never cut down to a valid but wrong instruction.
inline constexpr uint32_t ZQRInstructionIndexToEngine(uint64_t index)
{
    return index > ZQRInstructionIndexNone ? uint32_t(ZQRInstructionIndexNone) : uint32_t(index);
}

// The travelling index of an engine index; 0xFFFFFFFF becomes `ZQRInstructionIndexNone`.
inline constexpr uint64_t ZQRInstructionIndexFromEngine(uint32_t index)
{
    return uint64_t(index);
}
