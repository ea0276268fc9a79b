#pragma once

#include "foundation/QxMatrix.h"

#include <cmath>

// The rotation-and-scale arithmetic of the frame, on plain values. QxTransform and QxBoundingBox call these
// for their rotation-and-scale paths, and so does any code that composes point transforms outside the
// scene graph: both then produce the same bits by construction, not by keeping two copies of the same
// operations in step.

// The parts of a rotation-and-scale transform: points are scaled, then rotated, then translated.
struct QxRSParts
{
    QxMatrix4f rotation;
    QxVec3f translation;
    QxVec3f scale{1.0f, 1.0f, 1.0f};
    bool uniformScale = true;
};

// p through m, divided by the fourth row's result.
inline QxVec3f qxTransformPoint(const QxMatrix4f& m, const QxVec3f& p)
{
    float q[4];
    for (int i = 0; i < 4; ++i)
        q[i] = m[i] * p[0] + m[i + 4] * p[1] + m[i + 8] * p[2] + m[i + 12];
    return QxVec3f(q[0] / q[3], q[1] / q[3], q[2] / q[3]);
}

// The parts of a * b, where a (rotation rotationA, translation translationA, uniform scale scaleA) and b are
// both rotation-and-scale: the product's rotation, translation, scale and whether the scale is uniform.
// Returns false when the product is exactly the identity (the outputs are then not written). Every input is
// read before an output is written, so the outputs may be the inputs' storage.
inline bool qxComposeRS(const QxMatrix4f& rotationA, const QxVec3f& translationA, float scaleA,
                        const QxMatrix4f& rotationB, const QxVec3f& translationB, const QxVec3f& scaleB,
                        bool uniformB, QxMatrix4f& outRotation, QxVec3f& outTranslation, QxVec3f& outScale,
                        bool& outUniformScale)
{
    const QxMatrix4f rotation = rotationA * rotationB;
    const QxVec3f translation = qxTransformPoint(rotationA, translationB) * scaleA + translationA;
    const QxVec3f scale = uniformB ? QxVec3f::filled(scaleA * scaleB[0]) : scaleB * scaleA;
    // A part that would leave the identity unchanged is dropped, as the setters' fast paths do.
    const bool keepsRotation = !(rotation == QxMatrix4f());
    const bool keepsTranslation = keepsRotation || !(translation == QxVec3f());
    const bool keepsScale = keepsTranslation || !(scale == QxVec3f(1.0f, 1.0f, 1.0f));
    if (!keepsScale)
        return false;
    if (keepsRotation)
        outRotation = rotation;
    else
        outRotation.makeIdentity();
    outTranslation = keepsTranslation ? translation : QxVec3f();
    outScale = scale;
    outUniformScale = uniformB || (scale[0] == scale[1] && scale[1] == scale[2]);
    return true;
}

inline bool qxComposeRS(const QxMatrix4f& rotationA, const QxVec3f& translationA, float scaleA, const QxRSParts& b,
                        QxRSParts& out)
{
    return qxComposeRS(rotationA, translationA, scaleA, b.rotation, b.translation, b.scale, b.uniformScale,
                       out.rotation, out.translation, out.scale, out.uniformScale);
}

// The upper 3x4 of the matrix of rotation-and-scale parts; the bottom row of m is left as it is.
inline void qxComposeRSMatrix(const QxMatrix4f& rotation, const QxVec3f& translation, const QxVec3f& scale,
                              QxMatrix4f& m)
{
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            m[4 * j + i] = rotation[4 * j + i] * scale[j];
    for (int i = 0; i < 3; ++i)
        m[12 + i] = translation[i];
}

// The axis-aligned box (centre, extent) of a box moved by the rotation-and-scale matrix m. All four rows,
// the last unused: the same operations on each row in the same order, which the compiler can make one vector
// operation each. outCenter and outExtent may be the inputs.
inline void qxTransformBoxRS(const QxMatrix4f& m, const QxVec3f& center, const QxVec3f& extent, QxVec3f& outCenter,
                             QxVec3f& outExtent)
{
    float c[4], e[4];
    const float c0 = center[0], c1 = center[1], c2 = center[2];
    const float e0 = extent[0], e1 = extent[1], e2 = extent[2];
    for (int i = 0; i < 4; ++i) {
        c[i] = m[i] * c0 + m[i + 4] * c1 + m[i + 8] * c2 + m[i + 12];
        e[i] = std::fabs(m[i]) * e0 + std::fabs(m[i + 4]) * e1 + std::fabs(m[i + 8]) * e2;
    }
    outCenter = QxVec3f(c[0], c[1], c[2]);
    outExtent = QxVec3f(e[0], e[1], e[2]);
}
