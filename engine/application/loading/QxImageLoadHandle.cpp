/*
 * Passes a caller's cancel on to the load request once, then lets go of it.
 */
#include "application/loading/QxImageLoadHandle.h"

#include "application/loading/QxResourceLoadRequest.h"

namespace QxEngine {

QxImageLoadHandle::QxImageLoadHandle(QxResourceLoadRequest* request) : mRequest(request) {}

QxImageLoadHandle::~QxImageLoadHandle() = default;

void QxImageLoadHandle::cancel()
{
    if (!mRequest)
        return;
    ::QxRefPtr<QxResourceLoadRequest> request = std::move(mRequest);
    // The local reference keeps the request alive through the call.
    request->cancel(true);
}

} // namespace QxEngine
