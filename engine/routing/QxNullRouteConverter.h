#pragma once

#include "routing/QxIRouteConverter.h"

// The converter for routes that are not to be drawn: it describes nothing.
class QxNullRouteConverter : public QxIRouteConverter
{
public:
    void convert(const QxEngine::QxRefPtr<QxRoutingModule::QxIRoute>& route,
                 std::vector<QxRoutingModule::QxIRouteGeometryDescriptor>& geometry) override;
};
