#pragma once

#include "foundation/QxReferenced.h"

#include <string>

namespace QxEngine {

class QxBinaryBuffer;
class QxIFileLoadCallback;

// What the host asks the file loader to read in the background, and whom to tell.
struct QxFileLoadRequest
{
    std::string mPath;
    QxRefPtr<QxIFileLoadCallback> mCallback;
};

// Hears, on the main thread, how one background read of the file loader ended.
class QxIFileLoadCallback : public QxReferenced
{
public:
    enum Outcome
    {
        eLoaded = 0,
        // The engine dropped the read before it ran (its load queue was cleared).
        eCancelled = 1,
        eFailed = 2
    };

    // `request` is the one the read was asked with; `data` holds the whole resource when loaded, and is
    // empty otherwise.
    virtual void onFileLoaded(int outcome, const QxFileLoadRequest& request,
                              const QxRefPtr<QxBinaryBuffer>& data) = 0;
};

} // namespace QxEngine
