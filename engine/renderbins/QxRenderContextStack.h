#pragma once

#include "foundation/QxRefPtr.h"

#include <vector>

class QxRenderBin;
class QxRenderContext;

// The render context in force at each level of the cull traversal: a context that names a bin overrides
// the bin of its ancestors' contexts, one without a bin inherits it. The current context starts empty (no
// bin). Pushes and pops must pair up. Keeps its storage between frames. Main thread only.
class QxRenderContextStack
{
public:
    QxRenderContextStack();
    ~QxRenderContextStack();
    QxRenderContextStack(const QxRenderContextStack&) = delete;
    QxRenderContextStack& operator=(const QxRenderContextStack&) = delete;

    // On an empty stack the current context becomes a copy of the given one (both references); otherwise
    // only a bin the given context names replaces the current bin. Then the current context is saved.
    void push(const QxRenderContext& context);
    // Drops the last saved context; the current context becomes the one now on top, or empty.
    void pop();
    const QxRenderContext& getCurrent() const { return *mCurrent; }
    bool isEmpty() const { return mStack.empty(); }

private:
    struct Entry
    {
        QxRefPtr<QxRefCounted> mRendererData;
        QxRefPtr<QxRenderBin> mBin;
    };

    std::vector<Entry> mStack;
    QxRefPtr<QxRenderContext> mCurrent;
};
