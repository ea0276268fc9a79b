/*
 * Supplies the back-end objects of a renderer that draws nothing: each create method ignores the
 * resource it is given and returns a new null object. The base renderer calls them from enable()
 * while a resource has no back-end object, then attach() records the result in the resource, so
 * each call must return a fresh, non-null object.
 */
#include "renderer/QxNullRenderer.h"

QxNullRenderer::QxNullRenderer(QxStatisticsManager* statistics) : QxRenderer(statistics) {}

QxNullRenderer::~QxNullRenderer() = default;

QxGraphicsObject* QxNullRenderer::createRenderBatch(const QxRenderBatch*)
{
    return new QxNullRenderBatch(this);
}

QxGraphicsObject* QxNullRenderer::createVertexFormat(const QxVertexFormat*)
{
    return new QxNullVertexFormat(this);
}

QxGraphicsObject* QxNullRenderer::createVertexBuffer(const QxVertexBuffer*)
{
    return new QxNullVertexBuffer(this);
}

QxGraphicsObject* QxNullRenderer::createIndexBuffer(const QxIndexBuffer*)
{
    return new QxNullIndexBuffer(this);
}

QxGraphicsObject* QxNullRenderer::createTexture2D(const QxTexture2D*)
{
    // Reached only once the texture holds pixels; a file texture's CPU copy is dropped afterwards,
    // although nothing was uploaded.
    return new QxNullTexture2D(this);
}

QxGraphicsObject* QxNullRenderer::createTextureCube(const QxTextureCube*)
{
    return new QxNullTextureCube(this);
}

QxGraphicsObject* QxNullRenderer::createGraphicsProgram(const QxGraphicsProgram*, const QxShaderParameters*)
{
    return new QxNullGraphicsProgram(this);
}

QxGraphicsObject* QxNullRenderer::createStateSet(const QxStateSet*)
{
    return new QxNullStateSet(this);
}
