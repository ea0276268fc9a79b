#pragma once

#include "foundation/QxRefPtr.h"
#include "foundation/QxReferenced.h"

#include <memory>
#include <string>

namespace QxEngine {

class QxImage;
class QxImageLoadHandle;
class QxViewer;

// Loads images in the background for the engine's users. A request queues the image's read on the
// engine's load threads and gives back a handle that can abandon it; the load thread decodes what it read
// as the image file loader does (PNG or JPEG, chosen by the name's extension), and the viewer's next update
// (its notification 1) hands the result over to the main thread, where takeImage finds it.
//
// Made by the engine object on its first request and kept by it; it posts through a load requester of its
// own over the viewer's load queue, and withdraws every load still queued or running when it is closed.
// Main thread only; the load threads reach it only through their reports.
class QxImageProvider
{
public:
    // The viewer is not owned; it must outlive the provider, or the provider be closed first.
    explicit QxImageProvider(QxViewer* viewer);
    QxImageProvider(const QxImageProvider&) = delete;
    QxImageProvider& operator=(const QxImageProvider&) = delete;
    // Closes.
    ~QxImageProvider();

    // Queues the read of the named image (a resource path or URL as the engine's resource access reads it).
    // Null, and nothing queued, for an empty name, without a viewer or once closed. Releasing the handle
    // lets the load run; cancelling it before it runs makes its result an empty one, as does the viewer's
    // dropping of its queue (when the load threads start anew with a dataset's scene, or stop).
    QxRefPtr<QxImageLoadHandle> requestImage(const std::string& name);
    // Whether a load of `name` has ended and been handed over since its result was last taken; `image` is
    // then the decoded image, or null when the read failed, was cancelled or gave no image of the name's
    // kind. Each request gives one result, taken once, in the order the loads ended.
    bool takeImage(const std::string& name, ::QxRefPtr<QxImage>& image);
    // The loads requested whose results have not been handed over yet.
    unsigned getPendingCount() const;

    // Withdraws what is queued or running (nothing of theirs is handed over) and stops hearing the viewer;
    // later requests are refused. For the engine, before its viewer goes.
    void close();

private:
    class Loader;

    QxViewer* mViewer;
    std::unique_ptr<Loader> mLoader;
    bool mClosed = false;
};

} // namespace QxEngine
