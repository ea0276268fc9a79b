#pragma once

#include "renderer/QxGraphicsObject.h"

class QxRenderBatch;

// A render batch for OpenGL ES 2: enabling it sets up its geometry, through the renderer so that each buffer
// and the format are realised on first use: the vertex buffer, its vertex format (which needs the buffer
// and the pass's program current), then the index buffer when the geometry has one.
class QxOGLES2RenderBatch : public QxGraphicsObject
{
public:
    QxOGLES2RenderBatch(QxRenderer* renderer, const QxRenderBatch* batch);

    void enable(QxRenderer* renderer) override;

private:
    const QxRenderBatch* mBatch;
};
