#include "scene/QxSpatialCallback.h"

#include <atomic>

namespace {

// Animated values are written on the main thread, but a load thread may build and set up a subtree.
std::atomic<unsigned long> gUpdateWakes{0};

} // namespace

void QxSpatialCallback::wakeUpdatePass()
{
    gUpdateWakes.fetch_add(1, std::memory_order_relaxed);
}

void QxSpatialCallback::collectWalkData(std::uintptr_t* out, std::size_t& count, std::size_t capacity) const
{
    QxSpatial::addWalkData(this, 64, out, count, capacity);
}

unsigned long QxSpatialCallback::getUpdateWakeCount()
{
    return gUpdateWakes.load(std::memory_order_relaxed);
}
