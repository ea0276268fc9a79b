#pragma once

#include "foundation/QxSRS.h"

namespace QxEngine {

// Scene coordinates in metres, placed in the world by the transform of its converter (QxMetricSRSImpl).
class QxMetricSRS : public QxSRS
{
public:
    QxMetricSRS() = default;
    ~QxMetricSRS() override = default;
};

} // namespace QxEngine
