#pragma once

#include "foundation/QxRefPtr.h"
#include "scene/QxNodeVisitor.h"
#include "scene/QxSpatialTag.h"

#include <cstdint>
#include <map>
#include <set>
#include <tuple>

class QxLayerContext;
class QxRenderBatch;
class QxSpatialTagMap;
class QxTileContext;

// Finds the render batches that draw given map elements. A request names, per layer (its layer-name tag,
// "layer::" + name), the parts (quadtree tiles) and, per part, the element indexes sought. Breadth first over
// all children: the node of a layer that is not requested is not entered; a tile is entered when it is a
// requested part or an ancestor of one; a drawable of a requested layer and part whose reference
// information (under "spatialReference": first element f, n render batches) covers a requested element e
// reports its batch e - f. An element met twice keeps the last batch. Changes nothing in the scene.
//
// Use: root.accept(visitor); getResults().
class QxLayerTagVisitor : public QxNodeVisitor
{
public:
    using Request = std::map<QxSpatialTag, std::map<uint32_t, std::set<uint32_t>>>;
    struct Key
    {
        QxSpatialTag mLayer;
        uint32_t mPart = 0;
        uint32_t mElement = 0;
        int32_t mExtra = -1;

        friend bool operator<(const Key& a, const Key& b)
        {
            return std::make_tuple(a.mLayer, a.mPart, a.mElement, a.mExtra) <
                   std::make_tuple(b.mLayer, b.mPart, b.mElement, b.mExtra);
        }
    };
    using Results = std::map<Key, QxRefPtr<QxRenderBatch>>;

    // Takes the tags "layerRoot", "layer", "spatialLayout" and "spatialReference" from the map.
    QxLayerTagVisitor(const Request& request, QxSpatialTagMap& tagMap);
    ~QxLayerTagVisitor() override;

    const Results& getResults() const { return mResults; }

    using QxNodeVisitor::apply;
    using QxNodeVisitor::enter;
    using QxNodeVisitor::leave;
    void apply(QxVisual& visual) override;
    bool enter(QxNode& group) override;
    bool enter(QxPagedLOD& node) override;

private:
    // The layer context under the tag when it is one, or null.
    const QxLayerContext* layerContextOf(const QxSpatial& node, const QxSpatialTag& tag) const;
    // The parts requested of the layer of the node's context under "layer", or null.
    const std::map<uint32_t, std::set<uint32_t>>* requestedParts(const QxSpatial& node) const;

    QxSpatialTag mLayerRootTag;
    QxSpatialTag mLayerTag;
    QxSpatialTag mSpatialLayoutTag;
    QxSpatialTag mSpatialReferenceTag;
    Request mRequests;
    Results mResults;
};
