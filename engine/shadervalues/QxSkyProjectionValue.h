#pragma once

#include "shadervalues/QxShaderValue.h"

// "uPMatrix" of the sky: the camera's projection (depth -1 to 1) with its frustum moved to a near plane at
// 0.1 and a far plane at 1, the side extents scaled along, so that the unit cube around the eye always
// lies between the planes whatever the scene's clip range. Refreshed by the sky box when the camera
// changes.
class QxSkyProjectionValue : public QxShaderValue
{
public:
    QxSkyProjectionValue();

    // A null camera, or one without a near distance, changes nothing; otherwise the version moves by 2.
    void update(const QxGeometry* geometry, const QxRenderCamera* camera) override;
};
