#pragma once

class QxSpatial;
class QxSpatialTag;

// The value of the integer context a node may carry under the "cull" tag. Values 5 and above, like no
// value at all, mean a plain frustum test.
enum QxCullMode
{
    // No context under the tag: culled by the frustum, updated.
    eCullNoMode = -1,
    // Neither drawn nor updated, with its whole subtree; the transform pass skips the subtree too.
    eCullHidden = 0,
    // Neither drawn nor updated, with its whole subtree.
    eCullInactive = 1,
    // Updated as if it had no mode, but not drawn.
    eCullUpdateOnly = 2,
    // Drawn and updated without a frustum test.
    eCullAlways = 3,
    // As eCullAlways; the cull also switches every plane off for the whole subtree.
    eCullAlwaysSubtree = 4
};

// The node's cull mode under the tag, or eCullUpdateOnly when it has none: the update pass treats both alike.
int qxGetCullMode(const QxSpatial& spatial, const QxSpatialTag& cullTag);
// The node's cull mode under the tag, or `noMode` when it has none.
int qxGetCullMode(const QxSpatial& spatial, const QxSpatialTag& cullTag, int noMode);
