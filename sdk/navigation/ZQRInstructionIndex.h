#pragma once
#include <cstdint>

// Instruction indexes travel between the navigation's components as unsigned 64-bit numbers, while the
// engine counts instructions in 32 bits: this value, the largest 32-bit number (not the largest 64-bit one),
// stands for "no instruction". An index is handed to the engine only after it was found below the engine's
// instruction count, so the narrowing conversion never cuts a value.
inline constexpr uint64_t ZQRInstructionIndexNone = 4294967295ull;
