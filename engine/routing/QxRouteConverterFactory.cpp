#include "routing/QxRouteConverterFactory.h"

#include "routing/QxNullRouteConverter.h"

std::unique_ptr<QxIRouteConverter> QxRouteConverterFactory::create(int kind)
{
    switch (kind) {
    case eNull:
        return std::make_unique<QxNullRouteConverter>();
    default:
        return nullptr;
    }
}
