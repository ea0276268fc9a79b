#pragma once

#include "shadervalues/QxShaderValue.h"

// "uPVMatrix" of the sky: the camera's zero-to-one projection times the sky's view (QxSkyViewValue: the
// view without translation, half-turned about x unless keepOrientation). Refreshed by the sky box when the
// camera changes.
class QxSkyProjectionViewValue : public QxShaderValue
{
public:
    explicit QxSkyProjectionViewValue(bool keepOrientation);

    // A null camera changes nothing; otherwise the version moves by 1.
    void update(const QxGeometry* geometry, const QxRenderCamera* camera) override;

private:
    bool mKeepOrientation;
};
