/*
 * Sends changed vertex bytes to the renderer in two steps: refresh invalidates the realised object
 * and queues a task, and run, called later, uploads through the renderer the viewer has at that
 * moment.
 */
#include "map/QxVertexBufferUpdateTask.h"

#include "application/QxViewer.h"
#include "renderer/QxGraphicsObject.h"
#include "renderer/QxRenderer.h"
#include "renderer/QxVertexBuffer.h"

#include <cassert>

QxVertexBufferUpdateTask::QxVertexBufferUpdateTask(QxEngine::QxViewer* viewer, QxVertexBuffer* buffer)
    : mViewer(viewer), mBuffer(buffer)
{
    assert(viewer && buffer);
}

QxVertexBufferUpdateTask::~QxVertexBufferUpdateTask() = default;

void QxVertexBufferUpdateTask::run()
{
    QxRenderer* renderer = mViewer->getRenderer();
    if (renderer && mBuffer->getRealised())
        renderer->update(mBuffer.get());
}

void QxVertexBufferUpdateTask::refresh(QxEngine::QxViewer& viewer, QxVertexBuffer& buffer)
{
    const int usage = buffer.getUsage();
    // Other usages are turned away before the back-end object is touched, even when one exists.
    if ((usage != QxGraphicsBuffer::eUsageStatic && usage != QxGraphicsBuffer::eUsageDynamic) ||
        !buffer.getRealised())
        return;
    buffer.getRealised()->invalidate();
    viewer.postTask(QxRefPtr<QxPendingTask>(new QxVertexBufferUpdateTask(&viewer, &buffer)));
}
