#pragma once
#include <cstdint>
#include <string>

// The layer's error value: a domain, a code and the reason text kept under the user-information key
// "Error reason". Every error the layer makes is in the SDK's domain (ZQRError::sdkDomain()); a transport
// error passed on unchanged keeps the transport's domain.
struct ZQRError
{
    std::string mDomain;
    int64_t mCode = 0;
    std::string mReason;

    static const std::string& sdkDomain();
    static ZQRError sdk(int64_t code, std::string reason);
};
