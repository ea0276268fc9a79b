/*
 * Forwards accessor lookups to the current registry, giving null without one.
 */
#include "application/loading/QxResourceAccessHolder.h"

#include "application/loading/QxResourceAccessRegistry.h"

QxIResourceAccessor* QxResourceAccessHolder::getAccessor(int kind)
{
    return mRegistry ? mRegistry->getAccessor(kind) : nullptr;
}
