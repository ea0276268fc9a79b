#pragma once

#include "archive/QxArchiveFilterRegistry.h"
#include "archive/QxArchiveValueTypeIds.h"
#include "archive/QxClassRegistry.h"
#include "classes/QxObjectCreatorMap.h"
#include "foundation/QxRefPtr.h"
#include "threads/QxMutex.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

enum class QxArchiveError;
class QxArchiveFilter;
class QxArchiveManagerHost;
class QxILoadedSpatialListener;
class QxLayerRegistry;
class QxLoadRequest;
class QxObject;
class QxResourceAccessHolder;
class QxResourceAccessRegistry;
class QxSpatial;
class QxSpatialTag;
class QxSpatialTagMap;
class QxThread;

// The engine's entry point for archives, one per viewer: the registries an archive needs (serializers and
// value nodes by class name and version, value-type identifiers, object creators, stream filters), loading
// and saving in the binary ("bin") or XML (any other format text) form, the queue of finished load
// requests that the main thread completes, and the per-thread resource access of the load threads.
//
// Threads: loadFile, deserialize and serialize may run on any thread (each call builds its own reader or
// writer; the registries are read-only once the constructor has returned). addLoadedObject runs on load
// threads; everything else on the main thread.
class QxArchiveManager
{
public:
    enum ListenerKind
    {
        eLoadedSpatialListeners = 0
    };

    // `owner` (the scene's tag map, handed to write contexts) and `host` are not owned and may be null.
    // `level` selects the serializer versions: 0 only the first ones, 1 more, 2 (the viewer's) all.
    QxArchiveManager(QxSpatialTagMap* owner, QxArchiveManagerHost* host, int level);
    virtual ~QxArchiveManager();
    QxArchiveManager(const QxArchiveManager&) = delete;
    QxArchiveManager& operator=(const QxArchiveManager&) = delete;

    // A listener is listed once per kind; removing an absent one does nothing. Kind 0 is the only kind.
    virtual void addListener(unsigned kind, QxILoadedSpatialListener* listener);
    virtual void removeListener(unsigned kind, QxILoadedSpatialListener* listener);
    virtual QxSpatialTagMap* getOwner() const { return mOwner; }
    // Tells every listener of the kind, over a copy of the list, so that listeners may add or remove
    // listeners.
    void notifyListeners(unsigned kind, QxSpatial* root, const QxSpatialTag& layerTag, unsigned unit);

    // Reads a file through the calling thread's resource accessor. A binary archive whose path ends in
    // ".bin" is read progressively: its first 32 KiB, then 64 KiB, 128 KiB ... up to 512 MiB, until it
    // parses; a read that ends because the data is wrong rather than short stops at once. Null on failure;
    // then `failure`, when given, receives why, as a clause ("it is empty", "it is cut short", ...).
    QxRefPtr<QxObject> loadFile(const std::string& path, const std::string& format,
                                std::string* failure = nullptr);
    // Why a file that could not be read was not: "it does not exist", "it is not a regular file", or
    // "it cannot be read" (a local path), "it cannot be fetched" (any other).
    static std::string describeUnreadable(const std::string& path);
    // A part of the bundle did not load: handed to the host, which reports each message once, or logged
    // when there is no host. Any thread.
    void reportLoadFailure(const std::string& message);
    QxRefPtr<QxObject> deserialize(std::istream& stream, const std::string& format);
    // `error`, when given, tells a short input (eTruncated) from a wrong one.
    QxRefPtr<QxObject> deserialize(std::istream& stream, const std::string& format, QxArchiveError* error);
    // False when the object has no serializer, a filter is missing or the stream fails.
    bool serialize(QxObject* object, std::ostream& stream, const std::string& format);
    // False also when the file cannot be created or written.
    bool saveFile(QxObject* object, const std::string& path, const std::string& format);

    // Hands a request to the host's load queue; without a queue the request is cancelled and false returned.
    bool addToLoadQueue(const QxRefPtr<QxLoadRequest>& request);
    // Any thread: queues a request whose load-thread part has finished. The first request to enter an empty
    // queue asks the host for a redraw.
    void addLoadedObject(const QxRefPtr<QxLoadRequest>& request);
    // Main thread, once per frame: drops cancelled requests, re-rates the others for the current camera and
    // completes the most urgent one, or with `all` every one, most urgent first, outside the queue's lock (a
    // completion may queue new requests).
    void processLoadedQueue(bool all = false);
    unsigned getLoadedQueueSize();
    // Cancels and drops every queued request.
    void clearLoadedQueue();

    // The layers of the loaded dataset and their loaders ("QxSimpleLayer", "QxGradientLayer",
    // "QxTerrainLayer"). Its layers are the tile sources of paged quadtree content. Null only while the
    // manager is being destroyed. Main thread.
    QxLayerRegistry* getLayerRegistry() const { return mLayerRegistry; }

    // Creates the registry of per-thread accessors and registers the calling thread, unless one exists.
    void createResourceAccessRegistry();
    // Gives a load thread its accessors; called before the thread starts.
    void prepareThreadResources(QxThread* thread);
    void releaseResourceAccessRegistry();
    // Through it loaders reach the calling thread's accessors; it answers null while no registry exists.
    QxResourceAccessHolder* getResourceAccess() const { return mResourceAccess.get(); }

    // Filled by the constructor (the registration functions of QxArchiveRegistrations.h); read-only after.
    QxClassRegistry& getClassRegistry() { return mClassRegistry; }
    QxObjectCreatorMap& getObjectCreators() { return mObjectCreators; }
    QxArchiveValueTypeIds& getValueTypeIds() { return mValueTypeIds; }
    void registerFilter(const std::string& name, QxArchiveFilter* filter);
    QxArchiveFilter* getFilter(const std::string& name) const;
    QxArchiveManagerHost* getHost() const { return mHost; }

private:
    QxRefPtr<QxObject> loadProgressively(const std::string& path, const std::string& format, std::string& failure);

    QxClassRegistry mClassRegistry;
    QxArchiveFilterRegistry mFilters;
    QxArchiveValueTypeIds mValueTypeIds;
    QxObjectCreatorMap mObjectCreators;
    QxSpatialTagMap* mOwner;
    QxArchiveManagerHost* mHost;
    QxMutex mLoadedMutex;
    std::vector<QxRefPtr<QxLoadRequest>> mLoadedQueue;
    std::unique_ptr<QxResourceAccessHolder> mResourceAccess;
    std::unique_ptr<QxResourceAccessRegistry> mResourceRegistry;
    std::vector<QxILoadedSpatialListener*> mListeners;
    // Owned; made and destroyed by the scene (QxArchiveRegistrations.h).
    QxLayerRegistry* mLayerRegistry = nullptr;
};
