#pragma once

#include <string>

namespace platform {

// Why a platform operation failed: the domain of the code ("POSIX" for errno values), the code and a
// readable reason (the system's description of the error, with the path it concerns).
struct Error
{
    std::string mDomain;
    int mCode = 0;
    std::string mReason;
};

} // namespace platform
