/*
 * Ties a reference system to the converter it owns and answers through.
 */
#include "foundation/QxSRS.h"

#include "positions/QxPositionConverter.h"

namespace QxEngine {

QxSRS::~QxSRS()
{
    delete mImpl;
}

bool QxSRS::isGeoReferenced() const
{
    return mImpl && mImpl->isGeoReferenced();
}

void QxSRS::setImpl(QxPositionConverter* impl)
{
    // Setting the held converter again must not delete it.
    if (impl == mImpl)
        return;
    delete mImpl;
    mImpl = impl;
}

} // namespace QxEngine
