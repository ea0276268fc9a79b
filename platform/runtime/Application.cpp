#include "platform/runtime/Application.h"

#include "platform/runtime/NotificationCenter.h"
#include "platform/storage/Paths.h"
#include "platform/views/Window.h"

namespace platform {

Application& Application::sharedApplication()
{
    static Application* application = new Application();
    return *application;
}

Application::Application()
{
    mHostInfo.mBundleName = executableName();
}

void Application::setActive(bool active)
{
    if (active == mActive)
        return;
    // Resigning is announced before the flag drops, as an application about to leave still draws; becoming
    // active after it is set, so observers see the new state.
    if (!active) {
        NotificationCenter::defaultCenter().post(mscWillResignActiveNotification, this);
        mActive = false;
        return;
    }
    mActive = true;
    NotificationCenter::defaultCenter().post(mscDidBecomeActiveNotification, this);
}

void Application::setUserInterfaceLayoutDirection(LayoutDirection direction)
{
    if (direction == mLayoutDirection)
        return;
    mLayoutDirection = direction;
    // Only the constraint solve reads the direction, and a window's pass covers its whole tree.
    for (Window* window : Window::allWindows())
        window->setNeedsLayout();
}

} // namespace platform
