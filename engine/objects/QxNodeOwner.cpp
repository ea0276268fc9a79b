/*
 * Holds a marker's node and, on destruction, takes it out of its parent through a task posted to
 * the viewer, or directly without one.
 */
#include "objects/QxNodeOwner.h"

#include "hosts/QxSceneHost.h"
#include "scene/QxDetachSpatialTask.h"
#include "scene/QxSpatial.h"

QxNodeOwner::QxNodeOwner(QxEngine::QxSceneHost* viewer) : mViewer(viewer) {}

QxNodeOwner::~QxNodeOwner()
{
    if (mNode && mNode->getParent()) {
        if (mViewer)
            mViewer->postTask(QxRefPtr<QxPendingTask>(new QxDetachTask(mNode.get())));
        else
            mNode->detachFromParent();
    }
    // Released last, so the node is still held while the task is built.
    mNode = nullptr;
}

void QxNodeOwner::setNode(QxSpatial* node)
{
    mNode = node;
}

void QxNodeOwner::requestRedraw() const
{
    if (mViewer)
        mViewer->requestRedraw(true);
}
