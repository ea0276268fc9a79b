#pragma once

#include <cstdint>
#include <memory>

#include <vulkan/vulkan.h>

// The Linux stand-in for the host's drawing layer when a display exists: an xcb window of the view's pixel
// size, mapped on the default screen, on which the context makes its window surface. Render thread only.
class QxVkXcbWindow
{
public:
    // A window on the display $DISPLAY names; null when there is no display or it refuses the connection.
    static std::unique_ptr<QxVkXcbWindow> open(uint32_t width, uint32_t height);
    QxVkXcbWindow(const QxVkXcbWindow&) = delete;
    QxVkXcbWindow& operator=(const QxVkXcbWindow&) = delete;
    ~QxVkXcbWindow();

    // Whether $DISPLAY names a display that accepts a connection (the connection is closed again).
    static bool isDisplayAvailable();
    // Follows the view's pixel size (at least 1 x 1); waits until the server has the new size. Nothing
    // happens when the size is the window's already.
    void resize(uint32_t width, uint32_t height);
    VkResult createSurface(VkInstance instance, VkSurfaceKHR& surface);

private:
    QxVkXcbWindow(void* connection, uint32_t window, uint32_t width, uint32_t height);

    // xcb_connection_t*, kept untyped so that xcb's header stays in the source.
    void* mConnection;
    uint32_t mWindow;
    uint32_t mWidth;
    uint32_t mHeight;
};
