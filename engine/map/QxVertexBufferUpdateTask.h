#pragma once

#include "application/loading/QxPendingTask.h"
#include "foundation/QxRefPtr.h"

class QxVertexBuffer;

namespace QxEngine {
class QxViewer;
}

// Hands a vertex buffer whose bytes changed on the main thread to the viewer's renderer, from the viewer's
// pending tasks (which run inside a renderer frame, before the next frame draws). Holds the buffer until
// then; a buffer that lost its back-end object meanwhile is left to upload its bytes when it is realised
// again.
class QxVertexBufferUpdateTask : public QxPendingTask
{
public:
    // `viewer` (not null) outlives the task: the viewer runs or drops its tasks before it goes.
    QxVertexBufferUpdateTask(QxEngine::QxViewer* viewer, QxVertexBuffer* buffer);
    ~QxVertexBufferUpdateTask() override;

    void run() override;

    // Tells the buffer's back-end object that its data changed and posts a task that uploads it. Nothing
    // for a buffer drawn from memory (usage 0) or not realised yet: it takes its bytes when realised.
    static void refresh(QxEngine::QxViewer& viewer, QxVertexBuffer& buffer);

private:
    QxEngine::QxViewer* mViewer;
    QxRefPtr<QxVertexBuffer> mBuffer;
};
