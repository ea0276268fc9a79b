#pragma once

#include <memory>

class QxRenderer;
class QxStatisticsManager;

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

// The OpenGL ES 2 back end's entry points (Renderer/OGLES2).
namespace QxOGLES2BackEnd {
bool isContextCurrent();
std::unique_ptr<QxRenderer> create(QxStatisticsManager* statistics);
} // namespace QxOGLES2BackEnd

// The Vulkan back end's entry points (Renderer/Vk).
namespace QxVkBackEnd {
// Whether the Vulkan implementation offers a device with a graphics queue; asked once per process.
bool hasDevice();
// A renderer drawing for the view (a window surface where a display exists, offscreen otherwise), or null
// when its context could not be set up.
std::unique_ptr<QxRenderer> create(QxStatisticsManager* statistics, void* surface);
} // namespace QxVkBackEnd
