#pragma once

#include "view/QxEAGLBaseView.h"

#include <cstdint>
#include <memory>
#include <string>

struct QxEAGLViewPrivate;

namespace platform {
class GLESContext;
}

// The engine view. It chooses the renderer (a class-wide setting read when a view is made: OpenGL ES 2,
// the default, or Vulkan), owns the OpenGL ES context and the drawing surface (an offscreen framebuffer, 4x
// multisampled and resolved at present when multisampling is on), runs the frame path of its renderer,
// presents, and reads the surface back into a picture. The frame loop, the settings and the touches are
// the base class's.
//
// The frame path follows the level: 0 to 2 draw with OpenGL ES, 3 with Vulkan. While OpenGL ES 2 is the
// choice a level above 2 becomes 2. A Vulkan view has no OpenGL ES context or surface: the view stands for
// the layer the Vulkan renderer draws on (its bounds times its content scale are the size of the renderer's
// target, followed at the next frame), the renderer acquires, draws and presents inside the application's
// render step, and a picture is read back from the renderer's last presented frame. The renderer draws
// multisampled (4 samples) when the view's multisampling is on at startAnimation, and without otherwise; a
// later change does not reach it. Where no Vulkan device qualifies, the viewer draws through the null
// renderer and pictures are empty.
//
// Every frame and every surface operation makes the view's context current first and makes the context
// that was current before current again afterwards, so other OpenGL ES users of the thread keep theirs.
// Main thread only.
class QxEAGLView : public QxEAGLBaseView
{
public:
    enum RendererChoice
    {
        eRendererOpenGLES2,
        eRendererVulkan
    };

    static constexpr int mscVulkanLevel = 3;
    static constexpr const char* mscColorFormatRGBA8 = "RGBA8";
    // Depth renderbuffer formats (OpenGL ES values); 0 is no depth buffer.
    static constexpr std::uint32_t mscDepthComponent16 = 0x81A5;
    static constexpr std::uint32_t mscDepthComponent24 = 0x81A6;
    static constexpr std::uint32_t mscDepth24Stencil8 = 0x88F0;

    // For views made from now on.
    static RendererChoice getRendererChoice();
    static void setRendererChoice(RendererChoice choice);
    // Whether a Vulkan device qualifies for drawing here (asked once per process).
    static bool isVulkanAvailable();
    // Whether any engine of the process has loading queued for or running on its loading threads: work that
    // finishes without the main thread. A host driving a virtual clock waits for it before moving time.
    static bool isLoadingInBackground();
    // For Vulkan views made from now on: draw into an offscreen target even where a display exists, so that
    // their pictures can be read back (a window's images belong to the display). False at first: a window
    // where a display exists, an offscreen target otherwise.
    static bool getVulkanOffscreen();
    static void setVulkanOffscreen(bool offscreen);
    // For Vulkan views made from now on: the file their device's compiled pipelines are kept in between runs
    // (the host's cache folder), so that a later start compiles nothing it compiled before. "" (at first):
    // kept in memory only.
    static void setVulkanPipelineCacheFile(const std::string& path);
    // The level of views made without one; 3 at first.
    static int getDefaultOglesLevel();
    static void setDefaultOglesLevel(int level);

    // RGBA 8, 24-bit depth, back buffer not kept.
    explicit QxEAGLView(const platform::Rect& frame);
    // 16-bit depth, back buffer not kept.
    QxEAGLView(const platform::Rect& frame, const std::string& pixelFormat);
    // The class-wide default level; a context of its own.
    QxEAGLView(const platform::Rect& frame, const std::string& pixelFormat, std::uint32_t depthFormat,
               bool preserveBackbuffer);
    // A context given here is used as it is; null makes one for the OpenGL ES levels.
    QxEAGLView(const platform::Rect& frame, const std::string& pixelFormat, std::uint32_t depthFormat,
               bool preserveBackbuffer, std::shared_ptr<platform::GLESContext> context);
    QxEAGLView(const platform::Rect& frame, const std::string& pixelFormat, std::uint32_t depthFormat,
               bool preserveBackbuffer, std::shared_ptr<platform::GLESContext> context, int level);
    // Deletes the application with the context current (its renderer's objects go with it), then the surface.
    ~QxEAGLView() override;

    // Makes the application with the chosen renderer, then starts the frame loop. Nothing once an
    // application exists; when none can be made, a later call tries again.
    void startAnimation() override;
    // Draws one frame at once, outside the frame loop and without an update.
    void renderScene() override;
    // Nothing is drawn when no surface can be made; the next frame tries again.
    void renderSceneInternal() override;
    void renderSceneInternalOGLES();
    void renderSceneInternalVK();
    // Makes the view's context current; false (logged) when there is none or EGL refuses.
    bool setCurrentContext();
    // Resolves a multisampled frame and finishes it, so that it can be read back.
    void swapBuffers();

    int getLevel() const;
    bool hasVulkanLayer() const;
    // Null on the Vulkan path, and when no context could be made.
    platform::GLESContext* getContext() const;
    // The driver's renderer text, read when the context is first made current by the view.
    const std::string& getRendererName() const;
    bool hasSurface() const;

protected:
    bool createSurface() override;
    void destroySurface() override;
    // The offscreen surface keeps its contents whatever the setting: nothing to apply.
    void updateSurfaceRetained() override {}
    // OpenGL ES: leaves the view's context current. Vulkan: the renderer's last presented frame.
    platform::Image glToUIImage() override;
    // With the view's context current: the viewer sets its renderer's viewport.
    void updateViewerWindowSize() override;

private:
    // The Vulkan renderer's last presented frame; an empty image when it has none (no device, no frame yet).
    platform::Image readVulkanFrame();

    std::unique_ptr<QxEAGLViewPrivate> mPrivate;
};
