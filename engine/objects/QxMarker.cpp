/*
 * Makes the marker the owner of its implementation; setting the same pointer again must not delete
 * it.
 */
#include "objects/QxMarker.h"

#include "objects/QxNodeOwner.h"

namespace Qx3DModule {

QxMarker::~QxMarker()
{
    delete mPrivate;
    mPrivate = nullptr;
}

void QxMarker::setPrivate(QxNodeOwner* implementation)
{
    if (implementation == mPrivate)
        return;
    delete mPrivate;
    mPrivate = implementation;
}

} // namespace Qx3DModule
