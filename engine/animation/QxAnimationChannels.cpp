/*
 * Defines the shared names of animated nodes and targets, and the node and target pairs that serve
 * as channel keys.
 */
#include "animation/QxAnimationChannels.h"

namespace QxEngine {

// Defined in this order, within this file: the pairs copy names built before them.
const std::string QxAnimationChannels::mscNode = "";
// QxAnimationBinding::retargetToLocalNode writes this name into each channel of an animation.
const std::string QxAnimationChannels::mscLocalNode = "qx_local_animation_node";
const std::string QxAnimationChannels::mscPosition = "position";
const std::string QxAnimationChannels::mscOrientation = "orientation";
const std::string QxAnimationChannels::mscScale = "scale";
const std::string QxAnimationChannels::mscFieldOfView = "fov";
const std::string QxAnimationChannels::mscColorMatrix = "colorMatrix";
const std::string QxAnimationChannels::mscAlpha = "alpha";
// The order of definitions holds only within one translation unit. Static initializers in other
// source files must not read these strings or pairs, which may not be constructed yet at that
// point.
const std::pair<std::string, std::string> QxAnimationChannels::mscPositionChannel{mscNode, mscPosition};
const std::pair<std::string, std::string> QxAnimationChannels::mscOrientationChannel{mscNode, mscOrientation};
const std::pair<std::string, std::string> QxAnimationChannels::mscScaleChannel{mscNode, mscScale};
const std::pair<std::string, std::string> QxAnimationChannels::mscAlphaChannel{mscNode, mscAlpha};
// The local pairs reuse the target names of the pairs above: position becomes
// {"qx_local_animation_node", "position"}. Alpha has no local pair, and the field of view and
// colour matrix have no pair at all.
const std::pair<std::string, std::string> QxAnimationChannels::mscLocalPositionChannel{mscLocalNode, mscPosition};
const std::pair<std::string, std::string> QxAnimationChannels::mscLocalOrientationChannel{mscLocalNode,
                                                                                          mscOrientation};
const std::pair<std::string, std::string> QxAnimationChannels::mscLocalScaleChannel{mscLocalNode, mscScale};

} // namespace QxEngine
