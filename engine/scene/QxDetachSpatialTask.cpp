/*
 * Detaches the held node from its parent when run; a null node is skipped.
 */
#include "scene/QxDetachSpatialTask.h"

#include "scene/QxSpatial.h"

QxDetachSpatialTask::QxDetachSpatialTask(QxSpatial* spatial) : mSpatial(spatial) {}

QxDetachSpatialTask::~QxDetachSpatialTask() = default;

void QxDetachSpatialTask::run()
{
    if (mSpatial)
        mSpatial->detachFromParent();
}
