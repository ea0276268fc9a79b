/*
 * Makes the route converter for a requested kind; ownership passes to the caller, and an unknown
 * kind yields null.
 */
#include "routing/QxRouteConverterFactory.h"

#include "routing/QxIRouteConverter2D.h"
#include "routing/QxNullRouteConverter.h"

std::unique_ptr<QxIRouteConverter> QxRouteConverterFactory::create(int kind)
{
    switch (kind) {
    case e2D:
        return std::make_unique<QxIRouteConverter2D>(mApplication);
    case eNull:
        return std::make_unique<QxNullRouteConverter>();
    default:
        return nullptr;
    }
}
