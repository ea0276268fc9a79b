#pragma once

#include "foundation/QxRefCounted.h"
#include "foundation/QxRefPtr.h"

class QxLoadRequest;
class QxSpatial;

// Makes the load request that fills one empty child slot of a paged level of detail. Called on the main
// thread by the node's paging; thread-safe count, since requests made by it may hold it.
class QxPagedRequestFactory : public QxRefCounted
{
public:
    QxPagedRequestFactory() : QxRefCounted(true) {}

    // Stores the new request in `out` and hands it to the load queue; leaves `out` unchanged when it makes
    // none (the slot then stays empty and is asked again at a later update).
    virtual void createRequest(QxSpatial* node, int childIndex, QxRefPtr<QxLoadRequest>& out) = 0;
};
