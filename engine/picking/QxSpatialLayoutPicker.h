#pragma once

#include "cameramodifiers/QxViewerModifier.h"
#include "scene/QxSpatialTag.h"

#include <set>

// The camera modifier that keeps the camera above the ground: it probes the scene under the camera's
// position among the nodes carrying one of its tags and, when the finest surface found there is higher than
// the camera, lifts the camera onto it. With no tags nothing is found and the camera never moves.
class QxSpatialLayoutPicker : public QxViewerModifier
{
public:
    // Takes the viewer's "spatialLayout" tag.
    QxSpatialLayoutPicker(QxEngine::QxSceneHost* viewer, const std::set<QxSpatialTag>& tags);

    virtual void setTags(const std::set<QxSpatialTag>& tags) { mTags = tags; }
    const std::set<QxSpatialTag>& getTags() const { return mTags; }

    // False, and the state untouched, without a viewer or scene root or when the camera is not below the
    // surface; otherwise only the position's z changes.
    bool apply(QxCameraState& state) override;

private:
    std::set<QxSpatialTag> mTags;
    QxSpatialTag mSpatialLayoutTag;
};
