#pragma once

#include "foundation/QxRefPtr.h"

#include <cstdint>
#include <map>
#include <vector>

class QxGeometry;

// Coloured line shapes for drawing bounding volumes while debugging, built once on first request and
// shared by every bound that draws with them: three unit circles for spheres, the edges of the cube
// [-1, 1]^3 for boxes; also an axes gizmo and spheres subdivided from a tetrahedron. Main thread only.
class QxDebugGeometryLibrary : public QxRefCounted
{
public:
    struct Vertex
    {
        float x, y, z;
    };
    struct Triangle
    {
        std::uint32_t a, b, c;
    };

    QxDebugGeometryLibrary();
    QxDebugGeometryLibrary(const QxDebugGeometryLibrary&) = delete;
    QxDebugGeometryLibrary& operator=(const QxDebugGeometryLibrary&) = delete;
    ~QxDebugGeometryLibrary() override;

    // Null until built.
    QxGeometry* getAxes() const { return mAxes.get(); }
    QxGeometry* getSphereCircles() const { return mSphereCircles.get(); }
    QxGeometry* getCube() const { return mCube.get(); }
    // The sphere last built for the level, or null.
    QxGeometry* getSphere(int level) const;

    // Each drops the shape it held, builds it anew, keeps it and returns it.
    QxGeometry* buildSphereCircles();
    QxGeometry* buildCube();
    // Lines from the origin to the unit point of each axis, each tip with four barbs: x red, y green, z blue.
    QxGeometry* buildAxes();
    // The edges of the tetrahedron subdivided `level` times (none for 0 or less), as "P3fN3fC4b" lines with
    // 16-bit indices: every vertex on the unit sphere (but one of the tetrahedron's own), its normal its
    // position, its colour the position mapped from [-1, 1] to [0, 255]. Kept under the level. Null above
    // mscDeepestSphereLevel, whose indices would not fit.
    QxGeometry* buildSphere(int level);

    // Four vertices and four triangles, the start of the subdivided sphere; both vectors are resized to 4.
    static void makeTetrahedron(std::vector<Vertex>& vertices, std::vector<Triangle>& triangles);
    // Splits every triangle into four at the midpoints of its edges pushed out to the unit sphere. The
    // existing vertices keep their place; a directed edge met again reuses its midpoint, the opposite
    // direction of an edge gets a midpoint of its own.
    static void subdivideSphere(std::vector<Vertex>& vertices, std::vector<Triangle>& triangles);

    static constexpr int mscDeepestSphereLevel = 7;

private:
    QxRefPtr<QxGeometry> mAxes;
    QxRefPtr<QxGeometry> mCube;
    QxRefPtr<QxGeometry> mSphereCircles;
    std::map<int, QxRefPtr<QxGeometry>> mSpheres;
};
