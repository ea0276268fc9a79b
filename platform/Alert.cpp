/*
 * Delivers alerts to a replaceable sink, or to standard error when none is installed. The sink is
 * shared by all threads and guarded by a mutex.
 */
#include "platform/Alert.h"

#include <cstdio>
#include <mutex>

namespace platform {

namespace {

std::mutex& sinkMutex()
{
    // Created on first use, so an alert shown during static initialization still finds a
    // constructed mutex.
    static std::mutex mutex;
    return mutex;
}

AlertSink& currentSink()
{
    static AlertSink sink;
    return sink;
}

void writeToStandardError(const Alert& alert)
{
    if (alert.mTitle.empty())
        std::fprintf(stderr, "[alert] %s\n", alert.mMessage.c_str());
    else
        std::fprintf(stderr, "[alert] %s: %s\n", alert.mTitle.c_str(), alert.mMessage.c_str());
}

} // namespace

void showAlert(const Alert& alert)
{
    AlertSink sink;
    {
        std::lock_guard<std::mutex> lock(sinkMutex());
        // Copying keeps the callable alive for this call even if another thread replaces the sink
        // meanwhile.
        sink = currentSink();
    }
    // Called outside the lock: a sink may show another alert or replace itself.
    if (sink)
        sink(alert);
    else
        writeToStandardError(alert);
}

void setAlertSink(AlertSink sink)
{
    std::lock_guard<std::mutex> lock(sinkMutex());
    currentSink() = std::move(sink);
}

} // namespace platform
