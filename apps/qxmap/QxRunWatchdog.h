#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// The last resort against a step of a run that blocks (a file that never delivers its bytes, a pipe that
// nobody reads): no check of the run itself can act from inside a blocked call, so a thread of the
// watchdog's own does. Once the deadline passes while the watchdog is armed, it writes the message of the
// step in progress, one line, to the standard error and ends the process with exit status 1.
class QxRunWatchdog
{
public:
    // Armed from now until `limit` has passed; `message` is written unless setMessage() gives another.
    QxRunWatchdog(std::chrono::steady_clock::duration limit, std::string message);
    // Disarms.
    ~QxRunWatchdog();
    QxRunWatchdog(const QxRunWatchdog&) = delete;
    QxRunWatchdog& operator=(const QxRunWatchdog&) = delete;

    // The message for the step that starts now. Any thread.
    void setMessage(std::string message);
    // The run is over: the watchdog ends nothing any more. When it is already ending the process, this
    // waits for the end, so that the run never reports anything after the watchdog's message.
    void disarm();

private:
    void watch(std::chrono::steady_clock::time_point deadline);

    std::mutex mMutex;
    std::condition_variable mWake;
    std::string mMessage;
    bool mArmed = true;
    std::thread mThread;
};
