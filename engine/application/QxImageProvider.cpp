#include "application/QxImageProvider.h"

#include "application/QxViewer.h"
#include "application/loading/QxImageLoadHandle.h"
#include "application/loading/QxLoadRequester.h"
#include "application/loading/QxResourceCallback.h"
#include "application/loading/QxResourceLoadRequest.h"
#include "archivemanager/QxArchiveManager.h"
#include "buffers/QxDataBuffer.h"
#include "hosts/QxIViewerListener.h"
#include "images/QxImage.h"
#include "images/QxImageFileLoader.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace QxEngine {

// The provider's loads and their results. Each load reports to a target of its own, so that its result is
// known as that load's. Reports come on the load thread that ran a load (or on the thread that cancelled
// it) and wait under the mutex until the viewer's update hands them to the main thread.
class QxImageProvider::Loader : public QxIViewerListener
{
public:
    explicit Loader(QxViewer& viewer) : mViewer(viewer), mRequester(viewer.getLoadQueue())
    {
        mViewer.addListener(QxViewer::eUpdateEnd, this, false);
    }
    ~Loader() override
    {
        mViewer.removeListener(QxViewer::eUpdateEnd, this);
        // A running load's report is waited for by its cancel, and the report takes the mutex: the loads
        // are cancelled without it. Their targets go after them.
        std::map<unsigned, Load> pending;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            pending.swap(mPending);
        }
        for (auto& entry : pending)
            entry.second.mRequest->cancel(true);
    }

    ::QxRefPtr<QxResourceLoadRequest> post(const std::string& name)
    {
        QxArchiveManager* archives = mViewer.getArchiveManager();
        auto target = std::make_unique<Target>(*this, mNextId);
        std::lock_guard<std::mutex> lock(mMutex);
        ::QxRefPtr<QxResourceLoadRequest> request =
            mRequester.post(target.get(), name, archives ? archives->getResourceAccess() : nullptr);
        if (request)
            mPending[mNextId++] = Load{request, std::move(target)};
        return request;
    }

    void notify(unsigned code, QxSceneHost*) override
    {
        if (code != QxViewer::eUpdateEnd)
            return;
        std::lock_guard<std::mutex> lock(mMutex);
        for (Arrival& arrival : mArrived) {
            mPending.erase(arrival.mId);
            mReady.emplace(std::move(arrival.mName), std::move(arrival.mImage));
        }
        mArrived.clear();
        // A load cancelled while it ran never reports: its result is an empty one.
        for (auto load = mPending.begin(); load != mPending.end();) {
            if (!load->second.mRequest->isCancelled()) {
                ++load;
                continue;
            }
            mReady.emplace(load->second.mRequest->getPath(), nullptr);
            load = mPending.erase(load);
        }
    }

    bool take(const std::string& name, ::QxRefPtr<QxImage>& image)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto ready = mReady.find(name);
        if (ready == mReady.end())
            return false;
        image = std::move(ready->second);
        mReady.erase(ready);
        return true;
    }

    unsigned pendingCount() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return unsigned(mPending.size());
    }

private:
    class Target : public QxResourceCallback
    {
    public:
        Target(Loader& loader, unsigned id) : mLoader(loader), mId(id) {}
        void onResourceLoaded(int status, const std::string& path, ::QxRefPtr<QxDataBuffer>& data) override
        {
            ::QxRefPtr<QxImage> image;
            if (status == eLoaded && data)
                image = QxImageFileLoader::decode(path, data.get());
            std::lock_guard<std::mutex> lock(mLoader.mMutex);
            mLoader.mArrived.push_back(Arrival{mId, path, image});
        }

    private:
        Loader& mLoader;
        unsigned mId;
    };
    struct Load
    {
        ::QxRefPtr<QxResourceLoadRequest> mRequest;
        std::unique_ptr<Target> mTarget;
    };
    struct Arrival
    {
        unsigned mId;
        std::string mName;
        ::QxRefPtr<QxImage> mImage;
    };

    QxViewer& mViewer;
    QxLoadRequester mRequester;
    mutable std::mutex mMutex;
    unsigned mNextId = 0;
    std::map<unsigned, Load> mPending;
    std::vector<Arrival> mArrived;
    // Ordered by name, and within a name in the order the results were handed over.
    std::multimap<std::string, ::QxRefPtr<QxImage>> mReady;
};

QxImageProvider::QxImageProvider(QxViewer* viewer) : mViewer(viewer) {}

QxImageProvider::~QxImageProvider()
{
    close();
}

void QxImageProvider::close()
{
    mClosed = true;
    mLoader.reset();
}

QxRefPtr<QxImageLoadHandle> QxImageProvider::requestImage(const std::string& name)
{
    if (name.empty() || mClosed || !mViewer || !mViewer->getLoadQueue())
        return nullptr;
    if (!mLoader)
        mLoader = std::make_unique<Loader>(*mViewer);
    const ::QxRefPtr<QxResourceLoadRequest> request = mLoader->post(name);
    return new QxImageLoadHandle(request.get());
}

bool QxImageProvider::takeImage(const std::string& name, ::QxRefPtr<QxImage>& image)
{
    return mLoader && mLoader->take(name, image);
}

unsigned QxImageProvider::getPendingCount() const
{
    return mLoader ? mLoader->pendingCount() : 0;
}

} // namespace QxEngine
