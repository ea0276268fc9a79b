#pragma once

#include "application/loading/QxPendingTask.h"

#include <functional>
#include <utility>

namespace QxEngine {

// One of the viewer's own main-thread tasks: a step of its set-up that waits for the next pending-task run.
// Its owner keeps a reference so that it can cancel the task (QxPendingTaskQueue::cancel) before what the
// work touches goes away.
class QxViewerTask : public QxPendingTask
{
public:
    explicit QxViewerTask(std::function<void()> work) : mWork(std::move(work)) {}
    void run() override { mWork(); }

private:
    std::function<void()> mWork;
};

} // namespace QxEngine
