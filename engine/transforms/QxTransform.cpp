/*
 * Keeps a transform as rotation, translation and scale, with a matrix rebuilt from them at every
 * change and an inverse computed only on demand. Setters store their part and call changed().
 * While mIsRSMatrix is set, the scale is multiplied into the matrix; otherwise mRotation's upper
 * 3x3 is used as it stands and mScale has no effect on the matrix. Products take a short cut for
 * identities, compose the parts where that is exact in form, and otherwise multiply matrices.
 */
#include "transforms/QxTransform.h"

#include "foundation/QxStringToolbox.h"
#include "transforms/QxRSParts.h"

#include <cmath>

QxTransform::QxTransform() = default;

QxTransform::QxTransform(const QxTransform& other)
    : QxObject(other), mIsIdentity(other.mIsIdentity), mIsRSMatrix(other.mIsRSMatrix),
      mIsUniformScale(other.mIsUniformScale), mIsInverseDirty(other.mIsInverseDirty),
      mTranslation(other.mTranslation), mScale(other.mScale), mMatrix(other.mMatrix), mRotation(other.mRotation)
{
    // A stale inverse is not worth copying: the flag is copied too, so the first request
    // recomputes it from mMatrix.
    if (!mIsInverseDirty)
        mInverseMatrix = other.mInverseMatrix;
}

QxTransform& QxTransform::operator=(const QxTransform& other)
{
    // setProduct() can get here with an operand that is this very transform.
    if (this == &other)
        return *this;
    mMatrix = other.mMatrix;
    if (!other.mIsInverseDirty)
        mInverseMatrix = other.mInverseMatrix;
    mRotation = other.mRotation;
    mTranslation = other.mTranslation;
    mScale = other.mScale;
    mIsIdentity = other.mIsIdentity;
    mIsRSMatrix = other.mIsRSMatrix;
    mIsUniformScale = other.mIsUniformScale;
    mIsInverseDirty = other.mIsInverseDirty;
    return *this;
}

const QxMatrix4f& QxTransform::getInverseMatrix()
{
    // The first call after a change writes the cache, which is why this method is not const.
    if (mIsInverseDirty) {
        mInverseMatrix = mMatrix.inverse();
        mIsInverseDirty = false;
    }
    return mInverseMatrix;
}

float QxTransform::getMaxScale() const
{
    // Signs are dropped: a scale of (-3, 1, 2) gives 3.
    if (mIsRSMatrix)
        return std::fmax(std::fabs(mScale[0]), std::fmax(std::fabs(mScale[1]), std::fabs(mScale[2])));
    float v[3];
    for (int i = 0; i < 3; ++i)
        v[i] = std::fabs(mRotation[i] + mRotation[4 + i] + mRotation[8 + i]);
    return std::fmax(v[0], std::fmax(v[1], v[2]));
}

void QxTransform::update()
{
    if (mIsIdentity) {
        mMatrix.makeIdentity();
        mInverseMatrix.makeIdentity();
        mIsInverseDirty = false;
        return;
    }
    // From here on only the upper three rows are written and the inverse is not touched, so
    // callers must mark it dirty themselves.
    if (mIsRSMatrix) {
        qxComposeRSMatrix(mRotation, mTranslation, mScale, mMatrix);
        return;
    }
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            mMatrix[4 * j + i] = mRotation[4 * j + i];
    for (int i = 0; i < 3; ++i)
        mMatrix[12 + i] = mTranslation[i];
}

void QxTransform::changed()
{
    // Must precede update(), which would otherwise reset the matrix to the identity. Setters do
    // not turn the flag on again: moving to (1, 0, 0) and back to zero leaves it off.
    mIsIdentity = false;
    update();
    mIsInverseDirty = true;
}

void QxTransform::setTranslation(const QxVec3f& translation)
{
    // Skipping the no-op keeps the identity flag, and with it the short cuts in setProduct().
    if (mIsIdentity && translation == QxVec3f())
        return;
    mTranslation = translation;
    changed();
}

void QxTransform::setScale(const QxVec3f& scale)
{
    if (mIsIdentity && scale == QxVec3f(1.0f, 1.0f, 1.0f))
        return;
    mScale = scale;
    mIsUniformScale = scale[0] == scale[1] && scale[1] == scale[2];
    changed();
}

void QxTransform::setScale(float scale)
{
    if (mIsIdentity && scale == 1.0f)
        return;
    mScale = QxVec3f(scale, scale, scale);
    mIsUniformScale = true;
    changed();
}

void QxTransform::setRotation(const QxMatrix3f& rotation)
{
    if (mIsIdentity && rotation == QxMatrix3f())
        return;
    mRotation.makeIdentity();
    // Columns are 3 apart in the source and 4 apart in the target, so element 5 (column 1, row 2)
    // goes to element 6.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            mRotation[4 * j + i] = rotation[3 * j + i];
    // Ends the state left by setMatrix(), so mScale counts in the matrix again.
    mIsRSMatrix = true;
    changed();
}

void QxTransform::setRotation(const QxQuatf& rotation)
{
    if (rotation.isIdentity()) {
        if (mIsIdentity)
            return;
        mRotation.makeIdentity();
    } else {
        mRotation = QxMatrix4f(rotation);
    }
    changed();
}

void QxTransform::setRotation(const QxMatrix4f& rotation)
{
    if (mIsIdentity && rotation == QxMatrix4f())
        return;
    mRotation = rotation;
    mIsRSMatrix = true;
    changed();
}

void QxTransform::setMatrix(const QxMatrix4f& matrix)
{
    // The fourth column of the given matrix does not move the transform: update() reads the upper
    // 3x3 only and takes the position from mTranslation.
    mRotation = matrix;
    mIsRSMatrix = false;
    mIsUniformScale = false;
    changed();
}

void QxTransform::makeIdentity()
{
    mTranslation = QxVec3f();
    mScale = QxVec3f(1.0f, 1.0f, 1.0f);
    mIsIdentity = mIsRSMatrix = mIsUniformScale = true;
    mRotation.makeIdentity();
    mMatrix.makeIdentity();
    mInverseMatrix.makeIdentity();
    mIsInverseDirty = false;
}

void QxTransform::setStoredParts(bool isIdentity, bool isRSMatrix, bool isUniformScale, const QxMatrix4f& rotation,
                                 const QxVec3f& translation, const QxVec3f& scale)
{
    // The flags are taken on trust and must fit the parts; with isIdentity set, update() builds an
    // identity matrix whatever the parts say.
    mIsIdentity = isIdentity;
    mIsRSMatrix = isRSMatrix;
    mIsUniformScale = isUniformScale;
    mRotation = rotation;
    mTranslation = translation;
    mScale = scale;
    update();
    // For an identity update() has just set the inverse as well; otherwise it is now stale.
    mIsInverseDirty = !mIsIdentity;
}

const QxTransform& QxTransform::identity()
{
    // Built at the first call and shared from then on. Being const, it cannot be asked for
    // getInverseMatrix().
    static const QxTransform shared;
    return shared;
}

QxVec3f QxTransform::transformPoint(const QxMatrix4f& m, const QxVec3f& p)
{
    return qxTransformPoint(m, p);
}

QxVec3f QxTransform::transformVector(const QxMatrix4f& m, const QxVec3f& v)
{
    // The fourth column is left out, so a direction is turned and scaled but not moved.
    QxVec3f r;
    for (int i = 0; i < 3; ++i)
        r[i] = m[i] * v[0] + m[i + 4] * v[1] + m[i + 8] * v[2];
    return r;
}

QxMatrix4f QxTransform::scaleAxes(const QxMatrix4f& m, const QxVec3f& s)
{
    QxMatrix4f r = m;
    // Multiplies column j by s[j], which means that points are scaled first and go through m
    // afterwards.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i)
            r[4 * j + i] *= s[j];
    return r;
}

QxTransform operator*(const QxTransform& a, const QxTransform& b)
{
    QxTransform r;
    r.setProduct(a, b);
    return r;
}

void QxTransform::setProduct(const QxTransform& a, const QxTransform& b)
{
    if (a.isIdentity()) {
        *this = b;
        return;
    }
    if (b.isIdentity()) {
        *this = a;
        return;
    }
    // Only a's scale has to be uniform, because it must change places with b's rotation to leave a
    // single rotation and a single scale. Without rotations, a with scale 2 and translation (1, 0,
    // 0) times b with scale (1, 2, 3) and translation (3, 0, 0) gives scale (2, 4, 6) and
    // translation (7, 0, 0).
    if (a.isRSMatrix() && b.isRSMatrix() && a.isUniformScale()) {
        // What setRotation, setTranslation and setScale would leave, one after the other from the identity,
        // composed once instead of three times.
        // Written straight into this transform's parts: the function reads both operands first.
        bool uniform = false;
        // False means that the parts cancel out, as scales 2 and 0.5 do without rotation or
        // translation; nothing has been written then.
        if (!qxComposeRS(a.mRotation, a.mTranslation, a.mScale[0], b.mRotation, b.mTranslation, b.mScale,
                         b.mIsUniformScale, mRotation, mTranslation, mScale, uniform)) {
            makeIdentity();
            return;
        }
        // Cleared before update() for the same reason as in changed(), which this path does not
        // call.
        mIsIdentity = false;
        mIsRSMatrix = true;
        mIsUniformScale = uniform;
        update();
        mIsInverseDirty = true;
        return;
    }
    // Both matrices and the translation are worked out before any member is written, since a or b
    // may be this transform.
    const QxMatrix4f ma = a.isRSMatrix() ? QxTransform::scaleAxes(a.getRotation(), a.getScale()) : a.getRotation();
    const QxMatrix4f mb = b.isRSMatrix() ? QxTransform::scaleAxes(b.getRotation(), b.getScale()) : b.getRotation();
    const QxVec3f translation = QxTransform::transformVector(ma, b.getTranslation()) + a.getTranslation();
    // What setMatrix then setTranslation leave on a new transform: the identity, rotation-and-scale and
    // uniform flags cleared, the scale and translation of the identity replaced.
    mScale = QxVec3f(1.0f, 1.0f, 1.0f);
    mTranslation = QxVec3f();
    setMatrix(ma * mb);
    setTranslation(translation);
}

void QxTransform::fromExpression(const std::string& text, QxTransform& result, const QxIProjectionXform* converter)
{
    // Reset first, so that a text without terms yields the identity.
    result.makeIdentity();
    for (const QxStringToolbox::TransformTerm& term : QxStringToolbox::toTransformTerms(text, converter)) {
        QxTransform t;
        switch (term.mKind) {
        case QxStringToolbox::TransformTerm::eRotation:
            t.setRotation(term.mRotation);
            break;
        case QxStringToolbox::TransformTerm::eScale:
            t.setScale(term.mVector);
            break;
        case QxStringToolbox::TransformTerm::eTranslation:
            t.setTranslation(term.mVector);
            break;
        case QxStringToolbox::TransformTerm::eIdentity:
            break;
        }
        // Each term multiplies on the right, so the last one acts on a point first: translation
        // (1, 0, 0) followed by scale 2 takes (1, 0, 0) to (3, 0, 0), not (4, 0, 0).
        result = result * t;
    }
}
