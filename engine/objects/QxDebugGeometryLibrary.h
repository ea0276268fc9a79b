#pragma once

#include "foundation/QxRefPtr.h"

class QxGeometry;

// Coloured line shapes for drawing bounding volumes while debugging, built once on first request and
// shared by every bound that draws with them: three unit circles for spheres, the edges of the cube
// [-1, 1]^3 for boxes.
class QxDebugGeometryLibrary : public QxRefCounted
{
public:
    QxDebugGeometryLibrary();
    QxDebugGeometryLibrary(const QxDebugGeometryLibrary&) = delete;
    QxDebugGeometryLibrary& operator=(const QxDebugGeometryLibrary&) = delete;
    ~QxDebugGeometryLibrary() override;

    // Null until built.
    QxGeometry* getSphereCircles() const { return mSphereCircles.get(); }
    QxGeometry* getCube() const { return mCube.get(); }

    // Each drops the shape it held, builds it anew, keeps it and returns it.
    QxGeometry* buildSphereCircles();
    QxGeometry* buildCube();

private:
    QxRefPtr<QxGeometry> mCube;
    QxRefPtr<QxGeometry> mSphereCircles;
};
