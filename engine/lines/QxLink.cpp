/*
 * A link handle that owns its implementation, passes visibility on and deletes it at the end.
 */
#include "objects/QxLink.h"

#include "lines/QxLinkPrivate.h"

namespace Qx3DModule {

QxLink::QxLink(QxLinkPrivate* link) : mPrivate(link) {}

QxLink::~QxLink()
{
    delete mPrivate;
}

void QxLink::setVisible(bool visible)
{
    if (mPrivate)
        mPrivate->setVisible(visible);
}

} // namespace Qx3DModule
