#pragma once

#include "foundation/QxRefPtr.h"
#include "scene/QxSpatialTag.h"

#include <string>
#include <unordered_map>

class QxArchiveManager;
class QxDataBuffer;
class QxModelNodeDescription;
class QxSpatial;
class QxXmlNode;

// The viewer's model library: prototype scene nodes by id, read from scene archives, of which layers place
// copies ("./model" elements of their configuration). Main thread only.
class QxModelManager
{
public:
    // The archive manager is the viewer's: it reads the model files, and gives the tag map (its owner),
    // the resource access and, through its host, the configuration. It must outlive the library.
    explicit QxModelManager(QxArchiveManager& archiveManager);
    ~QxModelManager();
    QxModelManager(const QxModelManager&) = delete;
    QxModelManager& operator=(const QxModelManager&) = delete;

    // Reads the "./model" children ("@id", "@resource") of a models element into the library under the
    // group. A resource with a "/" is taken under the configuration's folder (resource path 5), another
    // relative one under its data folder (path 1). Files that cannot be read or hold no spatial or model
    // are skipped with a warning; an id already present keeps its first prototype.
    void load(const QxXmlNode& models, const std::string& group);
    // Removes the prototypes of the group ("*": all).
    void unload(const std::string& group);
    // A new instance of the prototype named by the description's resource, under a node of its own when
    // the prototype is a visual, tagged "qxmodel"; null when no prototype has that id.
    QxRefPtr<QxSpatial> instantiate(const QxModelNodeDescription& description);
    // The spatial (or a new visual of the model) stored in a binary scene archive, or null.
    QxRefPtr<QxSpatial> readModel(const QxRefPtr<QxDataBuffer>& buffer);

    unsigned getModelCount() const { return static_cast<unsigned>(mModels.size()); }

private:
    struct Entry
    {
        QxRefPtr<QxSpatial> mModel;
        std::string mGroup;
    };

    QxArchiveManager& mArchiveManager;
    std::unordered_map<std::string, Entry> mModels;
    QxSpatialTag mModelTag;
    QxSpatialTag mNotifyTag;
    QxSpatialTag mAnimationTag;
    QxSpatialTag mAnimationStackTag;
};
