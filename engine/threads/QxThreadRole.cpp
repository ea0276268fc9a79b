/*
 * Keeps one flag per thread, which starts false and is never cleared.
 */
#include "threads/QxThreadRole.h"

namespace {
thread_local bool tLoadThread = false;
} // namespace

namespace QxThreadRole {

void markLoadThread()
{
    tLoadThread = true;
}

bool isLoadThread()
{
    return tLoadThread;
}

} // namespace QxThreadRole
