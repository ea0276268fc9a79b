/*
 * Leaves the geometry list exactly as the caller passed it in.
 */
#include "routing/QxNullRouteConverter.h"

void QxNullRouteConverter::convert(const QxEngine::QxRefPtr<QxRoutingModule::QxIRoute>& /*route*/,
                                   std::vector<QxRoutingModule::QxIRouteGeometryDescriptor>& /*geometry*/)
{}
