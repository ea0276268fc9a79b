#pragma once

#include "foundation/QxRefPtr.h"
#include "scene/QxSpatialContext.h"

class QxBoundingBox;
class QxTransform;

// Keeps a node's local transform and its local bound in the parent's frame from the moment it is
// attached, and gives the transform back to the node when it is removed (whatever changed it meanwhile).
// The marker layout keeps one on each word of a point under the "nodechildrenlayout" tag, where it is known
// as the node-children layout context: the word's own size and placement, which every flow scales and
// moves. Shares its base's type record. Main thread.
class QxTransformSnapshotContext : public QxSpatialContext
{
public:
    QxTransformSnapshotContext();
    ~QxTransformSnapshotContext() override;

    const QxBoundingBox& getBox() const { return *mBox; }
    const QxTransform& getTransform() const { return *mTransform; }

    QxSpatialContext* clone() const override;
    void install(QxSpatial* spatial, const QxSpatialTag& tag) override;
    void uninstall(QxSpatial* spatial) override;
    QxTransformSnapshotContext* asTransformSnapshotContext() override { return this; }

private:
    QxRefPtr<QxBoundingBox> mBox;
    QxRefPtr<QxTransform> mTransform;
};

// The name the marker layout and the points know it by.
using QxNodeChildrenLayoutContext = QxTransformSnapshotContext;
