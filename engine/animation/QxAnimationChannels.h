#pragma once

#include <string>
#include <utility>

namespace QxEngine {

// Names of animated nodes and targets. A channel key is a pair (node name, target name); the node name ""
// is the animated node itself (or the camera).
struct QxAnimationChannels
{
    static const std::string mscNode;
    // The node that a local animation drives instead of the node itself.
    static const std::string mscLocalNode;
    static const std::string mscPosition;
    static const std::string mscOrientation;
    static const std::string mscScale;
    static const std::string mscFieldOfView;
    static const std::string mscColorMatrix;
    static const std::string mscAlpha;
    static const std::pair<std::string, std::string> mscPositionChannel;
    static const std::pair<std::string, std::string> mscOrientationChannel;
    static const std::pair<std::string, std::string> mscScaleChannel;
    static const std::pair<std::string, std::string> mscAlphaChannel;
    static const std::pair<std::string, std::string> mscLocalPositionChannel;
    static const std::pair<std::string, std::string> mscLocalOrientationChannel;
    static const std::pair<std::string, std::string> mscLocalScaleChannel;
};

} // namespace QxEngine
