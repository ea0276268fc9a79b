#include "scene/QxIntContext.h"

#include <vector>

namespace {

// Enough for the nodes that cross their distance in one frame; past it a dropped context is deleted.
constexpr std::size_t scMaxSpareContexts = 1024;
thread_local std::vector<QxRefPtr<QxIntContext>> tSpareContexts;

} // namespace

QxIntContext::QxIntContext(std::int32_t value) : mValue(value) {}

QxRefPtr<QxIntContext> QxIntContext::obtain(std::int32_t value)
{
    while (!tSpareContexts.empty()) {
        QxRefPtr<QxIntContext> spare = std::move(tSpareContexts.back());
        tSpareContexts.pop_back();
        // Taken again by someone since it was given back: leave it to them.
        if (spare->getRefCount() != 1)
            continue;
        spare->setValue(value);
        return spare;
    }
    return QxRefPtr<QxIntContext>(new QxIntContext(value));
}

void QxIntContext::recycle(QxRefPtr<QxSpatialContext> context)
{
    if (!context || !context->asIntContext() || context->getRefCount() != 1 ||
        tSpareContexts.size() >= scMaxSpareContexts)
        return;
    tSpareContexts.emplace_back(static_cast<QxIntContext*>(context.get()));
}

QxSpatialContext* QxIntContext::clone() const
{
    return new QxIntContext(mValue);
}

void QxIntContext::install(QxSpatial*, const QxSpatialTag&) {}

void QxIntContext::uninstall(QxSpatial*) {}
