#pragma once

#include <memory>
#include <string>

class QxRenderer;
class QxStatisticsManager;
struct QxVkContextSettings;

// Makes renderers by renderer type (QxRenderer::Type), so that the viewer and the engine view choose a back
// end without including any back end's headers. Each back end is a target of its own and defines its entry
// points below; the factory is their only caller. Main thread.
class QxRendererFactory
{
public:
    // Whether this build links a back end of the type: the null renderer (eTypeNull), OpenGL ES 2 and Vulkan.
    static bool hasBackEnd(int type);
    // Whether a renderer of the type can draw on the calling thread now: OpenGL ES 2 needs a current
    // context (GL calls without one are lost), Vulkan a device that qualifies; the null renderer always can.
    static bool canCreate(int type);
    // A new renderer of the type, or null when canCreate(type) is false or the back end could not be set up.
    // `surface` is what a Vulkan renderer draws for: the host's view (its size and scale), or null.
    static std::unique_ptr<QxRenderer> create(int type, QxStatisticsManager* statistics, void* surface = nullptr);
};

// The OpenGL ES 2 back end's entry points (renderer/gles2).
namespace QxOGLES2BackEnd {
bool isContextCurrent();
std::unique_ptr<QxRenderer> create(QxStatisticsManager* statistics);
} // namespace QxOGLES2BackEnd

// The Vulkan back end's entry points (renderer/vulkan).
namespace QxVkBackEnd {
// Whether the Vulkan implementation offers a device with a graphics queue; asked once per process.
bool hasDevice();
// A renderer drawing for the view (a window surface where a display exists, offscreen otherwise), or null
// when its context could not be set up.
std::unique_ptr<QxRenderer> create(QxStatisticsManager* statistics, void* surface);
// The context settings of the Vulkan renderers made from now on (copied); null goes back to the product's:
// QxVkContextSettings' defaults, and the validation layer when the environment variable QX_VK_VALIDATION
// is 1 (its messages then go to the standard error stream, each line starting "Vulkan validation error: "
// or "Vulkan validation warning: "). For programs that check the back end, such as tests. Main thread.
void setContextSettings(const QxVkContextSettings* settings);
// What the engine view asks of the Vulkan renderers made from now on: an offscreen target even where a
// display exists (only such a target's frames can be read back), and multisampling (4 samples at most, as the
// other back end's multisampled surface, where the device has them) or none. At first: a window where a
// display exists, and the largest sample count the device offers. Main thread.
void setViewTarget(bool offscreen, bool multisample);
// Back to the first settings above.
void clearViewTarget();
// The file the Vulkan renderers made from now on load their device's pipeline cache from and save it to,
// unless their settings name one ("" for none, the first setting). Main thread.
void setPipelineCacheFile(const std::string& path);
// The settings the next renderer's context is made with.
QxVkContextSettings contextSettings();
} // namespace QxVkBackEnd
