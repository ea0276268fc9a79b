#pragma once

#include "renderer/vulkan/QxVkObject.h"

class QxRenderBatch;

// The Vulkan form of a render batch: nothing of its own. Enabling it realises and enables what a draw of the
// batch needs: the program of its first pass's state set (or of the nearest ancestor state set that has
// one) with that state set's own shader parameters, the geometry's vertex buffer and its vertex format, and
// its index buffer when it has one. Render thread only.
class QxVkRenderBatch : public QxVkObject
{
public:
    QxVkRenderBatch(QxVkRenderer* renderer, const QxRenderBatch* batch);

    void enable(QxRenderer* renderer) override;
    void release() override;

    const QxRenderBatch* getBatch() const { return mBatch; }

private:
    const QxRenderBatch* mBatch;
};
