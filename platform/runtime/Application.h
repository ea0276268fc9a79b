#pragma once

#include <string>
#include <utility>

namespace platform {

// The host application as the platform sees it: what it calls itself, and whether it is active (in the
// foreground, taking input).
// The host says when that changes (there is no system to tell it headless); each change is announced
// through NotificationCenter::defaultCenter(), with the shared application as sender, synchronously on the
// calling thread: mscDidBecomeActiveNotification when it becomes active, mscWillResignActiveNotification
// when it stops being active. Setting the flag it already has announces nothing. Main thread only.
class Application
{
public:
    static constexpr const char* mscDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
    static constexpr const char* mscWillResignActiveNotification = "UIApplicationWillResignActiveNotification";

    // How the host names itself; it sets this once at start-up. The display name is the one users see, the
    // bundle name the program's own (the executable's file name until the host says otherwise).
    struct HostInfo
    {
        std::string mDisplayName;
        std::string mBundleName;
        std::string mVersion;
    };

    // The process's application, made at the first call and never destroyed.
    static Application& sharedApplication();

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // True until the host says otherwise: a program that embeds the map is running in front.
    bool isActive() const { return mActive; }
    void setActive(bool active);

    // The direction the host's language reads in; leading and trailing edges follow it in every layout.
    enum class LayoutDirection
    {
        eLeftToRight,
        eRightToLeft
    };
    LayoutDirection getUserInterfaceLayoutDirection() const { return mLayoutDirection; }
    // Lays out every window again at its next layoutIfNeeded.
    void setUserInterfaceLayoutDirection(LayoutDirection direction);
    bool isRightToLeft() const { return mLayoutDirection == LayoutDirection::eRightToLeft; }

    const HostInfo& getHostInfo() const { return mHostInfo; }
    void setHostInfo(HostInfo info) { mHostInfo = std::move(info); }

private:
    Application();

    bool mActive = true;
    LayoutDirection mLayoutDirection = LayoutDirection::eLeftToRight;
    HostInfo mHostInfo;
};

} // namespace platform
