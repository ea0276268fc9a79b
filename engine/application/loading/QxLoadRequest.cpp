/*
 * Base cancelling sets a flag with release order; a reader that sees it also sees earlier writes.
 */
#include "application/loading/QxLoadRequest.h"

QxLoadRequest::QxLoadRequest() : QxRefCounted(true) {}

void QxLoadRequest::updatePriority(QxCamera2*) {}

void QxLoadRequest::cancel(bool)
{
    mCancelled.store(true, std::memory_order_release);
}

bool QxLoadRequest::isCancelled() const
{
    return mCancelled.load(std::memory_order_acquire);
}
