/*
 * Keeps prototype spatials by id and hands out clones of them. Loading resolves each model element
 * to a path, reads the file into a buffer, lets readModel turn it into a spatial and stores that
 * with its group; instantiating looks the id up, clones the prototype and tags the clone. The tags
 * come from the archive manager's tag map once, at construction, and every instance shares them.
 */
#include "objects/QxModelManager.h"

#include "Renderer/QxModel.h"
#include "application/loading/QxConfig.h"
#include "application/loading/QxFileAccess.h"
#include "application/loading/QxModelNodeDescription.h"
#include "archive/QxArchiveManager.h"
#include "archive/QxArchiveManagerHost.h"
#include "archive/QxClassType.h"
#include "foundation/QxBufferInputStream.h"
#include "foundation/QxDataBuffer.h"
#include "foundation/QxLogger.h"
#include "foundation/QxXmlNode.h"
#include "objects/QxVisual.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialContext.h"
#include "scene/QxSpatialTagMap.h"
#include "scene/QxTransform.h"

#include <vector>

namespace {

// The message goes out as given, so callers end it with their own newline.
void warn(const std::string& message)
{
    QxLogger logger(2);
    QxLogStream stream = logger.log(2);
    stream << message;
    stream.flush();
}

} // namespace

QxModelManager::QxModelManager(QxArchiveManager& archiveManager) : mArchiveManager(archiveManager)
{
    mModels.max_load_factor(1.0f);
    if (QxSpatialTagMap* tags = archiveManager.getOwner()) {
        mModelTag = tags->getOrCreateTag("qxmodel");
        mNotifyTag = tags->getOrCreateTag("notifypoiselectedonclick");
        mAnimationTag = tags->getOrCreateTag("animation");
        mAnimationStackTag = tags->getOrCreateTag("animationStack");
    }
}

QxModelManager::~QxModelManager()
{
    unload("*");
}

void QxModelManager::load(const QxXmlNode& models, const std::string& group)
{
    QxArchiveManagerHost* host = mArchiveManager.getHost();
    // Without a host or configuration the resource string itself serves as the path.
    const QxConfig* config = host ? host->getConfig() : nullptr;
    QxXmlNode children = models.select("./model");
    while (children.hasNext()) {
        children.next();
        std::string id;
        std::string resource;
        children.getString("@id", id, "");
        children.getString("@resource", resource, "");
        // Names with a folder are taken from the configuration's folder, plain names from its data folder;
        // either must stay inside the bundle (the refusal is logged).
        std::string path = resource;
        // "trees/oak.bin" resolves with path 5, "oak.bin" with path 1.
        if (config && !config->resolveResource(resource.find('/') != std::string::npos ? 5 : 1, resource, path))
            continue;

        QxRefPtr<QxDataBuffer> buffer(new QxDataBuffer());
        if (!QxEngine::loadResource(path, buffer.get(), mArchiveManager.getResourceAccess(), true)) {
            warn("Cannot load: '" + path + "' in QxModelManager::load\n");
            continue;
        }
        QxRefPtr<QxSpatial> prototype = readModel(buffer);
        if (!prototype) {
            warn("The file : '" + path + "' does not contain a valid qsg4 model/spatial\n");
            continue;
        }
        prototype->setName(id);
        if (QxSpatialTagMap* tags = mArchiveManager.getOwner())
            prototype->setTag(tags->getOrCreateTag("debuglocalbounds"), true);
        // emplace leaves an existing entry untouched, group included: an id loaded under "a" and
        // again under "b" still goes when "a" is unloaded.
        mModels.emplace(id, Entry{prototype, group});
    }
}

void QxModelManager::unload(const std::string& group)
{
    if (group == "*") {
        mModels.clear();
        return;
    }
    // The ids are gathered first, because erasing inside the range loop would invalidate the
    // iterator it stands on.
    std::vector<std::string> ids;
    for (const auto& [id, entry] : mModels)
        if (entry.mGroup == group)
            ids.push_back(id);
    for (const std::string& id : ids) {
        auto found = mModels.find(id);
        // This reference keeps the prototype alive past the erase, so that it can still be
        // detached.
        QxRefPtr<QxSpatial> prototype = found->second.mModel;
        mModels.erase(found);
        if (prototype)
            prototype->detachFromParent();
    }
}

QxRefPtr<QxSpatial> QxModelManager::instantiate(const QxModelNodeDescription& description)
{
    auto found = mModels.find(description.mResource);
    if (found == mModels.end() || !found->second.mModel)
        return nullptr;
    QxRefPtr<QxSpatial> root(found->second.mModel->clone());
    if (!root)
        return nullptr;
    if (QxVisual* visual = root->asVisual()) {
        // The visual keeps its geometry's frame; the node that holds it takes the placement and the
        // animations.
        QxRefPtr<QxNode> node(new QxNode());
        // The node must hold the visual before root is reassigned below, which drops root's own
        // reference to it.
        node->addChild(visual);
        // The placement is copied before the visual is reset. A visual at (10, 0, 0) leaves the
        // node at (10, 0, 0) and itself at identity, so the combined position stays the same.
        node->editLocalTransform() = visual->getLocalTransform();
        node->setWorldTransformDirty(true, true);
        visual->editLocalTransform() = QxTransform();
        visual->setWorldTransformDirty(true, true);
        for (const QxSpatialTag& tag : {mAnimationTag, mAnimationStackTag}) {
            // The local reference keeps the context alive between its removal from the visual and
            // its attachment to the node.
            QxRefPtr<QxSpatialContext> context = visual->getContext(tag);
            if (!context)
                continue;
            visual->setContext(tag, nullptr);
            node->setContext(tag, context.get());
        }
        root = node;
    }
    // Both tags go on the outermost spatial, which is the new node when the prototype was a
    // visual. Only a description with an id gets the notify tag.
    if (!description.mId.empty())
        root->setTag(mNotifyTag, true);
    root->setTag(mModelTag, true);
    return root;
}

QxRefPtr<QxSpatial> QxModelManager::readModel(const QxRefPtr<QxDataBuffer>& buffer)
{
    if (!buffer)
        return nullptr;
    QxBufferInputStream stream(buffer);
    QxRefPtr<QxObject> object = mArchiveManager.deserialize(stream, "bin");
    if (!object)
        return nullptr;
    // The class is checked by name before each static_cast. A spatial is returned as it is, a
    // model is wrapped in a new visual, and an object of another class gives null, which load
    // reports and skips.
    if (object->getType()->isKindOf("QxSpatial"))
        return QxRefPtr<QxSpatial>(static_cast<QxSpatial*>(object.get()));
    if (object->getType()->isKindOf("QxModel"))
        return QxRefPtr<QxSpatial>(new QxVisual(static_cast<QxModel*>(object.get())));
    return nullptr;
}
