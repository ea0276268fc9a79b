/*
 * Forwards accessor lookups to the registry, or returns null without one.
 */
#include "application/QxResourceAccessHolder.h"

#include "application/QxResourceAccessRegistry.h"

QxIResourceAccessor* QxResourceAccessHolder::getAccessor(int kind)
{
    return mRegistry ? mRegistry->getAccessor(kind) : nullptr;
}
