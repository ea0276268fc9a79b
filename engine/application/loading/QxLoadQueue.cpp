/*
 * Keeps pending requests in one list under a mutex and hands them to workers by priority. Adding
 * only marks the list unsorted; the next take sorts it, so a burst of additions costs one sort.
 * The event tells load threads that something is queued and no hold is active, while holds are
 * counted so that they can nest.
 */
#include "application/loading/QxLoadQueue.h"

#include "application/loading/QxLoadRequest.h"
#include "platform/runtime/VirtualClock.h"
#include "threads/QxScopedLock.h"
#include "threads/QxThreadRole.h"

#include <algorithm>
#include <utility>

QxLoadQueue::QxLoadQueue() = default;

QxLoadQueue::~QxLoadQueue()
{
    clear();
}

void QxLoadQueue::add(const QxRefPtr<QxLoadRequest>& request)
{
    if (!request)
        return;
    QxScopedLock lock(&mMutex);
    mList.push_back(request);
    mNeedsSort = true;
    // A request added during a hold is not signalled here; the last release() does it.
    mNotEmpty.setState(mHolds == 0);
}

void QxLoadQueue::updatePriorities(QxCamera2* camera, bool cameraChanged)
{
    QxScopedLock lock(&mMutex);
    if (mList.empty() || (!cameraChanged && !mNeedsSort))
        return;
    for (const QxRefPtr<QxLoadRequest>& request : mList)
        request->updatePriority(camera);
    mNeedsSort = true;
}

void QxLoadQueue::sort()
{
    if (mList.empty() || !mNeedsSort)
        return;
    // Each priority is read once: a priority that moved during the sort would break the ordering the sort
    // relies on.
    std::vector<std::pair<float, QxRefPtr<QxLoadRequest>>> keyed;
    keyed.reserve(mList.size());
    // Moving out leaves the list's slots unusable until the loop below refills them, so the mutex
    // must stay held throughout.
    for (auto& request : mList)
        keyed.emplace_back(request->getPriority(), std::move(request));
    // Stable, so equal priorities keep their queue order: 2, 5, 2 becomes 5, 2, 2 with the earlier
    // 2 still ahead.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t i = 0; i < keyed.size(); ++i)
        mList[i] = std::move(keyed[i].second);
    mNeedsSort = false;
}

static bool acceptsKind(int kind, const std::vector<int>& include, const std::vector<int>& exclude)
{
    // Include is tested first, so a kind in both lists is accepted. With include {3} and exclude
    // empty, kind 9 is refused.
    if (std::find(include.begin(), include.end(), kind) != include.end())
        return true;
    if (std::find(exclude.begin(), exclude.end(), kind) != exclude.end())
        return false;
    return include.empty();
}

QxRefPtr<QxLoadRequest> QxLoadQueue::takeNext(const std::vector<int>& include, const std::vector<int>& exclude)
{
    QxScopedLock lock(&mMutex);
    if (mList.empty())
        return nullptr;
    if (mHolds > 0 && QxThreadRole::isLoadThread()) {
        // wake() may have set the event during the hold; clearing it makes load threads block in
        // wait() again.
        mNotEmpty.setState(false);
        return nullptr;
    }
    sort();
    QxRefPtr<QxLoadRequest> taken;
    for (auto it = mList.begin(); it != mList.end(); ++it) {
        if (acceptsKind((*it)->getKind(), include, exclude)) {
            taken = std::move(*it);
            mList.erase(it);
            break;
        }
    }
    mNotEmpty.setState(!mList.empty() && mHolds == 0);
    return taken;
}

void QxLoadQueue::clear()
{
    // The list is taken out under the mutex and the requests are cancelled and released outside it: a
    // request's cancel or destructor may reach the queue again.
    RequestList dropped;
    {
        QxScopedLock lock(&mMutex);
        dropped.swap(mList);
        mNeedsSort = false;
        mNotEmpty.reset();
    }
    for (auto& request : dropped)
        request->cancel(false);
}

unsigned QxLoadQueue::size()
{
    QxScopedLock lock(&mMutex);
    return static_cast<unsigned>(mList.size());
}

void QxLoadQueue::wait()
{
    mNotEmpty.wait();
}

void QxLoadQueue::wake()
{
    mNotEmpty.set();
}

void QxLoadQueue::hold()
{
    QxScopedLock lock(&mMutex);
    if (mHolds++ == 0)
        mNotEmpty.setState(false);
}

void QxLoadQueue::release()
{
    QxScopedLock lock(&mMutex);
    // A release without a matching hold is ignored, so the count stays at zero or above.
    if (mHolds > 0 && --mHolds == 0)
        mNotEmpty.setState(!mList.empty());
}

QxFrameLoadHold::QxFrameLoadHold(QxLoadQueue* queue)
{
    // mQueue stays null here, so the destructor releases only a hold this object took.
    if (!queue || !platform::VirtualClock::isLockstepLoading())
        return;
    mQueue = queue;
    mQueue->hold();
}

QxFrameLoadHold::~QxFrameLoadHold()
{
    if (mQueue)
        mQueue->release();
}
