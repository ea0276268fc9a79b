#pragma once

#include "classes/QxObject.h"
#include "foundation/QxMatrix.h"
#include "foundation/QxVector.h"

#include <string>

class QxBoundingBox;
class QxBoundingSphere;
class QxCamera2;
class QxGeometry;
class QxModel;
class QxTransform;
class QxDebugGeometryLibrary;
struct QxCullFrustum;
template <class T> class QxRefPtr;

// Abstract bounding volume of a scene node: a sphere (centre, radius) or an axis-aligned box (centre,
// half-extent). Mixed-kind operations dispatch twice: a.expand(b) asks b to merge itself into a's concrete
// kind. Each kind has an empty state (merges ignore it, containment answers false) and an infinite state
// (absorbs every merge, ignores transforms where stated). Planes are (nx, ny, nz, d), signed distance n.p - d.
class QxBound : public QxObject
{
    QX_DECLARE_CLASS_TYPE(QxBound)

public:
    virtual QxBound* clone() const = 0;
    // Makes this bound a copy of `other` when both are of one kind; false, and nothing changed, otherwise.
    virtual bool copyFrom(const QxBound& other) = 0;
    // `current` made a copy of `source` where it is of the same kind and nothing but its one owner holds it,
    // else a clone of `source`: bounds updated every frame keep their objects instead of taking new ones.
    static QxBound* reuseOrClone(QxBound* current, const QxBound& source);
    virtual bool isValid() const = 0;
    virtual const QxBoundingSphere* asBoundingSphere() const { return nullptr; }
    virtual QxBoundingSphere* asBoundingSphere() { return nullptr; }
    virtual const QxBoundingBox* asBoundingBox() const { return nullptr; }
    virtual QxBoundingBox* asBoundingBox() { return nullptr; }

    // Makes this bound cover `other` as well.
    virtual void expand(const QxBound& other) = 0;
    // Merge this bound into the given target (second half of the double dispatch).
    virtual void expandSphere(QxBoundingSphere& target) const = 0;
    virtual void expandBox(QxBoundingBox& target) const = 0;

    virtual void centerOnOrigin() = 0;
    // -1 entirely behind the plane, 1 entirely in front, 0 crossing it.
    virtual int classify(const float plane[4]) const = 0;
    virtual QxBound& transform(const QxTransform& transform) = 0;
    virtual void computeFromGeometry(const QxGeometry* geometry) = 0;
    // Merges the bound of every render batch's geometry, in order; this bound is not reset first.
    virtual void expandByModel(const QxModel* model) = 0;
    // Sphere: distance to the surface (0 inside). Box: squared distance to the box.
    virtual float getDistance(const QxVec3f& point) const = 0;
    // Range of view depths covered by the bound, for the cull's near and far planes.
    virtual void computeDepthRange(const QxCamera2& camera, const QxCullFrustum& frustum, float& nearDepth,
                                   float& farDepth) const = 0;
    virtual QxVec3f getCenter() const = 0;
    // `direction` is unit length. The sphere tests the infinite line, the box the ray from the origin.
    virtual bool intersectsRay(const QxVec3f& origin, const QxVec3f& direction) const = 0;
    // Integer (xmin, xmax, ymin, ymax).
    virtual void getRect2D(int rect[4]) const = 0;
    virtual bool contains(const QxVec3f& point, float tolerance) const = 0;
    // Whether `other` lies inside this bound.
    virtual bool contains(const QxBound& other, float tolerance) const = 0;
    virtual bool isInsideBox(const QxBoundingBox& box, float tolerance) const = 0;
    virtual bool isInsideSphere(const QxBoundingSphere& sphere, float tolerance) const = 0;
    virtual bool contains2D(const QxVec3f& point, float tolerance) const = 0;
    virtual bool contains2D(const QxBound& other, float tolerance) const = 0;
    virtual bool isInsideBox2D(const QxBoundingBox& box, float tolerance) const = 0;
    virtual bool isInsideSphere2D(const QxBoundingSphere& sphere, float tolerance) const = 0;
    // Stores in `target` the owner's shared unit shape of this kind (built on first use).
    virtual void setDebugGeometry(QxDebugGeometryLibrary& owner, QxRefPtr<QxGeometry>& target) const = 0;
    // Model matrix that places the unit debug shape over this bound.
    virtual QxMatrix4f getDebugMatrix() const = 0;
    // Euclidean distance to the bound, 0 inside.
    virtual float getPointDistance(const QxVec3f& point) const = 0;
    virtual bool isInfinite() const = 0;
    // False across kinds; centres (and extents) compare within 0.000001.
    virtual bool operator==(const QxBound& other) const = 0;
    virtual bool operator!=(const QxBound& other) const { return !(*this == other); }
    virtual std::string toString() const = 0;

protected:
    // The first vertex position of the geometry's vertex buffer (three floats; position i lies at
    // + i x stride), with the vertex count and stride; null, with count 0, when the geometry has nothing
    // to measure: no geometry, no vertex buffer or vertices, no position attribute of three or four floats,
    // or fewer bytes than the vertices need.
    static const unsigned char* findPositions(const QxGeometry* geometry, int& count, int& stride);
};

// Writes "<label>: BoundingBox center x y z extent x y z" through the engine trace.
void qxTraceBox(const std::string& file, int line, const char* label, const QxBoundingBox& box);
