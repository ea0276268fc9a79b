/*
 * Makes ZQRError values in one fixed domain, whose string is built at first use.
 */
#include "framework/ZQRError.h"

const std::string& ZQRError::sdkDomain()
{
    static const std::string domain = "org.qxmap.sdk.ZQRErrorDomain";
    return domain;
}

ZQRError ZQRError::sdk(int64_t code, std::string reason)
{
    return ZQRError{sdkDomain(), code, std::move(reason)};
}
