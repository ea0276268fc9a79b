#pragma once

#include "foundation/QxMatrix.h"
#include "scene/QxSpatialCallback.h"

// An update callback that animates the texture matrix "uDiffuseMatrix" of pass 0 of every render batch of a
// visual, from the wall clock's phase in a cycle of the period: a scroll (eTimeTranslate), a pulsing scale
// (eSinScale) or a swing (eSinTranslate) along the vector. Main thread (update pass).
class QxTextureMatrixAnimation : public QxSpatialCallback
{
public:
    enum Mode
    {
        eTimeTranslate = 1,
        eSinScale = 2,
        eSinTranslate = 3
    };

    QxTextureMatrixAnimation(int mode, double periodSeconds, const QxVec3f& vector);
    // The animated matrix is applied after `baseMatrix` (M x base).
    QxTextureMatrixAnimation(int mode, double periodSeconds, const QxVec3f& vector, const QxMatrix4f& baseMatrix);

    int getMode() const { return mMode; }
    double getPeriod() const { return mPeriod; }
    // Takes effect at the next update.
    void setPeriod(double periodSeconds) { mPeriod = periodSeconds; }

    // The matrix for the current time; the identity (times the base) for a mode outside Mode.
    QxMatrix4f computeMatrix() const;

    void notifyUpdateBound(QxSpatial::CallbackType type, QxSpatial* spatial, QxNodeVisitor* visitor) override;
    // Writes the matrix into the batches of a visual with a model and marks the frame changed; other nodes are
    // left alone.
    void notifyUpdate(QxSpatial::CallbackType type, QxSpatial* spatial, QxUpdateVisitor* visitor) override;

private:
    int mMode;
    double mPeriod;
    QxVec3f mVector;
    QxMatrix4f mBaseMatrix;
    bool mHasBaseMatrix;
};
