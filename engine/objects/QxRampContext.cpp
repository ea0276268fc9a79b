/*
 * Carries one distance as plain node data; attaching or detaching it leaves the node untouched.
 */
#include "objects/QxRampContext.h"

QxRampContext::QxRampContext(double ramp) : mRamp(ramp) {}

QxSpatialContext* QxRampContext::clone() const
{
    return new QxRampContext(mRamp);
}

void QxRampContext::install(QxSpatial*, const QxSpatialTag&) {}

void QxRampContext::uninstall(QxSpatial*) {}
