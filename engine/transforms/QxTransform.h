#pragma once

#include "classes/QxObject.h"
#include "foundation/QxMatrix.h"

#include <string>

class QxIProjectionXform;

// Affine transform kept in parts (rotation, translation, scale) beside the composed matrix and a lazily
// computed inverse. Points are scaled, then rotated, then translated. The flags let consumers take
// shortcuts: an identity transform is skipped, and rotation-and-scale chains compose part by part.
// The identity flag is a promise, not a comparison: once cleared it stays cleared until makeIdentity().
// Not thread-safe: transforms belong to the main thread's scene.
class QxTransform : public QxObject
{
    QX_DECLARE_CLASS_TYPE(QxTransform)

public:
    QxTransform();
    QxTransform(const QxTransform& other);
    // A stale inverse is not copied: the copy recomputes it from the same matrix when asked.
    QxTransform& operator=(const QxTransform& other);

    bool isIdentity() const { return mIsIdentity; }
    bool isRSMatrix() const { return mIsRSMatrix; }
    bool isUniformScale() const { return mIsUniformScale; }

    const QxMatrix4f& getMatrix() const { return mMatrix; }
    const QxMatrix4f& getInverseMatrix();
    QxMatrix4f& getRotation() { return mRotation; }
    const QxMatrix4f& getRotation() const { return mRotation; }
    const QxVec3f& getTranslation() const { return mTranslation; }
    const QxVec3f& getScale() const { return mScale; }
    float getUniformScale() const { return mScale[0]; }
    // The largest factor by which the transform can stretch a length (scales bounding-sphere radii).
    float getMaxScale() const;

    // Each setter takes a fast path when it would leave an identity transform unchanged; comparisons are
    // exact.
    void setTranslation(const QxVec3f& translation);
    void setScale(const QxVec3f& scale);
    void setScale(float scale);
    void setRotation(const QxMatrix3f& rotation);
    void setRotation(const QxQuatf& rotation);
    void setRotation(const QxMatrix4f& rotation);
    // A general linear part: only its upper 3x3 takes effect (the translation stays the translation
    // setter's), and the scale is ignored from then on until a matrix form of setRotation.
    void setMatrix(const QxMatrix4f& matrix);
    void makeIdentity();

    // Archive support: sets the parts and flags as stored, then recomposes.
    void setStoredParts(bool isIdentity, bool isRSMatrix, bool isUniformScale, const QxMatrix4f& rotation,
                        const QxVec3f& translation, const QxVec3f& scale);

    // The transform expression of the model configuration (QxStringToolbox::toTransform's grammar) composed
    // part by part into `result`, which starts from the identity.
    static void fromExpression(const std::string& text, QxTransform& result,
                               const QxIProjectionXform* converter = nullptr);

    // A shared identity, created on first use (thread-safe) and destroyed at exit. Never modify it.
    static const QxTransform& identity();

    // Makes this transform a * b (see operator*) without a temporary; either operand may be this transform.
    // World transforms are composed for every moving node of every frame.
    void setProduct(const QxTransform& a, const QxTransform& b);

    static QxVec3f transformPoint(const QxMatrix4f& m, const QxVec3f& p);
    static QxVec3f transformVector(const QxMatrix4f& m, const QxVec3f& v);
    // m times diag(s, 1): the axis columns scaled by s.x, s.y and s.z.
    static QxMatrix4f scaleAxes(const QxMatrix4f& m, const QxVec3f& s);

private:
    void update();
    void changed();

    // Ordered by use, so that each pass touches as few cache lines as it can: the flags beside the matrix
    // (what bounds and draws read), then the parts (what composing reads), and last the inverse, rarely
    // asked for.
    bool mIsIdentity = true;
    bool mIsRSMatrix = true;
    bool mIsUniformScale = true;
    bool mIsInverseDirty = false;
    QxVec3f mTranslation;
    QxVec3f mScale{1.0f, 1.0f, 1.0f};
    QxMatrix4f mMatrix;
    QxMatrix4f mRotation;
    QxMatrix4f mInverseMatrix;
};

// The transform that applies b first, then a: a world transform is parent world * local.
QxTransform operator*(const QxTransform& a, const QxTransform& b);
