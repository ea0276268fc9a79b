#pragma once

#include <cassert>

// The engine's thread rule: the main thread runs the frames, mutates the live scene graph and makes every
// viewer call; load threads build new objects only and hand them to the main thread (QxLoadRequest::complete).
// Load threads mark themselves when they start, so that main-thread-only entry points can check that they
// are not running on one. The check is an assertion: it exists in debug and sanitizer builds only.
namespace QxThreadRole {

// The calling thread is a load thread from now on, until it ends.
void markLoadThread();
bool isLoadThread();

} // namespace QxThreadRole

// At a main-thread-only entry point: fails when the caller is a load thread.
#define QX_ASSERT_MAIN_THREAD()                                                                                   \
    assert(!QxThreadRole::isLoadThread() && "main-thread-only call made on a load thread")
