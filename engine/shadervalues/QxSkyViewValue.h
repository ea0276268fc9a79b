#pragma once

#include "shadervalues/QxShaderValue.h"

class QxRenderCamera;
template <int R, int C, class T> class QxMatrix;

// "uVMatrix" of the sky: the camera's view matrix without its translation, so that the sky turns with the
// camera but never comes closer. Without keepOrientation it is also turned by a half turn about x (first,
// before the view), which the six 2D face textures need. Refreshed by the sky box when the camera changes,
// not by the renderer.
class QxSkyViewValue : public QxShaderValue
{
public:
    explicit QxSkyViewValue(bool keepOrientation);

    // A null camera changes nothing; otherwise the matrix is written and the version moves by 1.
    void update(const QxGeometry* geometry, const QxRenderCamera* camera) override;

    bool keepsOrientation() const { return mKeepOrientation; }

    // The camera's rotation-only view, with the half turn about x applied first unless keepOrientation.
    static QxMatrix<4, 4, float> skyView(const QxRenderCamera& camera, bool keepOrientation);

private:
    bool mKeepOrientation;
};
