#pragma once

#include "renderer/QxGraphicsObject.h"
#include "renderer/QxRenderer.h"

// The renderer of type 1: the whole frame runs (cull, bins, realisation of every resource) and nothing is
// drawn. It keeps no current-binding record, so a pass that samples textures never reaches drawGeometry.
class QxNullRenderer : public QxRenderer
{
public:
    explicit QxNullRenderer(QxStatisticsManager* statistics);
    ~QxNullRenderer() override;

    int getType() const override { return eTypeNull; }

    void startFrame(QxRenderCamera*) override {}
    void endFrame() override {}
    void setViewport(int, int, int, int) override {}
    void clearBuffers(unsigned int) override {}

    void setAlphaState(const QxAlphaState*) override {}
    void setBlendState(const QxBlendState*) override {}
    void setCullState(const QxCullState*) override {}
    void setClearState(const QxClearState*) override {}
    void setColorMaskState(const QxColorMaskState*) override {}
    void setDepthState(const QxDepthState*) override {}
    void setFogState(const QxFogState*) override {}
    void setLightState(const QxLightState*) override {}
    void setMaterialState(const QxMaterialState*) override {}
    void setStencilState(const QxStencilState*) override {}
    void setWireState(const QxWireState*) override {}
    void drawGeometry(const QxGeometry*) override {}

    bool supportsShaders() const override { return false; }
    bool supportsEnhancedShaders() const override { return false; }
    void checkError() override {}
    void enableNullTexture(int) override {}

    // New null objects of the kind, made with this renderer.
    QxGraphicsObject* createRenderBatch(const QxRenderBatch* batch) override;
    QxGraphicsObject* createVertexFormat(const QxVertexFormat* format) override;
    QxGraphicsObject* createVertexBuffer(const QxVertexBuffer* buffer) override;
    QxGraphicsObject* createIndexBuffer(const QxIndexBuffer* buffer) override;
    QxGraphicsObject* createTexture2D(const QxTexture2D* texture) override;
    QxGraphicsObject* createTextureCube(const QxTextureCube* texture) override;
    QxGraphicsObject* createGraphicsProgram(const QxGraphicsProgram* program,
                                            const QxShaderParameters* parameters) override;
    QxGraphicsObject* createStateSet(const QxStateSet* stateSet) override;
};

// The null back-end objects, one per kind of resource: every operation does nothing. Test back ends derive
// from them to watch what the renderer asks.
class QxNullRenderBatch : public QxGraphicsObject
{
public:
    using QxGraphicsObject::QxGraphicsObject;
};

class QxNullVertexFormat : public QxGraphicsObject
{
public:
    using QxGraphicsObject::QxGraphicsObject;
};

class QxNullVertexBuffer : public QxGraphicsObject
{
public:
    using QxGraphicsObject::QxGraphicsObject;
    void invalidate() override {}
};

class QxNullIndexBuffer : public QxGraphicsObject
{
public:
    using QxGraphicsObject::QxGraphicsObject;
};

class QxNullTexture2D : public QxGraphicsObject
{
public:
    using QxGraphicsObject::QxGraphicsObject;
};

class QxNullTextureCube : public QxGraphicsObject
{
public:
    using QxGraphicsObject::QxGraphicsObject;
};

class QxNullGraphicsProgram : public QxGraphicsObject
{
public:
    using QxGraphicsObject::QxGraphicsObject;
};

class QxNullStateSet : public QxGraphicsObject
{
public:
    using QxGraphicsObject::QxGraphicsObject;
    void invalidate() override {}
};
