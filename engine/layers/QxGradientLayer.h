#pragma once

#include "foundation/QxVector.h"
#include "layerdata/QxSpatialReference.h"
#include "layers/QxSimpleLayer.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class QxGraphicsTexture;
class QxSpotUpdater;

// A simple layer whose chosen drawables are coloured by a gradient texture driven by spots: named points
// with a position and a value that animations of the layer node can move and change ("<key>.pos",
// "<key>.val"). A drawable linked to n spots (through its spatial reference) is drawn with the technique
// "gradient_<n>", the gradient texture on "sGradient", and its spots' (x, y, value) in "uSpots[0]" to
// "uSpots[n-1]", in the spot keys' order. Spots and links only accumulate; a drawable loaded before its
// link existed keeps its technique until its part is loaded again. Main thread, like the simple layer.
class QxGradientLayer : public QxSimpleLayer
{
    QX_DECLARE_CLASS_TYPE(QxGradientLayer)

public:
    // A spot definition from the map module: "<prefix>_<group>_<key>" names spot <key> of <group>.
    struct SpotItem
    {
        std::string mName;
        QxVec2f mPosition;
        // Carried, not used.
        int32_t mExtra = 0;
    };
    struct LinkEntry
    {
        std::string mReference;
        std::set<std::string> mSpotKeys;
    };
    using LinkMap = std::map<QxSpatialReference, LinkEntry>;

    QxGradientLayer(const std::string& name, const std::string& semanticTag, QxArchiveManager* archiveManager,
                    QxSpatialTagMap& tagMap, QxRealArchive* archive, QxRealArchive* library, int distanceMode,
                    bool noUnload, float lodFactor, float loadFactor, const std::string& spotPrefix,
                    QxGraphicsTexture* gradientTexture);
    ~QxGradientLayer() override;

    QxRefPtr<QxLoadRequest> createLoadRequest(QxSpatial* tileNode, int partId) override;
    // The simple layer's node with the spot updater among its update callbacks.
    QxNode* editNode() override;
    void accept(QxLayerVisitor& visitor) override;

    // Defines spots (an item of another prefix, or with fewer than three "_" pieces, defines nothing; a
    // spot keeps the position it was first given) and links (spatial-reference text -> group name) from
    // the drawables to the spots of their groups, then registers every spot's targets on the layer node.
    // Does nothing before the layer node exists.
    void addSpots(const std::vector<SpotItem>& items, const std::map<std::string, std::string>& links,
                  QxSpatialTagMap& tagMap);
    static QxSpatialReference parseSpatialReference(const std::string& text, QxSpatialTagMap& tagMap);

    // The link entry of a drawable's reference: the one of the same four values, else the first of the same
    // layer, part and index (links written with a fourth value still reach drawables, whose fourth value is
    // -1). Null when none.
    const LinkEntry* findLink(const QxSpatialReference& reference) const;
    const LinkMap& getLinks() const { return mLinks; }
    const std::string& getSpotPrefix() const { return mSpotPrefix; }
    QxSpotUpdater* getSpotUpdater() const { return mSpotUpdater.get(); }
    QxGraphicsTexture* getGradientTexture() const { return mGradientTexture.get(); }

    // Main thread: gives the drawables of a completed part that are linked to spots their gradient
    // technique, texture and spot uniforms.
    void bindSpots(QxSpatial& content);

private:
    LinkMap mLinks;
    std::string mSpotPrefix;
    QxRefPtr<QxSpotUpdater> mSpotUpdater;
    QxRefPtr<QxGraphicsTexture> mGradientTexture;
};

// Registered under "QxGradientLayer": the simple layer's attributes (the library is read even for an empty
// path), "@spotPrefix" and "@gradientTexture" (an id of the viewer's texture library).
class QxGradientLayerLoader : public QxSimpleLayerLoader
{
public:
    QxRefPtr<QxLayer> load(const QxLayerDescription& description, QxArchiveManager* archiveManager) override;
};
