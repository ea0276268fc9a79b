/*
 * Checks a camera motion against the surfaces near its end and corrects the new state where one of
 * them calls for it. The owner stores the state before the motion as the reference, then calls
 * apply, which probes a point ahead of the motion, walks the sorted hits to choose one standing
 * height, and writes position and orientation back. A false result means the state was left as it
 * came.
 */
#include "manipulators/QxElevationCollisionModifier.h"

#include "hosts/QxSceneHost.h"
#include "picking/QxProbeListQuery.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"

#include <algorithm>
#include <cmath>

QxElevationCollisionModifier::QxElevationCollisionModifier(QxEngine::QxSceneHost* viewer) : mViewer(viewer)
{
    if (mViewer && mViewer->getTagMap())
        mTags.insert(mViewer->getTagMap()->getOrCreateTag("Tile").getValue());
}

void QxElevationCollisionModifier::setTags(const std::set<std::uint32_t>& tags)
{
    if (&tags != &mTags)
        mTags = tags;
    if (!mViewer || !mViewer->getTagMap())
        return;
    const QxSpatialTag& terrain = mViewer->getTagMap()->findTag("terrain");
    // Without a valid "terrain" tag the flag keeps its earlier value.
    if (terrain.isValid())
        mTerrainOnly = mTags.count(terrain.getValue()) != 0;
}

void QxElevationCollisionModifier::setReferencePose(const QxCameraState& reference)
{
    mReference.mPositionChanged = reference.mPositionChanged;
    mReference.mOrientationChanged = reference.mOrientationChanged;
    mReference.mPosition = reference.mPosition;
    mReference.mOrientation = reference.mOrientation;
}

bool QxElevationCollisionModifier::apply(QxCameraState& state)
{
    if (!mViewer || !mViewer->getSceneRoot() || !mViewer->getTagMap())
        return false;
    const QxVec3f motion = state.mPosition - mReference.mPosition;
    const QxVec3f horizontal(motion[0], motion[1], 0.0f);
    QxVec3f probe = state.mPosition;
    // The step ahead has a fixed length whatever the motion's: with a probe distance of 2, a move
    // of (3, 4, 1) probes (1.2, 1.6, 0) beyond the new position.
    if (horizontal.lengthSquared() > 0.0f) {
        probe += horizontal / horizontal.length() * mProbeDistance;
    } else if (motion[2] != 0.0f) {
        // A vertical motion probes along the diagonal on the side it moves to.
        const float s = (motion[2] > 0.0f ? 1.0f : -1.0f) * mProbeDistance;
        probe += QxVec3f(s, s, s);
    } else {
        // Without a motion there is no direction to look ahead in.
        return false;
    }
    if (!std::isfinite(probe[0]) || !std::isfinite(probe[1]) || !std::isfinite(probe[2]))
        return false;

    QxProbeListQuery query(probe, mTags, mViewer->getTagMap()->getOrCreateTag("spatialLayout"));
    mViewer->getSceneRoot()->accept(query);
    const std::set<QxProbeListQuery::Hit>& hits = query.getHits();
    if (hits.empty())
        return false;

    const float pz = probe[2];
    const QxProbeListQuery::Hit* previous = nullptr;
    bool haveCandidate = false;
    float candidateHeight = 0.0f, candidateSize = 0.0f;
    for (const QxProbeListQuery::Hit& hit : hits) {
        const QxProbeListQuery::Hit* below = previous;
        previous = &hit;
        if (!hit.mFacingUp)
            continue;
        const float height = hit.mZ + mHeightOffset;
        // A surface resting on nothing walkable below it is ground one can stand on.
        const bool grounded = !below || mTerrainOnly || !below->mFacingUp;
        // The offset is part of the height, so with an offset of 2 over ground at 10 a probe at
        // 12.5 counts as flying.
        if (pz > height && grounded)
            return false;
        // A later grounded hit replaces the candidate when it is smaller or strictly nearer the
        // probe's height; otherwise the earlier one stays.
        if (haveCandidate && !(hit.mSize < candidateSize) &&
            !(std::fabs(candidateHeight - pz) > std::fabs(height - pz)))
            continue;
        if (grounded) {
            haveCandidate = true;
            candidateHeight = height;
            candidateSize = hit.mSize;
        }
    }
    if (!haveCandidate)
        return false;

    if (candidateHeight > mReference.mPosition[2]) {
        // With the reference at height 10, a candidate height of 13 and a motion of length 1, the
        // camera rises to 11 and keeps the reference's x and y.
        const float climb = std::min(candidateHeight - mReference.mPosition[2], motion.length());
        state.mPosition = mReference.mPosition + QxVec3f(0.0f, 0.0f, climb);
    } else {
        state.mPosition[2] = candidateHeight;
    }
    state.mPositionChanged = true;
    state.mOrientation = mReference.mOrientation;
    state.mOrientationChanged = true;
    return true;
}
