/*
 * Both callbacks end in rebuild(), which pulls the ends, width and ratio from the link's
 * descriptor and the right vector from the viewer's camera, and compares them with the values of
 * the last build when the band is still. If it goes on, it hands the ends back to the link,
 * refreshes the texture matrix where needed, writes the four vertices and gives the visual a box
 * around them. The vertices and the matrix are reached through the link's batch, so the link must
 * have its visual and batch in place before a callback runs.
 */
#include "lines/QxLinkUpdater.h"

#include "bounds/QxBoundingBox.h"
#include "camera/QxCamera2.h"
#include "clock/QxTimeHelpers.h"
#include "hosts/QxSceneHost.h"
#include "lines/QxLinkPrivate.h"
#include "objects/QxLinkDescriptor.h"
#include "objects/QxVisual.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxVertexCursor.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxUpdateVisitor.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A right vector that moved less than this in every component has not turned.
constexpr float scRightTolerance = 1e-6f;

// Compares without a tolerance, so the smallest move of an end counts. A NaN coordinate is unequal
// even to itself and forces a rebuild.
bool samePlace(const QxEngine::QxPosition& a, const QxEngine::QxPosition& b)
{
    return a.mXOrLongitude == b.mXOrLongitude && a.mYOrLatitude == b.mYOrLatitude &&
           a.mZOrAltitude == b.mZOrAltitude;
}

bool sameDirection(const QxVec3f& a, const QxVec3f& b)
{
    // One component is enough: from (1, 0, 0) to (1, 0.001, 0) the second differs by 0.001, more
    // than 1e-6, and the vector counts as turned.
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a[i] - b[i]) > scRightTolerance)
            return false;
    return true;
}

} // namespace

QxLinkUpdater::QxLinkUpdater(Qx3DModule::QxLinkPrivate* link, QxEngine::QxSceneHost* viewer)
    : mLink(link), mViewer(viewer)
{}

QxLinkUpdater::~QxLinkUpdater() = default;

void QxLinkUpdater::notifyUpdateBound(QxSpatial::CallbackType, QxSpatial*, QxNodeVisitor*)
{
    rebuild();
}

void QxLinkUpdater::notifyUpdate(QxSpatial::CallbackType, QxSpatial*, QxUpdateVisitor* visitor)
{
    if (rebuild() && visitor)
        visitor->setChanged();
}

bool QxLinkUpdater::rebuild()
{
    QxCamera2* camera = mViewer ? mViewer->getCamera() : nullptr;
    QxVisual* visual = mLink ? mLink->getVisual() : nullptr;
    // Leaves before the cache is touched, so the first call that finds a camera and a visual still
    // builds the band.
    if (!camera || !visual)
        return false;
    const Qx3DModule::QxLinkDescriptor& descriptor = mLink->getDescriptor();
    const QxVec3f right = camera->getRight();
    QxEngine::QxPosition start, end;
    mLink->convertEnds(start, end);

    // A speed of 0 has to count as still, because the scroll period below divides by the speed.
    const bool still = descriptor.mAnimationSpeed == 0.0f || !mLink->isTextured();
    if (still && mHasCache) {
        const bool endsMoved = !samePlace(start, mCachedStart) || !samePlace(end, mCachedEnd);
        // The band's width (and with it the texture's repeats) is read from the descriptor like its ends.
        const bool resized = descriptor.mWidth != mCachedWidth || descriptor.mTextureRatio != mCachedRatio;
        // The cache keeps the values of the last build when this returns. A slow turn, each step
        // below the tolerance, therefore adds up against mCachedRight until it shows.
        if (!endsMoved && !resized && sameDirection(right, mCachedRight))
            return false;
        // The repeats depend on length, width and ratio only, so a mere turn of the camera leaves
        // the matrix alone.
        if ((endsMoved || resized) && mLink->isTextured())
            mTextureMatrixDirty = true;
    }
    if (still) {
        mCachedRight = right;
        mCachedStart = start;
        mCachedEnd = end;
        mCachedWidth = descriptor.mWidth;
        mCachedRatio = descriptor.mTextureRatio;
        mHasCache = true;
    }
    const QxVec3f startPoint(static_cast<float>(start.mXOrLongitude), static_cast<float>(start.mYOrLatitude),
                             static_cast<float>(start.mZOrAltitude));
    const QxVec3f endPoint(static_cast<float>(end.mXOrLongitude), static_cast<float>(end.mYOrLatitude),
                           static_cast<float>(end.mZOrAltitude));
    mLink->setEnds(startPoint, endPoint);

    // A still band 100 long and 4 wide with a ratio of 0.5 gets 100 / 4 * 0.5 = 12.5 repeats and
    // phase 0.
    if (!still || mTextureMatrixDirty) {
        float phase = 0.0f;
        if (!still) {
            phase = Qx::getCyclePhase(descriptor.mWidth * descriptor.mTextureRatio / descriptor.mAnimationSpeed);
            mTextureMatrixDirty = true;
        }
        // A band without width has no length in widths: it shows the texture once, not infinitely often.
        float repeats = descriptor.mWidth != 0.0f
                            ? (endPoint - startPoint).length() / descriptor.mWidth * descriptor.mTextureRatio
                            : 0.0f;
        // A tiny width can push the quotient past the float range, and an infinite factor must not
        // reach the matrix.
        if (!std::isfinite(repeats))
            repeats = 0.0f;
        writeTextureMatrix(phase, repeats);
        mTextureMatrixDirty = false;
    }

    // The positions in double precision, as the ends came from the descriptor.
    QxVertexCursor cursor(mLink->getBatch()->getGeometry()->getVertexBuffer());
    const double half = static_cast<double>(descriptor.mWidth) * 0.5;
    const QxEngine::QxPosition* ends[2] = {&start, &end};
    QxVec3f low, high;
    // i / 2 picks the end and i % 2 the side, which gives the strip order start -, start +, end -,
    // end +. With a start at x = 10, a width of 4 and right (1, 0, 0), half is 2 and the first two
    // vertices lie at x = 8 and x = 12.
    for (int i = 0; i < 4; ++i) {
        const QxEngine::QxPosition& at = *ends[i / 2];
        const double side = i % 2 == 0 ? -1.0 : 1.0;
        const QxVec3f position(static_cast<float>(at.mXOrLongitude + side * right[0] * half),
                               static_cast<float>(at.mYOrLatitude + side * right[1] * half),
                               static_cast<float>(at.mZOrAltitude + side * right[2] * half));
        if (cursor.mPosition)
            std::memcpy(cursor.mPosition + i * cursor.mStride, position.data(), sizeof(float) * 3);
        for (int axis = 0; axis < 3; ++axis) {
            // The first vertex seeds both corners, so low and high need no starting value.
            low[axis] = i == 0 ? position[axis] : std::min(low[axis], position[axis]);
            high[axis] = i == 0 ? position[axis] : std::max(high[axis], position[axis]);
        }
    }

    // The box is given as centre and half extents: corners at x = 8 and x = 12 become centre 10
    // and half extent 2.
    visual->setUpdateBound(new QxBoundingBox((low + high) * 0.5f, (high - low) * 0.5f));
    visual->setLocalBoundDirty(true, true);
    visual->setUpdateBoundDirty(true);
    return true;
}

// With repeats 12.5 and phase 0.25, t = 0 maps to -0.25 and t = 1 to 12.25, while s stays as it
// is. If the technique instance, its pass 0, the parameters or the value is absent, nothing is
// written.
void QxLinkUpdater::writeTextureMatrix(float phase, float repeats)
{
    QxRenderingTechniqueInstance* instance = mLink->getBatch()->getTechnique();
    QxStateSet* pass = instance ? instance->getPassStateSet(0) : nullptr;
    QxShaderParameters* parameters = pass ? pass->getShaderParameters() : nullptr;
    QxShaderValue* value =
        parameters ? parameters->editValue(parameters->getValueIndex("uDiffuseMatrix")) : nullptr;
    if (!value)
        return;
    // (s, t) -> (s, repeats t - phase), column after column.
    const float matrix[16] = {1, 0, 0, 0, 0, repeats, 0, 0, 0, 0, 1, 0, 0, -phase, 0, 1};
    value->setFloats(matrix, 16);
}
