/*
 * Keeps an axis-aligned box as centre and half-extent and derives its corners on request. Work
 * between two bounds goes through the argument's virtuals: a QxBoundingSphere that grows by a
 * bound or tests it for containment calls expandSphere or isInsideSphere on that bound, so it need
 * not know that it met a box. Emptiness lives in the extent alone, so moving the centre never
 * changes it.
 */
#pragma once

#include "bounds/QxBound.h"

// Axis-aligned box: centre and half-extent. Empty: extent (-1, -1, -1); valid when the smallest extent
// component is >= 0. Infinite: every extent component +infinity.
class QxBoundingBox : public QxBound
{
    QX_DECLARE_CLASS_TYPE(QxBoundingBox)

public:
    QxBoundingBox();
    QxBoundingBox(const QxVec3f& center, const QxVec3f& extent);
    QxBoundingBox(const QxBoundingBox& other);
    QxBoundingBox& operator=(const QxBoundingBox& other);

    const QxVec3f& getExtent() const { return mExtent; }
    void setCenter(const QxVec3f& center) { mCenter = center; }
    // The value is stored unchecked: one negative component makes the whole box invalid.
    void setExtent(const QxVec3f& extent) { mExtent = extent; }
    // Centre (2, 1, 1) with extent (2, 1, 1) gives corners (0, 0, 0) and (4, 2, 2). On an empty
    // box the corners are inverted, min lying above max, so check isValid before using them.
    QxVec3f getMin() const { return mCenter - mExtent; }
    QxVec3f getMax() const { return mCenter + mExtent; }
    void setMinMax(const QxVec3f& min, const QxVec3f& max);
    void makeEmpty();
    void makeInfinite();
    // Ratio of `other`'s extent to this one's in x or y, whichever differs (see the implementation).
    float getExtentRatio2D(const QxBoundingBox& other) const;

    QxBound* clone() const override;
    bool copyFrom(const QxBound& other) override;
    bool isValid() const override;
    const QxBoundingBox* asBoundingBox() const override { return this; }
    QxBoundingBox* asBoundingBox() override { return this; }
    void expand(const QxBound& other) override;
    // The argument is what grows, by this box; the box itself stays as it is.
    void expandSphere(QxBoundingSphere& target) const override;
    void expandBox(QxBoundingBox& target) const override;
    void centerOnOrigin() override;
    int classify(const float plane[4]) const override;
    QxBound& transform(const QxTransform& transform) override;
    void computeFromGeometry(const QxGeometry* geometry) override;
    void expandByModel(const QxModel* model) override;
    float getDistance(const QxVec3f& point) const override;
    void computeDepthRange(const QxCamera2& camera, const QxCullFrustum& frustum, float& nearDepth,
                           float& farDepth) const override;
    QxVec3f getCenter() const override { return mCenter; }
    bool intersectsRay(const QxVec3f& origin, const QxVec3f& direction) const override;
    void getRect2D(int rect[4]) const override;
    bool contains(const QxVec3f& point, float tolerance) const override;
    bool contains(const QxBound& other, float tolerance) const override;
    bool isInsideBox(const QxBoundingBox& box, float tolerance) const override;
    // This box is the inner shape here and the argument the outer one, the reverse of contains.
    bool isInsideSphere(const QxBoundingSphere& sphere, float tolerance) const override;
    bool contains2D(const QxVec3f& point, float tolerance) const override;
    bool contains2D(const QxBound& other, float tolerance) const override;
    bool isInsideBox2D(const QxBoundingBox& box, float tolerance) const override;
    bool isInsideSphere2D(const QxBoundingSphere& sphere, float tolerance) const override;
    void setDebugGeometry(QxDebugGeometryLibrary& owner, QxRefPtr<QxGeometry>& target) const override;
    QxMatrix4f getDebugMatrix() const override;
    float getPointDistance(const QxVec3f& point) const override;
    bool isInfinite() const override;
    bool operator==(const QxBound& other) const override;
    std::string toString() const override;

private:
    QxVec3f mCenter;
    // The default is the empty marker, so a box starts empty unless its constructor sets the
    // extent.
    QxVec3f mExtent{-1.0f, -1.0f, -1.0f};
};
