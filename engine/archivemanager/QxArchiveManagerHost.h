#pragma once

#include <string>

class QxAnimationManager;
class QxCamera2;
class QxConfig;
class QxIProjectionXform;
class QxLightingState;
class QxLoadQueue;
class QxModelManager;
class QxRenderBinRegistry;
class QxRenderingTechniqueLibrary;
class QxTextureLibrary;

// What the archive manager needs of the viewer that owns it. The engine's viewer implements it; until the
// viewer exists, its owners (and tests) do.
class QxArchiveManagerHost
{
public:
    virtual ~QxArchiveManagerHost() = default;

    // The current camera, given to finished load requests to re-rate their priority; null when none.
    virtual QxCamera2* getCamera() = 0;
    // Marks the scene changed; with true also asks for a new frame. Called from load threads too.
    virtual void requestRedraw(bool redraw) = 0;
    // The queue that the load threads serve; null when there is none.
    virtual QxLoadQueue* getLoadQueue() = 0;
    // The techniques that render batches read from archives take theirs from; none by default.
    virtual QxRenderingTechniqueLibrary* getTechniqueLibrary() { return nullptr; }
    // A part of the bundle did not load: the message names what and the file, and says why. Any thread.
    // The viewer reports each message once and keeps it for its loading status; by default it is dropped.
    virtual void reportLoadFailure(const std::string& message) { (void)message; }

    // What the layers use of the viewer; each may be null (none by default), and the layers then do
    // without it. Main thread, except the texture library, which locks itself.
    // The configuration, whose resource folders archive paths are resolved in.
    virtual QxConfig* getConfig() { return nullptr; }
    virtual QxTextureLibrary* getTextureLibrary() { return nullptr; }
    // The bins layers draw in ("scene", "transparent").
    virtual QxRenderBinRegistry* getRenderBinRegistry() { return nullptr; }
    // The models layers place from their configuration.
    virtual QxModelManager* getModelManager() { return nullptr; }
    // The scene's lighting, which models placed with "eLight" take over.
    virtual QxLightingState* getLightingState() const { return nullptr; }
    // The dataset's projection, through which placements given in geographic terms reach the scene.
    virtual const QxIProjectionXform* getProjection() const { return nullptr; }
    // Where the animations read for the scene schedule the ends of their runs.
    virtual QxAnimationManager* getAnimationManager() const { return nullptr; }
};
