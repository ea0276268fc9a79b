#include "QxRunWatchdog.h"

#include <cstdlib>
#include <unistd.h>
#include <utility>

QxRunWatchdog::QxRunWatchdog(std::chrono::steady_clock::duration limit, std::string message)
    : mMessage(std::move(message))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    mThread = std::thread([this, deadline] { watch(deadline); });
}

QxRunWatchdog::~QxRunWatchdog()
{
    disarm();
    mThread.join();
}

void QxRunWatchdog::setMessage(std::string message)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mMessage = std::move(message);
}

void QxRunWatchdog::disarm()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mArmed = false;
    }
    mWake.notify_all();
}

void QxRunWatchdog::watch(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock<std::mutex> lock(mMutex);
    if (mWake.wait_until(lock, deadline, [this] { return !mArmed; }))
        return;
    // The lock stays held to the end: a run that finishes meanwhile waits in disarm() and reports nothing.
    const std::string line = mMessage + "\n";
    for (size_t written = 0; written < line.size();) {
        const ssize_t count = ::write(STDERR_FILENO, line.data() + written, line.size() - written);
        if (count <= 0)
            break;
        written += static_cast<size_t>(count);
    }
    // Nothing of the blocked run may run on: no destructors, no exit handlers that could wait for it.
    std::_Exit(1);
}
