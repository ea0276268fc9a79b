#pragma once

#include "lod/QxRange.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTag.h"

#include <string>
#include <vector>

class QxBound;
class QxCamera2;

// A group whose children are shown by distance: each child slot has a range, and a traversal of active
// children gets every child whose range contains the node's distance to the camera divided by the
// level-of-detail factor. Several children may be active at once, or none. Bounds cover all children,
// whatever their ranges. Ranges stay parallel to the child slots through every structural change.
//
// The factor is the level-of-detail factor of the spatial layout that the node's context under its tag
// refers to (a tile context), else the node's own factor. Main thread only.
class QxLOD : public QxNode
{
    QX_DECLARE_CLASS_TYPE(QxLOD)

public:
    // How the distance between the camera and the node is measured.
    enum DistanceMode
    {
        // From the camera to the surface of the node's world bound; 0 inside it.
        eRealDistance = 0,
        // Depth of the world bound's centre along the view direction, made positive.
        eCamView = 1,
        // The camera's height |z|, wherever the node is.
        eWorldAxisZ = 2,
        // From the camera to the bound's centre, in the xy plane.
        eWorldPlaneXY = 3
    };

    QxLOD();
    explicit QxLOD(const QxSpatialTag& lodTag);
    QxLOD(const QxLOD& other);

    QxSpatial* clone() const override;
    QxLOD* asLOD() override { return this; }
    void accept(QxNodeVisitor& visitor) override;

    // A new slot gets the range [0, +infinity): always active.
    int addChild(QxSpatial* child) override;
    // The child's slot gets the range [minRange, maxRange).
    virtual int addChild(QxSpatial* child, float minRange, float maxRange);
    bool insertChild(QxSpatial* child, int index) override;
    int removeChild(QxSpatial* child) override;
    QxRefPtr<QxSpatial> removeChildAt(int index) override;

    // `index` names an existing slot. A change below 0.000001 in both values is ignored; otherwise the
    // world bound is marked dirty up to the root.
    void setRange(unsigned index, float minRange, float maxRange);
    float getMinRange(unsigned index) const;
    float getMaxRange(unsigned index) const;
    const std::vector<QxRange>& getRanges() const { return mRanges; }
    // Replaces every range; the caller keeps one per child slot.
    void setRanges(const std::vector<QxRange>& ranges);

    int getDistanceMode() const { return mMode; }
    void setDistanceMode(int mode) { mMode = mode; }
    const QxSpatialTag& getLODTag() const { return mLODTag; }
    float getLODFactor() const { return mLODFactor; }
    void setLODFactor(float factor) { mLODFactor = factor; }
    // The factor that divides distances now: the layout's, through the context under the tag, else the
    // node's own; a factor that is not positive counts as 1.
    float getEffectiveLODFactor() const;

    // The mode of the exact name ("eRealDistance", "eCamView", "eWorldAxisZ", "eWorldPlaneXY"); any other
    // text gives eRealDistance.
    static DistanceMode modeFromName(const std::string& name);
    // 0 without a camera. `bound` is the node's world bound.
    static float computeDistance(int mode, const QxCamera2* camera, const QxBound* bound);

    // All children for a visitor in all-children mode; otherwise those whose range holds the distance,
    // in child order.
    void collectChildren(QxNodeVisitor& visitor, std::vector<QxSpatial*>& list) override;
    bool enter(QxNodeVisitor& visitor) override;
    void leave(QxNodeVisitor& visitor) override;

protected:
    // Appends the non-null children whose range contains `distance` (already divided by the factor).
    void collectInRange(float distance, std::vector<QxSpatial*>& list) const;
    // Keeps a range per slot after the group operations; new slots take [0, +infinity).
    void growRanges();

    std::vector<QxRange> mRanges;
    int mMode = eCamView;
    QxSpatialTag mLODTag;
    float mLODFactor = 1.0f;
};
