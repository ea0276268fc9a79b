/*
 * Opens a plain X window over a connection of its own and makes Vulkan surfaces on it. Opening
 * connects, creates and maps the window, then hands window and connection to the object, whose
 * destructor gives both back. A surface made here must be destroyed before the window object,
 * which closes the connection the surface uses.
 */
#include "renderer/vulkan/linux/QxVkXcbWindow.h"

#include "renderer/vkdevice/QxVkCheckResult.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>
// After xcb: the xcb surface declarations use its types.
#include <vulkan/vulkan_xcb.h>

namespace {

xcb_connection_t* connectToDisplay(int& screenNumber)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return nullptr;
    // The null name makes xcb read DISPLAY itself. xcb_connect returns an object even when it
    // fails, so the error is asked for separately and the failed connection still has to be
    // disconnected.
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return connection;
}

} // namespace

bool QxVkXcbWindow::isDisplayAvailable()
{
    int screenNumber = 0;
    xcb_connection_t* connection = connectToDisplay(screenNumber);
    if (!connection)
        return false;
    xcb_disconnect(connection);
    return true;
}

std::unique_ptr<QxVkXcbWindow> QxVkXcbWindow::open(uint32_t width, uint32_t height)
{
    int screenNumber = 0;
    xcb_connection_t* connection = connectToDisplay(screenNumber);
    if (!connection)
        return nullptr;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // The iterator only steps forward, so screen 2 takes two steps from screen 0. A number past
    // the list ends with rem at 0; the connection is then closed here, as no object owns it yet.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    const xcb_screen_t* screen = screens.data;
    const xcb_window_t window = xcb_generate_id(connection);
    const uint32_t values[] = {screen->black_pixel};
    // X sizes are 16 bits wide and must not be zero: 0 becomes 1 and 70000 becomes 65535, where
    // the bare cast would give 4464.
    width = std::clamp<uint32_t>(width, 1, 0xFFFF);
    height = std::clamp<uint32_t>(height, 1, 0xFFFF);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, static_cast<uint16_t>(width),
                      static_cast<uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL, values);
    xcb_map_window(connection, window);
    xcb_flush(connection);
    return std::unique_ptr<QxVkXcbWindow>(new QxVkXcbWindow(connection, window, width, height));
}

QxVkXcbWindow::QxVkXcbWindow(void* connection, uint32_t window, uint32_t width, uint32_t height)
    : mConnection(connection), mWindow(window), mWidth(width), mHeight(height)
{}

QxVkXcbWindow::~QxVkXcbWindow()
{
    auto* connection = static_cast<xcb_connection_t*>(mConnection);
    xcb_destroy_window(connection, mWindow);
    xcb_flush(connection);
    xcb_disconnect(connection);
}

void QxVkXcbWindow::resize(uint32_t width, uint32_t height)
{
    width = std::clamp<uint32_t>(width, 1, 0xFFFF);
    height = std::clamp<uint32_t>(height, 1, 0xFFFF);
    // Compared after clamping, so that a width of 0 on a window already 1 wide counts as no
    // change.
    if (width == mWidth && height == mHeight)
        return;
    mWidth = width;
    mHeight = height;
    auto* connection = static_cast<xcb_connection_t*>(mConnection);
    // The server reads the values in the order of the mask bits, width before height.
    const uint32_t values[] = {width, height};
    xcb_configure_window(connection, mWindow, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    // A round trip: the surface reports the new size only once the server has applied it.
    std::free(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, mWindow), nullptr));
}

VkResult QxVkXcbWindow::createSurface(VkInstance instance, VkSurfaceKHR& surface)
{
    VkXcbSurfaceCreateInfoKHR info{};
    info.sType = VK_STRUCTURE_TYPE_XCB_SURFACE_CREATE_INFO_KHR;
    info.connection = static_cast<xcb_connection_t*>(mConnection);
    info.window = mWindow;
    return vkCreateXcbSurfaceKHR(instance, &info, nullptr, &surface);
}
