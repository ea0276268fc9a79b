#pragma once

#include "application/loading/QxPendingTask.h"
#include "foundation/QxRefPtr.h"

class QxSpatial;

// Takes a node out of its group when the viewer runs its pending tasks, so that a node is never detached
// under a running traversal. Holds the node until then. The same task serves the markers' and links' nodes,
// which know it as QxDetachTask.
class QxDetachSpatialTask : public QxPendingTask
{
public:
    explicit QxDetachSpatialTask(QxSpatial* spatial);
    ~QxDetachSpatialTask() override;

    void run() override;

private:
    QxRefPtr<QxSpatial> mSpatial;
};

using QxDetachTask = QxDetachSpatialTask;
