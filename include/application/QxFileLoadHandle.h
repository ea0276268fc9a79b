#pragma once

#include "foundation/QxReferenced.h"

#include <memory>

class QxFileLoadJob;
class QxLoadRequest;

namespace QxEngine {

// What a background read of the file loader gives its caller: a way to abandon it. Releasing the handle
// without cancel() lets the read run and report as usual.
class QxFileLoadHandle : public QxReferenced
{
public:
    QxFileLoadHandle(QxFileLoadJob* job, QxLoadRequest* request);
    ~QxFileLoadHandle() override;

    // The read's callback is never called after this, whether the read was queued, running or finished
    // and waiting for delivery; a queued read leaves the load queue. Later calls do nothing.
    virtual void cancel();

private:
    // The read and the job that runs it, both the engine's own objects; empty once cancelled.
    struct Read;
    std::unique_ptr<Read> mRead;
};

} // namespace QxEngine
