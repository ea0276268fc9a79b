/*
 * Holds counted references to what one draw needs: geometry, textures by sampler name and a
 * technique.
 */
#include "Renderer/QxRenderBatch.h"

#include "Renderer/QxRenderingTechniqueInstance.h"
#include "Renderer/QxTextureDescriptor.h"
#include "objects/QxGeometry.h"

QxRenderBatch::QxRenderBatch() = default;

QxRenderBatch::QxRenderBatch(QxGeometry* geometry) : mGeometry(geometry) {}

QxRenderBatch::~QxRenderBatch() = default;

void QxRenderBatch::setGeometry(QxGeometry* geometry)
{
    mGeometry = geometry;
}

// A null descriptor does not remove the name: the map keeps an entry whose reference is null.
void QxRenderBatch::setTextureDescriptor(const std::string& samplerName, QxTextureDescriptor* descriptor)
{
    mTextureDescriptors[samplerName] = descriptor;
}

void QxRenderBatch::setTechnique(QxRenderingTechniqueInstance* technique)
{
    mTechnique = technique;
}
