#pragma once
// The signals one map view posts, by short name, as lines of text in the order they were delivered: the
// short name, then what `describe` makes of the signal (nothing without it).
#include "platform/runtime/NotificationCenter.h"
#include "sdk/framework/ZQRSignal.h"

#include <functional>
#include <string>
#include <vector>

class SignalLog
{
public:
    using Describe = std::function<std::string(const ZQRSignal& signal)>;

    SignalLog(const void* sender, const std::vector<std::string>& names, Describe describe = {})
        : mDescribe(std::move(describe))
    {
        for (const std::string& name : names)
            platform::NotificationCenter::defaultCenter().addObserver(
                this, name, sender, [this](const platform::Notification& notification) {
                    const auto signal = ZQRSignal::getSignal(notification.mUserInfo);
                    std::string line = notification.mName;
                    if (signal && mDescribe) {
                        const std::string details = mDescribe(*signal);
                        if (!details.empty())
                            line += " " + details;
                    }
                    mLines.push_back(line);
                });
    }
    ~SignalLog() { platform::NotificationCenter::defaultCenter().removeObserver(this); }
    SignalLog(const SignalLog&) = delete;
    SignalLog& operator=(const SignalLog&) = delete;

    // The lines so far, forgotten.
    std::vector<std::string> take()
    {
        std::vector<std::string> lines;
        lines.swap(mLines);
        return lines;
    }
    const std::vector<std::string>& lines() const { return mLines; }

private:
    Describe mDescribe;
    std::vector<std::string> mLines;
};
