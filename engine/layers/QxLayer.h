#pragma once

#include "classes/QxObject.h"
#include "scene/QxSpatialTag.h"

#include <atomic>
#include <map>
#include <string>
#include <unordered_map>

class QxArchiveManager;
class QxLayerVisitor;
class QxLoadRequest;
class QxMaxVisibilityCallback;
class QxNode;
class QxRenderBin;
class QxShaderValue;
class QxRenderBatch;
class QxSpatial;
class QxSpatialContext;
class QxSpatialLayout;
class QxSpatialTagMap;
class QxXmlNode;

// A unit of a dataset's content that is configured, loaded, shown, hidden and faded as a whole. Not a node
// itself: it owns its layer node, under which everything it shows hangs. The layer node carries the
// layer's alpha ("uLayerAlpha", animation target "alpha") and colour matrix ("uCMatrix", "colorMatrix"),
// which every drawable placed or loaded in the layer shares, and moves between the opaque and transparent
// bins with the alpha. Spatials placed at run time go under host nodes, one per maximum visible distance
// (the "ramp" of the spatial), each hiding its children beyond that distance.
//
// Layers are also the tile sources of paged quadtree content: a tile carries one context per layer under
// the layer's name tag ("layer::" + name), made by createLayerContext, and a tile load asks every layer
// whose tile-source flag is on and whose context the tile carries for the part with the tile's number
// (createLoadRequest, on a load thread). Only createLoadRequest and the data it reads (archives, tags,
// flags fixed at construction) may be used from a load thread; everything else is main thread.
class QxLayer : public QxObject
{
    QX_DECLARE_CLASS_TYPE(QxLayer)

public:
    struct HostEntry
    {
        QxRefPtr<QxNode> mNode;
        // Null for the ramp -1 (no maximum distance).
        QxRefPtr<QxMaxVisibilityCallback> mCallback;
    };
    using HostMap = std::map<double, HostEntry>;
    using ShaderValueMap = std::unordered_map<std::string, QxRefPtr<QxShaderValue>>;

    // `archiveManager` may be null; it is not owned (see detachArchiveManager). The bins come from its
    // host's render-bin registry.
    QxLayer(const std::string& name, const std::string& semanticTag, QxSpatialTagMap& tagMap, bool noUnload,
            QxArchiveManager* archiveManager);
    ~QxLayer() override;
    QxLayer(const QxLayer&) = delete;
    QxLayer& operator=(const QxLayer&) = delete;

    // Places the models of the layer element's "./model" children (through the model manager of the
    // archive manager's host) with addSpatial; a model that cannot be made is reported and skipped.
    virtual void loadModels(const QxXmlNode& layerElement);
    // Load thread: a request for part `partId` of the layer's content into `tileNode` (a new group nobody
    // else sees yet), or null when the layer has nothing to load. Its run happens at once on the calling
    // thread; its completion later on the main thread.
    virtual QxRefPtr<QxLoadRequest> createLoadRequest(QxSpatial* tileNode, int partId) = 0;
    // The context that marks quadrant `quadrant` (0 to 3) of a tile whose context is `parent` (null for the
    // root) as this layer's; null leaves the quadrant without one.
    virtual QxSpatialContext* createLayerContext(QxSpatialContext* parent, int quadrant) = 0;
    // A loaded tile content is being released: the layer lets go of what it holds for it (textures).
    virtual void visitSpatial(QxSpatial& spatial) = 0;
    // The layer node, created on first call (null while the kind cannot build it yet).
    virtual QxNode* editNode();
    // Drops the layer's reference to its node.
    virtual void releaseNode();
    // Places a spatial: brings its transforms and bounds up to date, puts it under the host node of its
    // ramp (persistent or not; through the spatial layout when the layer has one) and binds the layer's
    // shader values to its drawables.
    virtual void addSpatial(QxSpatial* spatial, QxSpatialTagMap& tagMap, bool persistent);
    virtual QxSpatialLayout* editSpatialLayout() = 0;
    virtual void setLODFactor(float factor) = 0;
    virtual void setLoadFactor(float factor) = 0;
    virtual float getLODFactor() const = 0;
    virtual float getLoadFactor() const = 0;
    virtual void accept(QxLayerVisitor& visitor) = 0;
    // The archive manager is going away; what needs it does nothing afterwards.
    virtual void detachArchiveManager();
    // Binds "uCMatrix" and "uLayerAlpha" into the first pass of every render batch of the drawables under
    // the spatial (where the pass declares them) and enables blending there. The layer node must exist for
    // its values to exist. Touches only the drawables' own state sets, never shared technique states.
    virtual void applyLayerShaderValues(QxSpatial* spatial);
    // Binds the layer's values into the batch's first pass. Called again whenever a batch's technique is
    // replaced, since a new instance does not carry the previous one's bindings; without the colour matrix
    // for the neutral loading look, which owns its own matrix.
    void applyLayerShaderValues(QxRenderBatch& batch, bool withColorMatrix);

    // The host roots, children of the layer node, created on first use.
    QxNode* editRootNode();
    // The host root, or null, without creating it.
    QxNode* getRootNode() const { return mRootNode.get(); }
    QxNode* editPersistentRootNode();
    // The host node of the ramp (created on first use) and, through `callback`, its maximum-visibility
    // callback (null for -1).
    QxNode* getHostNode(double ramp, QxRefPtr<QxMaxVisibilityCallback>& callback);
    QxNode* getPersistentHostNode(double ramp, QxRefPtr<QxMaxVisibilityCallback>& callback);
    const HostMap& getHostNodes() const { return mHostNodes; }
    const HostMap& getPersistentHostNodes() const { return mPersistentHostNodes; }

    const std::string& getName() const { return mName; }
    // The layer node, or null, without creating it.
    QxNode* getNode() const { return mNode.get(); }
    // "layer::" + name.
    const QxSpatialTag& getLayerNameTag() const { return mLayerNameTag; }
    const QxSpatialTag& getLayerTag() const { return mLayerTag; }
    const QxSpatialTag& getSemanticTag() const { return mSemanticTag; }
    const QxSpatialTag& getCullTag() const { return mCullTag; }
    const QxSpatialTag& getLayerRootTag() const { return mLayerRootTag; }
    bool getNoUnload() const { return mNoUnload; }
    QxArchiveManager* getArchiveManager() const { return mArchiveManager; }
    const ShaderValueMap& getShaderValues() const { return mShaderValues; }
    QxRenderBin* getSceneBin() const { return mSceneBin.get(); }
    QxRenderBin* getTransparentBin() const { return mTransparentBin.get(); }

    // Tile loads pass over a layer whose tile-source flag is off. Main thread.
    bool isTileSourceEnabled() const { return mTileSourceEnabled; }
    void setTileSourceEnabled(bool enabled) { mTileSourceEnabled = enabled; }
    // The visible flag: a hidden layer's part requests get priority 0. Recorded by the public layer's
    // visibility; read by requests on any thread.
    bool isVisible() const { return mVisible.load(); }
    void setVisible(bool visible) { mVisible.store(visible); }
    // Whether the layer's surfaces count as ground for altitudes relative to the ground (the ground probe of
    // points and lines searches only such layers). Set for every new layer. Main thread.
    bool isGround() const { return mGround; }
    void setGround(bool ground) { mGround = ground; }

protected:
    QxNode* getHostNode(double ramp, QxRefPtr<QxMaxVisibilityCallback>& callback, bool persistent);
    // Stores the node that a kind's own editNode built.
    void setNode(QxNode* node);

    QxRefPtr<QxNode> mNode;
    ShaderValueMap mShaderValues;

private:
    std::string mName;
    QxSpatialTag mLayerNameTag;
    QxSpatialTag mLayerTag;
    QxSpatialTag mSemanticTag;
    QxSpatialTag mCullTag;
    QxSpatialTag mRampTag;
    QxSpatialTag mMaxVisibilityTag;
    QxSpatialTag mAnimatableShaderValueTag;
    QxSpatialTag mLayerRootTag;
    QxRefPtr<QxNode> mRootNode;
    QxRefPtr<QxNode> mPersistentRootNode;
    HostMap mHostNodes;
    HostMap mPersistentHostNodes;
    bool mTileSourceEnabled = true;
    bool mGround = true;
    std::atomic<bool> mVisible{true};
    bool mNoUnload;
    QxArchiveManager* mArchiveManager;
    QxRefPtr<QxRenderBin> mSceneBin;
    QxRefPtr<QxRenderBin> mTransparentBin;
};
