/*
 * Keeps one current context in step with the top of a stack of saved states.
 */
#include "renderer/QxRenderContextStack.h"

#include "renderer/QxRenderBin.h"
#include "renderer/QxRenderContext.h"

#include <cassert>

QxRenderContextStack::QxRenderContextStack() : mCurrent(new QxRenderContext()) {}

QxRenderContextStack::~QxRenderContextStack() = default;

void QxRenderContextStack::push(const QxRenderContext& context)
{
    // The first push takes both values, even null ones; a nested push changes only a non-null bin.
    // After (A, bin1), pushing (B, null) leaves A and bin1 current.
    if (mStack.empty()) {
        mCurrent->setRendererData(context.getRendererData());
        mCurrent->setRenderBin(context.getRenderBin());
    } else if (context.getRenderBin()) {
        mCurrent->setRenderBin(context.getRenderBin());
    }
    // Saves the merged state rather than the argument, so pop can restore from the new top alone.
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
        mCurrent->setRendererData(mStack.back().mRendererData.get());
        mCurrent->setRenderBin(mStack.back().mBin.get());
    }
}
