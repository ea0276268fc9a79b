/*
 * Abandons a file load by passing its request to the job's cancel; lacking either of the two, it
 * does nothing.
 */
#include "application/QxFileLoadHandle.h"

#include "application/QxFileLoadJob.h"
#include "application/loading/QxLoadRequest.h"

namespace QxEngine {

QxFileLoadHandle::QxFileLoadHandle(QxFileLoadJob* job, QxLoadRequest* request) : mJob(job), mRequest(request) {}

QxFileLoadHandle::~QxFileLoadHandle() = default;

void QxFileLoadHandle::cancel()
{
    if (!mJob || !mRequest)
        return;
    ::QxRefPtr<QxFileLoadJob> job = std::move(mJob);
    ::QxRefPtr<QxLoadRequest> request = std::move(mRequest);
    // The locals keep both objects alive until this call returns.
    job->cancel(request.get());
}

} // namespace QxEngine
