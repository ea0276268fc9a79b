#pragma once

#include <functional>
#include <string>

namespace platform {

// A modal message for the user. Without a user interface the message goes to a sink: the standard error
// by default, or what the host installs.
struct Alert
{
    std::string mTitle;
    std::string mMessage;
    std::string mCancelTitle;
};

using AlertSink = std::function<void(const Alert&)>;

// Hands the alert to the sink, on the calling thread.
void showAlert(const Alert& alert);
// An empty sink restores the standard error one.
void setAlertSink(AlertSink sink);

} // namespace platform
