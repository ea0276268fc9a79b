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
    // Whether this build links a back end of the type: the null renderer (eTypeNull) and OpenGL ES 2.
    static bool hasBackEnd(int type);
    // Whether a renderer of the type can draw on the calling thread now: OpenGL ES 2 needs a current
    // context (GL calls without one are lost); the null renderer always can.
    static bool canCreate(int type);
    // A new renderer of the type, or null when canCreate(type) is false.
    static std::unique_ptr<QxRenderer> create(int type, QxStatisticsManager* statistics);
};

// The OpenGL ES 2 back end's entry points (Renderer/OGLES2).
namespace QxOGLES2BackEnd {
bool isContextCurrent();
std::unique_ptr<QxRenderer> create(QxStatisticsManager* statistics);
} // namespace QxOGLES2BackEnd
