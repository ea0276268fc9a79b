#pragma once

#include "serializers/QxPropertySerializer.h"

// Archive layouts of the animation classes; qxRegisterAnimationArchiveClasses registers them.
namespace QxAnimationSerializers {

// "name", "duration", "loop", then the channels.
extern const QxPropertySerializer::Layout mscEngineAnimation;
// "name" (the node), "target", "functor" (object).
extern const QxPropertySerializer::Layout mscAnimationChannel;
// "numAnims", then pairs of a name and an animation.
extern const QxPropertySerializer::Layout mscAnimationContext;
// "nbElements", then the elements.
extern const QxPropertySerializer::Layout mscAnimationStack;
// "name".
extern const QxPropertySerializer::Layout mscStackedElement;
// "super" (the element's name), then the current value or values.
extern const QxPropertySerializer::Layout mscStackedMatrix;
extern const QxPropertySerializer::Layout mscStackedQuaternion;
extern const QxPropertySerializer::Layout mscStackedRotateAxis;

// "time".
extern const QxPropertySerializer::Layout mscKeyframe;
// No properties of its own; the flattened parent part of every keyframe container.
extern const QxPropertySerializer::Layout mscKeyframeContainer;
// The 22 classes of keyframes, keyframe containers and cubic-Bezier values. Each accepts objects of
// exactly its class.
constexpr int mscKeyframeFamilySize = 22;
extern const QxPropertySerializer::Layout mscKeyframeFamily[mscKeyframeFamilySize];

} // namespace QxAnimationSerializers
