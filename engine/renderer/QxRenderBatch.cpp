/*
 * Holds what a batch draws by counted reference and ties the life of its back-end object to its
 * own.
 */
#include "renderer/QxRenderBatch.h"

#include "renderer/QxGeometry.h"
#include "renderer/QxGraphicsObject.h"
#include "renderer/QxRenderer.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "textures/QxTextureDescriptor.h"

QxRenderBatch::QxRenderBatch() = default;

QxRenderBatch::QxRenderBatch(QxGeometry* geometry, QxRenderingTechniqueInstance* technique)
    : mGeometry(geometry), mTechnique(technique)
{}

QxRenderBatch::QxRenderBatch(const QxRenderBatch& other) : QxObject(), mGeometry(other.mGeometry)
{
    if (other.mTechnique)
        mTechnique = new QxRenderingTechniqueInstance(*other.mTechnique);
}

QxRenderBatch::~QxRenderBatch()
{
    // The renderer's registry holds this batch by raw pointer, so unbind must erase it before the
    // memory goes; otherwise a later releaseRenderObjects would read a destroyed batch.
    if (QxGraphicsObject* realised = mRealised)
        realised->getRenderer()->unbind(this);
}

void QxRenderBatch::setGeometry(QxGeometry* geometry)
{
    // Leaves mRealised as it is: enable() creates a back-end object only while that is null.
    mGeometry = geometry;
}

void QxRenderBatch::setTextureDescriptor(const std::string& samplerName, QxTextureDescriptor* descriptor)
{
    mTextureDescriptors[samplerName] = descriptor;
}

void QxRenderBatch::setTechnique(QxRenderingTechniqueInstance* technique)
{
    mTechnique = technique;
}
