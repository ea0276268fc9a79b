#pragma once

#include "foundation/QxRefPtr.h"

#include <string>

class QxDataBuffer;

// Hears how the load of one resource ended. Called on whichever thread ran or cancelled the load (a load
// thread or the cancelling thread), so implementations must be safe to call from a load thread.
class QxResourceCallback
{
public:
    enum Status
    {
        eFailed = 0,
        eLoaded = 1,
        eCancelled = 2
    };

    virtual ~QxResourceCallback() = default;

    // `data` holds what was read: the whole resource when loaded, an empty buffer when cancelled, whatever
    // the reader left when it failed.
    virtual void onResourceLoaded(int status, const std::string& path, QxRefPtr<QxDataBuffer>& data) = 0;
};
