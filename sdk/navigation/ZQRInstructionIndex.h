#pragma once
// The navigation's components use the public instruction index and its "none"; one definition only.
#include "routes/ZQRInstructionIndex.h"
