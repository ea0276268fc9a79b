#pragma once

#include "foundation/QxReferenced.h"

#include <vector>

namespace QxRoutingModule {
class QxIRoute;
struct QxIRouteGeometryDescriptor;
} // namespace QxRoutingModule

// Turns a computed route into descriptions of what draws it on the map. Made by the routing module's
// converter factory; the caller owns it.
class QxIRouteConverter
{
public:
    QxIRouteConverter() = default;
    QxIRouteConverter(const QxIRouteConverter&) = delete;
    QxIRouteConverter& operator=(const QxIRouteConverter&) = delete;
    virtual ~QxIRouteConverter() = default;

    // Appends to `geometry`, never clears it; a null route appends nothing.
    virtual void convert(const QxEngine::QxRefPtr<QxRoutingModule::QxIRoute>& route,
                         std::vector<QxRoutingModule::QxIRouteGeometryDescriptor>& geometry) = 0;
};
