#include "Renderer/QxRenderBatch.h"

#include "objects/QxGeometry.h"

QxRenderBatch::QxRenderBatch() = default;

QxRenderBatch::QxRenderBatch(QxGeometry* geometry) : mGeometry(geometry) {}

QxRenderBatch::~QxRenderBatch() = default;

void QxRenderBatch::setGeometry(QxGeometry* geometry)
{
    mGeometry = geometry;
}
