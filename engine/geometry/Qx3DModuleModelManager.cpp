/*
 * Turns archive bytes in memory into a geometry: the viewer's archive manager reads them, the
 * resulting node is tagged and given a query context, and a new geometry handle wraps it. An
 * engine must be set first; without one, createModel returns null. A non-empty ID also switches on
 * the tap notification.
 */
#include "objects/Qx3DModuleModelManager.h"

#include "archivemanager/QxArchiveManager.h"
#include "buffers/QxBufferInputStream.h"
#include "buffers/QxDataBuffer.h"
#include "classes/QxClassType.h"
#include "foundation/QxBinaryBuffer.h"
#include "geometry/QxGeometryPrivate.h"
#include "hosts/QxHandleHost.h"
#include "hosts/QxSceneHost.h"
#include "objects/QxIGeometry.h"
#include "objects/QxQueryContext.h"
#include "scene/QxSpatial.h"
#include "scene/QxSpatialTagMap.h"

namespace Qx3DModule {

// The engine the manager reads through, and the tags its geometries carry.
class QxModelManagerPrivate
{
public:
    // The tags are looked up once, here, so the engine needs its viewer and tag map before it is
    // set.
    explicit QxModelManagerPrivate(QxEngine::QxHandleHost* engine) : mEngine(engine)
    {
        QxEngine::QxSceneHost* viewer = engine ? engine->getSceneHost() : nullptr;
        if (QxSpatialTagMap* tags = viewer ? viewer->getTagMap() : nullptr) {
            mQueryTag = tags->getOrCreateTag("query");
            mNotifyTag = tags->getOrCreateTag("notifypoiselectedonclick");
            mAnimatableTag = tags->getOrCreateTag("animatable");
        }
    }

    QxEngine::QxHandleHost* mEngine;
    QxSpatialTag mQueryTag;
    QxSpatialTag mNotifyTag;
    QxSpatialTag mAnimatableTag;
};

QxModelManager::QxModelManager() = default;

QxModelManager::~QxModelManager()
{
    delete mPrivate;
}

void QxModelManager::setEngine(QxEngine::QxHandleHost* engine)
{
    // Geometries already made are not touched: each was handed its engine when it was made.
    delete mPrivate;
    mPrivate = engine ? new QxModelManagerPrivate(engine) : nullptr;
}

QxEngine::QxRefPtr<QxIGeometry>
QxModelManager::createModel(const QxEngine::QxConstRefPtr<QxEngine::QxBinaryBuffer>& buffer)
{
    return createModel(buffer, std::string());
}

QxEngine::QxRefPtr<QxIGeometry>
QxModelManager::createModel(const QxEngine::QxConstRefPtr<QxEngine::QxBinaryBuffer>& buffer, const std::string& id)
{
    if (!mPrivate || !buffer)
        return nullptr;
    QxEngine::QxSceneHost* viewer = mPrivate->mEngine->getSceneHost();
    QxArchiveManager* archives = viewer ? viewer->getArchiveManager() : nullptr;
    if (!archives || !buffer->getData() || buffer->getLength() == 0)
        return nullptr;

    // The application keeps its bytes: the data buffer only looks at them while the archive is read.
    ::QxRefPtr<QxDataBuffer> bytes(new QxDataBuffer(buffer->getData(), buffer->getLength(), false, false));
    QxBufferInputStream stream(bytes);
    ::QxRefPtr<QxObject> object = archives->deserialize(stream, "bin");
    // Accepts subclasses of QxSpatial too, and makes the cast below valid; an archive holding any
    // other object gives null.
    if (!object || !object->getType()->isKindOf("QxSpatial"))
        return nullptr;
    ::QxRefPtr<QxSpatial> spatial(static_cast<QxSpatial*>(object.get()));

    spatial->setTag(mPrivate->mAnimatableTag, true);
    // The ID goes in only when there is one; the geometry's getID reads it back from this context.
    QxQueryContext::Attributes query{{"Qx3DModule::QxIGeometry", ""}, {"QxEngine::QxSpatial", ""}};
    if (!id.empty())
        query["ID"] = id;
    spatial->setContext(mPrivate->mQueryTag, new QxQueryContext(query));
    if (!id.empty())
        spatial->setTag(mPrivate->mNotifyTag, true);

    return makeGeometry(mPrivate->mEngine, spatial, !id.empty());
}

QxEngine::QxRefPtr<QxIGeometry> QxModelManager::makeGeometry(QxEngine::QxHandleHost* engine,
                                                             const ::QxRefPtr<::QxSpatial>& spatial, bool hasID)
{
    QxEngine::QxRefPtr<QxIGeometry> geometry(new QxIGeometry());
    // The implementation gets its owner as a plain pointer. hasID is passed twice because the
    // notification starts on exactly when there is an ID.
    geometry->setPrivate(new QxGeometryPrivate(geometry.get(), spatial, engine, hasID, hasID));
    return geometry;
}

} // namespace Qx3DModule
