#include "scene/QxIntContext.h"

QxIntContext::QxIntContext(std::int32_t value) : mValue(value) {}

QxSpatialContext* QxIntContext::clone() const
{
    return new QxIntContext(mValue);
}

void QxIntContext::install(QxSpatial*, const QxSpatialTag&) {}

void QxIntContext::uninstall(QxSpatial*) {}
