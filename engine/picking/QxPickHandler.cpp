/*
 * Turns a synthesised click into a pick along a view ray and reports the hit. Viewer notifications
 * must come first: loading a dataset fills the set of pick tags and the two tags used by name, and
 * the input handler then reads them for each click. One intersector goes through both bins, and
 * its hit is copied into a result before any callback or listener runs.
 */
#include "picking/QxPickHandler.h"

#include "application/loading/QxConfig.h"
#include "camera/QxCamera2.h"
#include "camera/QxInputEvent.h"
#include "camera/QxPickIntersector.h"
#include "hosts/QxSceneHost.h"
#include "picking/QxPickCallback.h"
#include "picking/QxPickListener.h"
#include "picking/QxPickResult.h"
#include "picking/QxPickableContext.h"
#include "renderbins/QxRenderBin.h"
#include "renderbins/QxRenderBinRegistry.h"
#include "scene/QxSpatial.h"
#include "scene/QxSpatialTagMap.h"

#include <algorithm>

QxPickHandler::QxPickHandler() = default;

QxPickHandler::~QxPickHandler() = default;

void QxPickHandler::addPickListener(QxPickListener* listener)
{
    if (listener)
        mListeners.push_back(listener);
}

void QxPickHandler::removePickListener(QxPickListener* listener)
{
    auto found = std::find(mListeners.begin(), mListeners.end(), listener);
    if (found != mListeners.end())
        mListeners.erase(found);
}

void QxPickHandler::handleNotification(unsigned code, QxEngine::QxSceneHost* viewer)
{
    // Only the set of tag ids is emptied; the layout and pickable tags keep their values until the
    // next load replaces them.
    if (code == QxEngine::QxSceneHost::eDatasetUnloaded) {
        mPickTags.clear();
        return;
    }
    if (code != QxEngine::QxSceneHost::eDatasetLoaded || !viewer || !viewer->getTagMap())
        return;
    QxSpatialTagMap& tagMap = *viewer->getTagMap();
    const QxConfig* config = viewer->getConfig();
    if (config && config->hasSelectedDataset()) {
        // The first dataset of the selected one's name, as the configuration is read elsewhere; the name is
        // compared, not pasted into an XPath expression, so any character in it is safe.
        if (const QxConfigDataset* dataset = config->findDataset(config->getSelectedDataset().mName)) {
            for (const std::string& name : dataset->mPickTags) {
                // The tag is created if the map does not have it yet, so a configured name has an
                // id even before a node uses it.
                const QxSpatialTag& tag = tagMap.getOrCreateTag(name);
                if (tag.isValid())
                    mPickTags.insert(tag.getValue());
            }
        }
    }
    mLayoutTag = tagMap.getOrCreateTag("spatialLayout");
    mPickableTag = tagMap.getOrCreateTag("pickable");
    if (mPickableTag.isValid())
        mPickTags.insert(mPickableTag.getValue());
}

bool QxPickHandler::handleInputEvent(QxInputEvent& event)
{
    if (event.mType != QxInputEvent::eSynthClick || event.getTouchPoints().empty() || !mViewer)
        return false;
    QxCamera2* camera = mViewer->getCamera();
    QxRenderBinRegistry* bins = mViewer->getRenderBinRegistry();
    if (!camera || !bins)
        return false;

    const float point[2] = {event.getTouchPoints()[0][0], event.getTouchPoints()[0][1]};
    QxVec3f direction;
    mViewer->computeViewRay(point, direction);
    // The same intersector serves both bins, so a hit from the first competes with those of the
    // second. It gets the address of the tag set, which therefore has to stay in place during the
    // search.
    QxPickIntersector pick(camera->getPosition(), direction, &mPickTags, mLayoutTag, true);
    for (const char* name : {"scene", "transparent"})
        if (QxRenderBin* bin = bins->getBin(name))
            pick.intersectBin(*bin);
    // A miss ends here, and neither callbacks nor listeners are told.
    if (!pick.hasHit())
        return false;

    // Held while callbacks and listeners run: one may take the node out of the scene.
    QxRefPtr<QxSpatial> node(pick.getHitNode());
    QxPickResult result;
    result.mNode = node.get();
    result.mGeometryIndex = pick.getHitGeometryIndex();
    result.mPrimitiveIndex = pick.getHitPrimitiveIndex();
    result.mPoint = pick.getHitPoint();

    // A node accepted through one of the dataset's tags may have no pickable context; its
    // callbacks are then skipped, but the listeners still hear of the pick.
    if (QxSpatialContext* context = node->getContext(mPickableTag)) {
        if (QxPickableContext* pickable = context->asPickableContext()) {
            // A copy: a callback may change the list it is called from.
            const std::vector<QxRefPtr<QxPickCallback>> callbacks = pickable->getCallbacks();
            for (const QxRefPtr<QxPickCallback>& callback : callbacks)
                callback->notifyPicked();
        }
    }
    // The loop uses an index and reads the size again on each pass because a listener may add
    // another, which can reallocate the vector and would invalidate iterators.
    for (size_t i = 0; i < mListeners.size(); ++i)
        mListeners[i]->onPick(result);
    return false;
}
