#include "platform/network/HttpTransport.h"

#include "platform/network/CurlHttpTransport.h"

namespace platform {

HttpTransport& HttpTransport::shared()
{
    // Never destroyed: requests may still complete while the program exits.
    static HttpTransport* transport = new CurlHttpTransport();
    return *transport;
}

} // namespace platform
