#pragma once

#include "foundation/QxRefPtr.h"
#include "foundation/QxVector.h"
#include "scene/QxSpatialTag.h"

#include <string>
#include <unordered_map>
#include <vector>

class QxArchiveManager;
class QxDataBuffer;
class QxModelNodeDescription;
class QxSpatial;
class QxVisual;
class QxXmlNode;

// The viewer's model library: prototype scene nodes by id, read from scene archives, of which layers place
// copies ("./model" elements of their configuration). This is the engine's own library, not the 3D module's
// public model manager (Qx3DModule::QxModelManager, which turns an application's archive in memory into a
// geometry handle). Main thread only.
class QxModelManager
{
public:
    // What "@textureAnimation" asks for: a mode of QxTextureMatrixAnimation (0: none), its period in
    // seconds and its vector.
    struct TextureAnimation
    {
        int mMode = 0;
        float mPeriod = 0.0f;
        QxVec3f mVector{0.0f, 0.0f, 0.0f};
    };

    // The archive manager is the viewer's: it reads the model files, and gives the tag map (its owner),
    // the resource access and, through its host, the configuration, the techniques, textures, render bins,
    // lighting and projection that instances are dressed with. It must outlive the library.
    explicit QxModelManager(QxArchiveManager& archiveManager);
    ~QxModelManager();
    QxModelManager(const QxModelManager&) = delete;
    QxModelManager& operator=(const QxModelManager&) = delete;

    // Reads the "./model" children ("@id", "@resource") of a models element into the library under the
    // group. A resource with a "/" is taken under the configuration's folder (resource path 5), another
    // relative one under its data folder (path 1). Names with a ".." component, absolute names and URLs are
    // refused with a warning: model files stay inside the bundle. Files that cannot be read or hold no
    // spatial or model are skipped with a warning; an id already present keeps its first prototype.
    void load(const QxXmlNode& models, const std::string& group);
    // Removes the prototypes of the group, detached from any parent ("*": all, released without detaching).
    void unload(const std::string& group);
    // A new instance of the prototype named by the description's resource (under a node of its own when the
    // prototype is a visual) placed by "@transform" and dressed by the description's flags, textures,
    // texture matrix or animation, startup animations and id; tagged "qxmodel". Null when no prototype has
    // that id. The prototype is never changed: "eFlatten" bakes the placement into copies of the instance's
    // geometries.
    QxRefPtr<QxSpatial> instantiate(const QxModelNodeDescription& description);
    // The spatial (or a new visual of the model) stored in a binary scene archive, or null with why in
    // `failure` ("it is cut short").
    QxRefPtr<QxSpatial> readModel(const QxRefPtr<QxDataBuffer>& buffer, std::string* failure = nullptr);

    // "timetranslate(", "sinscale(" or "sintranslate(" found anywhere in the text (in that order of
    // preference) gives the mode; the text between the first "(" and the first ")" gives period, x, y and z
    // when it holds exactly four numbers, else all are zero.
    static TextureAnimation parseTextureAnimation(const std::string& text);

    unsigned getModelCount() const { return static_cast<unsigned>(mModels.size()); }
    // The prototype of the id, or null.
    QxSpatial* getPrototype(const std::string& id) const;

private:
    struct Entry
    {
        QxRefPtr<QxSpatial> mModel;
        std::string mGroup;
    };

    // The steps of the instantiation, in the order they run.
    void applyStates(QxSpatial& root, const QxModelNodeDescription& description);
    void applyTransformers(QxSpatial& root, const QxModelNodeDescription& description);
    void applySortedList(const std::vector<QxRefPtr<QxVisual>>& visuals,
                         const QxModelNodeDescription& description);
    void applyTextures(const std::vector<QxRefPtr<QxVisual>>& visuals, const QxModelNodeDescription& description);
    void applyTextureMatrix(const std::vector<QxRefPtr<QxVisual>>& visuals,
                            const QxModelNodeDescription& description);
    void startAnimations(QxSpatial& root, const QxModelNodeDescription& description);

    QxArchiveManager& mArchiveManager;
    std::unordered_map<std::string, Entry> mModels;
    QxSpatialTag mModelTag;
    QxSpatialTag mQueryTag;
    QxSpatialTag mNotifyTag;
    QxSpatialTag mAnimationTag;
    QxSpatialTag mAnimationStackTag;
    QxSpatialTag mAnimatableTag;
    QxSpatialTag mPickableTag;
};
