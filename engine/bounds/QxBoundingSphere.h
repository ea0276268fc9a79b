/*
 * Declares the spherical bound, whose whole state is a centre and a radius, with the radius also
 * encoding empty and infinite. Callers work through the QxBound interface, and asBoundingSphere
 * lets copyFrom and operator== recognise another sphere without a cast. The expandSphere,
 * expandBox and isInside methods are the receiving half of calls made on another bound.
 */
#pragma once

#include "bounds/QxBound.h"

// Empty: radius -1 (any other radius, negative ones included, is valid). Infinite: radius +infinity.
class QxBoundingSphere : public QxBound
{
    QX_DECLARE_CLASS_TYPE(QxBoundingSphere)

public:
    QxBoundingSphere();
    QxBoundingSphere(const QxVec3f& center, float radius);
    QxBoundingSphere(const QxBoundingSphere& other);
    QxBoundingSphere& operator=(const QxBoundingSphere& other);

    float getRadius() const { return mRadius; }
    // Nothing is checked: passing -1 empties the sphere, and passing +infinity makes it infinite.
    void setRadius(float radius) { mRadius = radius; }
    // Leaves the radius alone, so an empty sphere stays empty wherever it is moved.
    void setCenter(const QxVec3f& center) { mCenter = center; }
    void makeEmpty();
    void makeInfinite();

    // Returns a new heap object as a raw pointer, which the caller must take charge of.
    QxBound* clone() const override;
    // Returns false and changes nothing when the other bound is not a sphere.
    bool copyFrom(const QxBound& other) override;
    bool isValid() const override;
    const QxBoundingSphere* asBoundingSphere() const override { return this; }
    QxBoundingSphere* asBoundingSphere() override { return this; }
    void expand(const QxBound& other) override;
    void expandSphere(QxBoundingSphere& target) const override;
    // The target box grows to enclose this sphere; an empty sphere leaves it unchanged.
    void expandBox(QxBoundingBox& target) const override;
    void centerOnOrigin() override;
    int classify(const float plane[4]) const override;
    // Changes this sphere in place and returns it, so calls can be chained.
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
    // The default is the empty marker, so a default-constructed sphere is empty.
    float mRadius = -1.0f;
};
