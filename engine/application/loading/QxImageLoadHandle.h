#pragma once

#include "foundation/QxRefPtr.h"
#include "foundation/QxReferenced.h"

class QxResourceLoadRequest;

namespace QxEngine {

// What an asynchronous image request gives its caller: a way to abandon the load. Releasing the handle
// without cancel() lets the load run and deliver its image as usual.
class QxImageLoadHandle : public QxReferenced
{
public:
    // A null request gives a handle whose cancel() does nothing.
    explicit QxImageLoadHandle(QxResourceLoadRequest* request);
    ~QxImageLoadHandle() override;

    // Not started yet: the load leaves the queue and the image loader hears status 2 before this returns.
    // Running: the read ends unheard (a report under way is waited for), so the image loader hears nothing
    // once this returns. Done: the load is only marked cancelled. Later calls do nothing.
    virtual void cancel();

private:
    ::QxRefPtr<QxResourceLoadRequest> mRequest;
};

} // namespace QxEngine
