/*
 * Pairs a load job with one of its reads, holding references to both, so that the read can be
 * cancelled later.
 */
#include "application/QxFileLoadHandle.h"

#include "application/loading/QxLoadRequest.h"
#include "fileloader/QxFileLoadJob.h"
#include "foundation/QxRefPtr.h"

namespace QxEngine {

struct QxFileLoadHandle::Read
{
    ::QxRefPtr<QxFileLoadJob> mJob;
    ::QxRefPtr<QxLoadRequest> mRequest;
};

QxFileLoadHandle::QxFileLoadHandle(QxFileLoadJob* job, QxLoadRequest* request) : mRead(new Read{job, request}) {}

QxFileLoadHandle::~QxFileLoadHandle() = default;

void QxFileLoadHandle::cancel()
{
    // cancel() moves both references out before calling the job, so a repeated call stops here.
    if (!mRead->mJob || !mRead->mRequest)
        return;
    ::QxRefPtr<QxFileLoadJob> job = std::move(mRead->mJob);
    ::QxRefPtr<QxLoadRequest> request = std::move(mRead->mRequest);
    job->cancel(request.get());
}

} // namespace QxEngine
