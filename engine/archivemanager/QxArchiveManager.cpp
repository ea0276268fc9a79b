/*
 * Reads and writes object archives and finishes load requests on the main thread. Loading opens a
 * file or fetches growing prefixes of it, and both ways end in deserialize, which goes from header
 * through filters to the root node and then to objects; serialize takes the reverse path. Load
 * threads push finished requests into a queue guarded by mLoadedMutex, and processLoadedQueue
 * takes them out under that lock but completes them outside it. The constructor fills the
 * registries before any archive is handled.
 */
#include "archivemanager/QxArchiveManager.h"

#include "application/loading/QxFileAccess.h"
#include "application/loading/QxIResourceAccessor.h"
#include "application/loading/QxLoadQueue.h"
#include "application/loading/QxLoadRequest.h"
#include "application/loading/QxResourceAccessHolder.h"
#include "application/loading/QxResourceAccessRegistry.h"
#include "archive/QxArchiveNode.h"
#include "archive/QxArchiveNullFilter.h"
#include "archive/QxArchiveReader.h"
#include "archive/QxArchiveWriter.h"
#include "archivefilters/QxArchiveEncryptionFilter.h"
#include "archivefilters/QxArchiveZlibFilter.h"
#include "archivemanager/QxArchiveManagerHost.h"
#include "archivemanager/QxArchiveRegistrations.h"
#include "archivemanager/QxILoadedSpatialListener.h"
#include "binarystreams/QxArchiveBinaryInputStream.h"
#include "binarystreams/QxArchiveBinaryOutputStream.h"
#include "buffers/QxBufferInputStream.h"
#include "buffers/QxDataBuffer.h"
#include "classes/QxObject.h"
#include "foundation/QxLogger.h"
#include "serializers/QxArchiveReadContext.h"
#include "serializers/QxArchiveWriteContext.h"
#include "threads/QxScopedLock.h"
#include "threads/QxThread.h"
#include "threads/QxThreadRole.h"
#include "xmlstreams/QxArchiveXmlInputStream.h"
#include "xmlstreams/QxArchiveXmlOutputStream.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>

namespace {
constexpr unsigned mscFirstRangeSize = 32 * 1024;
// The largest prefix a progressive load tries.
constexpr unsigned mscLastRangeSize = 512u * 1024 * 1024;

// Any other format text selects XML, so a misspelt name is not reported as an error.
bool isBinaryFormat(const std::string& format)
{
    return format == "bin";
}
} // namespace

QxArchiveManager::QxArchiveManager(QxSpatialTagMap* owner, QxArchiveManagerHost* host, int level)
    : mOwner(owner), mHost(host)
{
    qxRegisterValueTypes(mClassRegistry, mValueTypeIds);
    qxRegisterArchiveClasses(*this, level);
    qxRegisterSceneArchiveClasses(*this, level);
    qxRegisterObjectsArchiveClasses(*this, level);
    qxRegisterRendererArchiveClasses(*this, level);
    qxRegisterAnimationArchiveClasses(*this, level);
    registerFilter("null", new QxArchiveNullFilter());
    registerFilter("zlib", new QxArchiveZlibFilter());
    registerFilter("encryption", new QxArchiveEncryptionFilter());
    mLayerRegistry = qxCreateLayerRegistry();
    // createResourceAccessRegistry sets the registry on this holder, so the holder has to exist
    // first.
    mResourceAccess = std::make_unique<QxResourceAccessHolder>();
    createResourceAccessRegistry();
}

QxArchiveManager::~QxArchiveManager()
{
    releaseResourceAccessRegistry();
    // Queued requests are cancelled while the layer registry still exists. That registry is a
    // plain pointer and needs the explicit destroy call.
    clearLoadedQueue();
    qxDestroyLayerRegistry(mLayerRegistry);
}

void QxArchiveManager::addListener(unsigned kind, QxILoadedSpatialListener* listener)
{
    if (kind != eLoadedSpatialListeners || !listener)
        return;
    if (std::find(mListeners.begin(), mListeners.end(), listener) == mListeners.end())
        mListeners.push_back(listener);
}

void QxArchiveManager::removeListener(unsigned kind, QxILoadedSpatialListener* listener)
{
    if (kind != eLoadedSpatialListeners)
        return;
    auto found = std::find(mListeners.begin(), mListeners.end(), listener);
    if (found != mListeners.end())
        mListeners.erase(found);
}

void QxArchiveManager::notifyListeners(unsigned kind, QxSpatial* root, const QxSpatialTag& layerTag, unsigned unit)
{
    if (kind != eLoadedSpatialListeners)
        return;
    // A listener removed during the round is still called from this copy, so it has to stay alive
    // until the round ends. One added during the round is first told at the next.
    const std::vector<QxILoadedSpatialListener*> listeners = mListeners;
    for (QxILoadedSpatialListener* listener : listeners)
        listener->onSpatialLoaded(kind, this, root, layerTag, unit);
}

QxRefPtr<QxObject> QxArchiveManager::loadFile(const std::string& path, const std::string& format,
                                              std::string* failure)
{
    std::string why;
    QxRefPtr<QxObject> object;
    // Both the format and the path's ending must match. A binary archive under another name is
    // read from a stream in a single attempt.
    if (isBinaryFormat(format) && path.ends_with(".bin")) {
        object = loadProgressively(path, format, why);
    } else {
        std::unique_ptr<std::istream> stream =
            QxEngine::openFileStream(path, mResourceAccess.get(), false, -1, -1);
        if (!stream || stream->fail()) {
            why = describeUnreadable(path);
        } else {
            QxArchiveError error = QxArchiveError::eNone;
            object = deserialize(*stream, format, &error);
            if (!object)
                why = error == QxArchiveError::eTruncated ? "it is cut short" : "it holds no readable archive";
        }
    }
    // On success the caller's string is left untouched.
    if (!object && failure)
        *failure = why;
    return object;
}

std::string QxArchiveManager::describeUnreadable(const std::string& path)
{
    if (QxResourceAccessRegistry::getKindForPath(path, false) != QxResourceAccessRegistry::eLocalFile)
        return "it cannot be fetched";
    // The overload with an error code does not throw. When the status cannot be determined for a
    // reason other than a missing file, the general answer at the end applies.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return "it does not exist";
    if (!error && status.type() != std::filesystem::file_type::regular)
        return "it is not a regular file";
    return "it cannot be read";
}

void QxArchiveManager::reportLoadFailure(const std::string& message)
{
    if (mHost) {
        mHost->reportLoadFailure(message);
        return;
    }
    QxLogger logger(2);
    QxLogStream stream = logger.log(2);
    stream << message;
    stream.flush();
}

// Parses ever longer prefixes of the file, from the start each time. For a file of 100 KiB the
// prefixes are 32 KiB, 64 KiB and then 100 KiB; the last is shorter than the 128 KiB asked for, so
// if it is still truncated the load ends there.
QxRefPtr<QxObject> QxArchiveManager::loadProgressively(const std::string& path, const std::string& format,
                                                       std::string& failure)
{
    QxIResourceAccessor* accessor =
        mResourceAccess->getAccessor(QxResourceAccessRegistry::getKindForPath(path, false));
    if (!accessor) {
        failure = "no accessor reads its kind of path";
        return nullptr;
    }
    QxRefPtr<QxDataBuffer> data(new QxDataBuffer());
    unsigned tried = mscFirstRangeSize;
    // The first range is fetched on its own so that an unreadable or empty file gets its own
    // message before any parsing.
    if (accessor->load(path, 0, static_cast<int>(tried), *data) != QxIResourceAccessor::eLoaded) {
        failure = describeUnreadable(path);
        return nullptr;
    }
    if (data->getSize() == 0) {
        failure = "it is empty";
        return nullptr;
    }
    for (;;) {
        QxBufferInputStream stream(data);
        QxArchiveError error = QxArchiveError::eNone;
        QxRefPtr<QxObject> object = deserialize(stream, format, &error);
        // Only an archive cut short can parse from more of the file; wrong data never will.
        if (object)
            return object;
        if (error != QxArchiveError::eTruncated) {
            failure = "it holds no readable archive";
            return nullptr;
        }
        // A range shorter than asked was the end of the file: there is nothing more to read.
        if (data->getSize() < tried) {
            failure = "it is cut short";
            return nullptr;
        }
        // Fifteen prefixes are tried at most, since 512 MiB is 32 KiB doubled fourteen times. The
        // largest offset requested below is 256 MiB, which fits the int parameters.
        if (tried >= mscLastRangeSize) {
            failure = "its archive does not end within the largest size read";
            return nullptr;
        }
        QxRefPtr<QxDataBuffer> more(new QxDataBuffer());
        // Here data holds at least the bytes asked for so far, so the next range starts at offset
        // tried and has the same length, which doubles the prefix.
        const int loaded = accessor->load(path, static_cast<int>(tried), static_cast<int>(tried), *more);
        if (loaded != QxIResourceAccessor::eLoaded) {
            failure = describeUnreadable(path);
            return nullptr;
        }
        // A file of exactly 64 KiB passes the short-range test above, and its end shows only when
        // the following range comes back empty.
        if (more->getSize() == 0) {
            failure = "it is cut short";
            return nullptr;
        }
        const unsigned size = data->getSize() + more->getSize();
        auto* bytes = new unsigned char[size];
        std::memcpy(bytes, data->getData(), data->getSize());
        std::memcpy(bytes + data->getSize(), more->getData(), more->getSize());
        // The old buffer is replaced only after its bytes have been copied. tried doubles with it,
        // so that the short-range test compares against the whole prefix asked for.
        data = new QxDataBuffer(bytes, size, true, false);
        tried *= 2;
    }
}

QxRefPtr<QxObject> QxArchiveManager::deserialize(std::istream& stream, const std::string& format)
{
    return deserialize(stream, format, nullptr);
}

QxRefPtr<QxObject> QxArchiveManager::deserialize(std::istream& stream, const std::string& format,
                                                 QxArchiveError* error)
{
    QxArchiveReader reader(&mClassRegistry, &mFilters);
    QxArchiveInputStream* input;
    if (isBinaryFormat(format))
        input = new QxArchiveBinaryInputStream(&stream, mValueTypeIds);
    else
        input = new QxArchiveXmlInputStream(&stream);
    QxRefPtr<QxObject> object;
    // The filters run between the header and the root node, because the node has to be read from
    // their output.
    if (reader.readHeader(input) && reader.applyFilters()) {
        QxRefPtr<QxArchiveNode> root = reader.readNode();
        // A root that came with a reader error is not built, so no object is made from a partly
        // read tree.
        if (root && reader.getError() == QxArchiveError::eNone) {
            QxArchiveReadContext context(&mObjectCreators, root.get(), mHost);
            context.setTagMap(mOwner);
            context.setTechniqueLibrary(mHost ? mHost->getTechniqueLibrary() : nullptr);
            context.setConfig(mHost ? mHost->getConfig() : nullptr);
            context.setTextureLibrary(mHost ? mHost->getTextureLibrary() : nullptr);
            object = context.readObject("dummy", true);
        }
    }
    if (error) {
        // An archive that read whole but did not build is wrong, not short.
        *error = reader.getError();
        if (!object && *error == QxArchiveError::eNone)
            *error = QxArchiveError::eMalformed;
    }
    return object;
}

bool QxArchiveManager::serialize(QxObject* object, std::ostream& stream, const std::string& format)
{
    QxArchiveWriteContext context(&mClassRegistry, mOwner);
    // The node tree is built before anything is written, so an object without a serializer leaves
    // the stream untouched.
    QxRefPtr<QxArchiveNode> root = context.createObjectNode("root", object);
    if (!root)
        return false;
    QxArchiveWriter writer(&mFilters);
    QxArchiveOutputStream* output;
    if (isBinaryFormat(format))
        output = new QxArchiveBinaryOutputStream(&stream, mValueTypeIds);
    else
        output = new QxArchiveXmlOutputStream(&stream);
    if (!writer.writeHeader(output))
        return false;
    writer.writeNode(root.get());
    // The flush is skipped when a filter fails, and the result is true only if both steps succeed.
    return writer.applyFilters() && writer.flush();
}

bool QxArchiveManager::saveFile(QxObject* object, const std::string& path, const std::string& format)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file.is_open())
        return false;
    bool written = serialize(object, file, format);
    file.close();
    // Closing writes out what the file stream still buffers, so a full disk may show only now.
    // That is why the state is tested after close.
    return written && !file.fail();
}

bool QxArchiveManager::addToLoadQueue(const QxRefPtr<QxLoadRequest>& request)
{
    if (!request)
        return false;
    QxLoadQueue* queue = mHost ? mHost->getLoadQueue() : nullptr;
    if (!queue) {
        // Nothing would ever run it: its owner must not wait for it.
        request->cancel(false);
        return false;
    }
    queue->add(request);
    return true;
}

void QxArchiveManager::addLoadedObject(const QxRefPtr<QxLoadRequest>& request)
{
    if (!request)
        return;
    QxScopedLock lock(&mLoadedMutex);
    // Only the request that ends an empty queue asks for a redraw. For those behind it
    // processLoadedQueue asks again each time it has completed something.
    if (mLoadedQueue.empty() && mHost)
        mHost->requestRedraw(true);
    mLoadedQueue.push_back(request);
}

// Works in two phases: under the lock it sorts out cancelled requests, updates priorities and
// moves the chosen ones to a local list; after the lock is released it completes them. Load
// threads can therefore keep adding requests while completions run.
void QxArchiveManager::processLoadedQueue(bool all)
{
    QX_ASSERT_MAIN_THREAD();
    std::vector<QxRefPtr<QxLoadRequest>> taken;
    std::vector<QxRefPtr<QxLoadRequest>> dropped;
    {
        QxScopedLock lock(&mLoadedMutex);
        QxCamera2* camera = mHost ? mHost->getCamera() : nullptr;
        std::vector<QxRefPtr<QxLoadRequest>> live;
        for (auto& request : mLoadedQueue) {
            if (request->isCancelled()) {
                // Moved aside rather than released here, so that no request's destructor runs
                // while the lock is held.
                dropped.push_back(std::move(request));
            } else {
                // Priorities are worked out again on each call because the camera may have moved
                // since the request was queued.
                request->updatePriority(camera);
                live.push_back(std::move(request));
            }
        }
        mLoadedQueue.swap(live);
        if (all) {
            // Most urgent first; equal priorities keep the order they arrived in, as the single take does.
            std::stable_sort(mLoadedQueue.begin(), mLoadedQueue.end(),
                             [](const QxRefPtr<QxLoadRequest>& a, const QxRefPtr<QxLoadRequest>& b) {
                                 return a->getPriority() > b->getPriority();
                             });
            taken.swap(mLoadedQueue);
        } else if (!mLoadedQueue.empty()) {
            auto mostUrgent = mLoadedQueue.begin();
            float highest = (*mostUrgent)->getPriority();
            for (auto it = mLoadedQueue.begin() + 1; it != mLoadedQueue.end(); ++it) {
                float priority = (*it)->getPriority();
                // The strict comparison keeps the earliest of equals: with priorities 3, 5, 5 the
                // second request is taken. Erasing it leaves the others in their order of arrival.
                if (priority > highest) {
                    highest = priority;
                    mostUrgent = it;
                }
            }
            taken.push_back(std::move(*mostUrgent));
            mLoadedQueue.erase(mostUrgent);
        }
    }
    // Released and completed outside the lock: destructors and completions may queue requests again, and a
    // completion may cancel a request taken with it, which is then passed over.
    dropped.clear();
    // No completion has run before the first request, so only the later ones are checked for
    // cancellation again.
    for (size_t i = 0; i < taken.size(); ++i)
        if (i == 0 || !taken[i]->isCancelled())
            taken[i]->complete();
    // This also brings about the next frame, in which one more of the waiting requests can be
    // taken.
    if (!taken.empty() && mHost)
        mHost->requestRedraw(false);
    QxThread::yield();
}

unsigned QxArchiveManager::getLoadedQueueSize()
{
    // Load threads may add requests as soon as the lock is released, so the count is only a
    // snapshot.
    QxScopedLock lock(&mLoadedMutex);
    return static_cast<unsigned>(mLoadedQueue.size());
}

void QxArchiveManager::clearLoadedQueue()
{
    std::vector<QxRefPtr<QxLoadRequest>> dropped;
    {
        QxScopedLock lock(&mLoadedMutex);
        // The queue is emptied under the lock and the requests are cancelled after it, so cancel
        // may call back into the manager. A request queued meanwhile stays in the queue.
        dropped.swap(mLoadedQueue);
    }
    for (auto& request : dropped)
        request->cancel(false);
}

void QxArchiveManager::createResourceAccessRegistry()
{
    if (mResourceRegistry)
        return;
    mResourceRegistry = std::make_unique<QxResourceAccessRegistry>();
    // The creating thread is registered at once so that it can load files too. Load threads follow
    // through prepareThreadResources.
    mResourceRegistry->registerThread(QxThread::getCurrentThread());
    mResourceAccess->setRegistry(mResourceRegistry.get());
}

void QxArchiveManager::prepareThreadResources(QxThread* thread)
{
    // Without a registry nothing is prepared, so createResourceAccessRegistry has to come first.
    if (mResourceRegistry)
        mResourceRegistry->registerThread(thread);
}

void QxArchiveManager::releaseResourceAccessRegistry()
{
    // The holder lets go of the registry before it is destroyed, so nobody reaches a dead one
    // through it. Threads registered earlier must be registered again with a new registry.
    mResourceAccess->setRegistry(nullptr);
    mResourceRegistry.reset();
}

// Takes no lock, and each reader and writer works on mFilters directly, so filters have to be
// registered before other threads load or save.
void QxArchiveManager::registerFilter(const std::string& name, QxArchiveFilter* filter)
{
    mFilters.registerFilter(name, filter);
}

QxArchiveFilter* QxArchiveManager::getFilter(const std::string& name) const
{
    return mFilters.getFilter(name);
}
