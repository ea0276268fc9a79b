#pragma once

#include <cstdint>
#include <vector>

class QxBound;
class QxCamera2;

// The view frustum a culling pass tests bounds against, with the plane-mask refinement: a plane that a
// node's bound lies fully inside is switched off for the node's descendants. Planes are (nx, ny, nz, d)
// with unit normals pointing inside: a point p is inside plane i when n . p - d >= 0. Plane 0 is the near
// plane, 1 the far plane, 2 to 5 bottom, top, left and right; bit i of the active mask is plane i.
// Callers bracket each node with pushMask / popMask so that bits cleared for a subtree come back after it.
struct QxCullFrustum
{
    static constexpr int mscPlaneCount = 6;
    static constexpr uint32_t mscAllPlanes = 0xFFFFFFFFu;

    // Copies the camera's frustum (near, far, bottom, top, left, right), builds the six planes from its
    // position and axes and activates every plane.
    void setFromCamera(const QxCamera2& camera);
    // False for a bound outside an active plane or an empty bound; true otherwise (an infinite bound is
    // always inside). Clears the bit of every active plane the bound lies fully inside.
    bool contains(const QxBound& bound);
    void pushMask() { mMaskStack.push_back(mActiveMask); }
    // Restores the mask saved by the matching pushMask.
    void popMask();
    void setMask(uint32_t mask) { mActiveMask = mask; }

    int mPlaneCount = mscPlaneCount;
    uint32_t mActiveMask = mscAllPlanes;
    std::vector<uint32_t> mMaskStack;
    float mCameraFrustum[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    float mPlanes[mscPlaneCount][4] = {};
};
