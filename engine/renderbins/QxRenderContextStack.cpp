#include "renderbins/QxRenderContextStack.h"

#include "renderbins/QxRenderBin.h"
#include "renderbins/QxRenderContext.h"

#include <cassert>

QxRenderContextStack::QxRenderContextStack() : mCurrent(new QxRenderContext()) {}

QxRenderContextStack::~QxRenderContextStack() = default;

void QxRenderContextStack::push(const QxRenderContext& context)
{
    // Set only when it changes: nearly every point pushes a context naming the bin already current, and each
    // count taken and given back costs an atomic operation.
    if (mStack.empty()) {
        mCurrent->setRendererData(context.getRendererData());
        mCurrent->setRenderBin(context.getRenderBin());
    } else if (context.getRenderBin() && context.getRenderBin() != mCurrent->getRenderBin()) {
        mCurrent->setRenderBin(context.getRenderBin());
    }
    mStack.push_back(
        {QxRefPtr<QxRefCounted>(mCurrent->getRendererData()), QxRefPtr<QxRenderBin>(mCurrent->getRenderBin())});
}

void QxRenderContextStack::pop()
{
    assert(!mStack.empty());
    if (mStack.empty())
        return;
    mStack.pop_back();
    if (mStack.empty()) {
        mCurrent->setRendererData(nullptr);
        mCurrent->setRenderBin(nullptr);
    } else {
        const Entry& top = mStack.back();
        if (mCurrent->getRendererData() != top.mRendererData.get())
            mCurrent->setRendererData(top.mRendererData.get());
        if (mCurrent->getRenderBin() != top.mBin.get())
            mCurrent->setRenderBin(top.mBin.get());
    }
}
