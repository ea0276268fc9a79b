#pragma once

#include "bounds/QxBoundingBox.h"
#include "foundation/QxVector.h"
#include "objects/QxPointSettings.h"
#include "transforms/QxNodeTransformer.h"
#include "transforms/QxTransform.h"

// The step of a point's anchor node that shifts the laid-out markers so that the chosen point of their box
// (a corner, the middle of an edge or the centre) lies on the point's position. The box is the node's bound
// as the bound pass hands it over: the markers in the node's own frame. The node's bound must therefore not
// follow its local transform (QxSpatial::setBoundFollowsLocalTransform(false)): a bound that carried the
// offset already would be measured again and the offset would swing back and forth.
//
// In eCenter the node's transform is left alone, on the grounds that the marker layout centres the markers
// on the origin; the bound is still moved by the centring offset. Modes outside eTopLeft..eBottomRight
// give no offset. Main thread.
class QxAnchorTransformer : public QxNodeTransformer
{
public:
    explicit QxAnchorTransformer(QxEngine::QxAnchorMode mode);
    ~QxAnchorTransformer() override;

    QxEngine::QxAnchorMode getAnchorMode() const { return mAnchorMode; }
    // Takes the offset of the box last measured for the new mode; the next update applies it.
    void setAnchorMode(QxEngine::QxAnchorMode mode);
    // The translation that puts the mode's point of the box on the origin (z is 0); none for an empty box.
    static QxVec3f computeOffset(const QxBoundingBox& box, QxEngine::QxAnchorMode mode);
    const QxVec3f& getOffset() const { return mOffset.getTranslation(); }

    // A valid box is measured and moved by the offset; anything else is left alone (false).
    bool updateBound(QxBound* bound) override;
    // transform = offset x transform when the offset changed or `force` is set. True when the offset
    // changed since the last update.
    bool update(const QxTransform& world, QxTransform& transform, QxUpdateVisitor* visitor, bool force,
                bool transformChanged) override;
    bool hasPendingWork() const override { return mOffsetChanged; }

private:
    void takeOffset();

    QxEngine::QxAnchorMode mAnchorMode;
    QxBoundingBox mBox;
    QxTransform mOffset;
    bool mOffsetChanged = true;
    // Whether the node's transform holds an offset of this step: leaving it for eCenter is a change.
    bool mOffsetApplied = false;
};
