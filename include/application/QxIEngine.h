#pragma once

#include "foundation/QxReferenced.h"

#include <list>
#include <string>
#include <vector>

class QxFontManager;
class QxITextureManager;

namespace QxEngine {

class QxIAnimationManager;
class QxICamera;
class QxIDatabase;
class QxFileLoader;
class QxIEnginePostDrawCallback;
class QxInstanceFactory;
class QxLayerManager;
class QxLight;
class QxPositionToolbox;
class QxQuery;
class QxSpatial;
class QxTextureBinding;

// The public engine object: the hub that the modules and the application-facing layer hold. Main thread only.
class QxIEngine
{
public:
    virtual ~QxIEngine() = default;

    // Callbacks run after each presented frame, in the order added; each is listed once and holds one
    // reference. A callback registered with another engine moves here. Null is ignored.
    virtual void addPostDrawCallback(const QxRefPtr<QxIEnginePostDrawCallback>& callback) = 0;
    // Removes the first entry of the callback and releases its reference.
    virtual void removePostDrawCallback(const QxRefPtr<QxIEnginePostDrawCallback>& callback) = 0;
    virtual const std::vector<QxRefPtr<QxIEnginePostDrawCallback>>& getPostDrawCallbacks() const = 0;

    // Takes configurations into use and selects datasets; owned by the engine.
    virtual QxIDatabase* getDatabase() = 0;
    // The layers of the loaded dataset.
    virtual QxLayerManager* getLayerManager() = 0;
    // The engine context's position toolbox; null once the context is gone.
    virtual QxPositionToolbox* getPositionToolbox() = 0;
    // The camera interface, owned by the engine (the layout manager; the application layer calls this
    // getCamera).
    virtual QxICamera* getLayoutManager() = 0;
    // The label font; owned by the engine. Its calls fail with 204 once the engine context is gone.
    virtual QxFontManager* getFontManager() = 0;
    // Makes textures of the host's pictures; owned by the engine, made with it.
    virtual QxITextureManager* getTextureManager() = 0;
    // Reads files and URLs for the host, at once or in the background; owned by the engine, made on the
    // first call.
    virtual QxFileLoader* getFileLoader() = 0;
    // Made with the application; null for an engine made without one.
    virtual QxInstanceFactory* getInstanceFactory() = 0;
    // Puts animations on the camera; owned by the engine, made on the first call.
    virtual QxIAnimationManager* getAnimationManager() = 0;
    // The code of the last failure recorded by the engine's services; 0 at start, never cleared.
    virtual int getLastError() = 0;
    // The text of any code: below 100 the configuration's (the string is overwritten by the next such
    // call), 100 to 199 the viewer's, 200 to 204 the engine's own, any larger code a fixed out-of-range text.
    virtual const std::string& getErrorString(int code) = 0;
    // The handles of the scene objects whose query attributes meet the query, in the order found. Only
    // objects that have a public handle are returned.
    virtual std::list<QxRefPtr<QxSpatial>> query(const QxQuery& query) = 0;
    // A new handle on the viewer's light of that slot, or null for an index not below getNumberOfLights.
    // Both forms behave alike.
    virtual QxRefPtr<QxLight> getLight(unsigned index) = 0;
    virtual QxRefPtr<QxLight> editLight(unsigned index) = 0;
    // The light slots of the viewer's lighting; 0 without a viewer.
    virtual unsigned getNumberOfLights() = 0;
    // The renderer lets go of every back-end object it made (contextLost: the graphics context is gone,
    // so nothing is deleted through it); they are made again as they are drawn. A redraw follows.
    virtual void releaseRenderObjects(int contextLost) = 0;
    // Reads the rendering techniques of the configuration's technique file again into the techniques in
    // use (their passes change in place), then asks for a redraw. Nothing without a configuration.
    virtual void reloadTechniques() = 0;
    // The texture library's texture of the id takes the image of the binding's texture: its back-end
    // object and pixels are released first. A texture left without image (the binding has none) loads its
    // file again, even after a failed load. Nothing for an unknown id or a null binding.
    virtual void updateTexture(const std::string& textureId, QxTextureBinding* binding) = 0;
    // The clear colour of the frames (red, green, blue, alpha in 0 to 1).
    virtual void setBackgroundColor(float red, float green, float blue, float alpha) = 0;
    // Whether loading has finished: the counts of pending main-thread tasks, queued load requests,
    // finished requests waiting for the main thread and busy load threads are always written; true when all
    // are 0 and the scene's bounds are up to date. False without a viewer.
    virtual bool isLoaded(int& pendingTasks, int& queuedRequests, int& loadedRequests, int& busyThreads) = 0;
    // What of the loaded bundle could not be loaded, one message each naming the part and its file and
    // saying why ("the archive of the layer 'main-1' does not load from /maps/a/main-1.bin: it is cut
    // short"), in the order found; empty without a viewer or when everything loaded. Loading can finish
    // with failures: the map then lacks what they name. Kept until the configuration is unloaded.
    virtual std::vector<std::string> getLoadFailures() = 0;
};

} // namespace QxEngine
