/*
 * Keeps a node's render bin and renderer data alive by holding a counted reference to each.
 */
#include "renderbins/QxRenderContext.h"

#include "renderbins/QxRenderBin.h"

QxRenderContext::QxRenderContext() = default;

QxRenderContext::~QxRenderContext() = default;

void QxRenderContext::setRenderBin(QxRenderBin* bin)
{
    mRenderBin = bin;
}

void QxRenderContext::setRendererData(QxRefCounted* data)
{
    mRendererData = data;
}
