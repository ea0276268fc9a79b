/*
 * Makes the animation and keyframe classes known to an archive manager. Property layouts go into
 * its class registry when the level is at least 1, while creators, keyed by class name, go into
 * its creator map at every level. A class that archives must both describe and create therefore
 * needs an entry in each half of the function.
 */
#include "animation/QxAnimationChannel.h"
#include "animation/QxAnimationContext.h"
#include "animation/QxAnimationSerializers.h"
#include "animation/QxAnimationStack.h"
#include "animation/QxEngineAnimation.h"
#include "animation/QxStackedMatrix.h"
#include "animation/QxStackedQuaternion.h"
#include "animation/QxStackedRotateAxis.h"
#include "archivemanager/QxArchiveManager.h"
#include "archivemanager/QxArchiveRegistrations.h"
#include "keyframes/QxFloatCubicBezier.h"
#include "keyframes/QxFloatCubicBezierKeyframe.h"
#include "keyframes/QxFloatCubicBezierKeyframeContainer.h"
#include "keyframes/QxFloatKeyframe.h"
#include "keyframes/QxFloatKeyframeContainer.h"
#include "keyframes/QxKeyframe.h"
#include "keyframes/QxQuatKeyframe.h"
#include "keyframes/QxQuatKeyframeContainer.h"
#include "keyframes/QxVec2CubicBezier.h"
#include "keyframes/QxVec2CubicBezierKeyframe.h"
#include "keyframes/QxVec2CubicBezierKeyframeContainer.h"
#include "keyframes/QxVec2Keyframe.h"
#include "keyframes/QxVec2KeyframeContainer.h"
#include "keyframes/QxVec3CubicBezier.h"
#include "keyframes/QxVec3CubicBezierKeyframe.h"
#include "keyframes/QxVec3CubicBezierKeyframeContainer.h"
#include "keyframes/QxVec3Keyframe.h"
#include "keyframes/QxVec3KeyframeContainer.h"
#include "keyframes/QxVec4CubicBezier.h"
#include "keyframes/QxVec4CubicBezierKeyframe.h"
#include "keyframes/QxVec4CubicBezierKeyframeContainer.h"
#include "keyframes/QxVec4Keyframe.h"
#include "keyframes/QxVec4KeyframeContainer.h"

// QxKeyframeContainer and QxStackedElement have serializers but no creator: they only serve as the parent
// part of their derived classes.
void qxRegisterAnimationArchiveClasses(QxArchiveManager& manager, int level)
{
    using namespace QxAnimationSerializers;
    // At level 0 or below no layout is registered here, yet the creators further down still are.
    if (level >= 1) {
        QxClassRegistry& registry = manager.getClassRegistry();
        // The list holds pointers because an initializer list cannot hold references, and listing
        // the layouts by value would copy them. The layout of QxStackedElement stands ahead of the
        // three stacked classes whose parent part it is.
        for (const QxPropertySerializer::Layout* layout :
             {&mscEngineAnimation, &mscAnimationChannel, &mscAnimationContext, &mscKeyframeContainer, &mscKeyframe,
              &mscAnimationStack, &mscStackedElement, &mscStackedMatrix, &mscStackedQuaternion,
              &mscStackedRotateAxis})
            QxPropertySerializer::registerLayout(registry, *layout);
        // This table holds the layouts themselves, so the loop binds references to them. A layout
        // added to the table is registered without a change here.
        for (const QxPropertySerializer::Layout& layout : mscKeyframeFamily)
            QxPropertySerializer::registerLayout(registry, layout);
    }

    // For each creator the template argument gives the type and the string gives the key. The two
    // are written separately, so the compiler does not notice when they differ: the key
    // "QxVec3Keyframe" has to stand beside the type QxVec3Keyframe.
    QxObjectCreatorMap& creators = manager.getObjectCreators();
    qxRegisterCreator<QxEngineAnimation>(creators, "QxEngineAnimation");
    qxRegisterCreator<QxAnimationChannel>(creators, "QxAnimationChannel");
    qxRegisterCreator<QxAnimationContext>(creators, "QxAnimationContext");
    // Plain keyframe containers come in five value kinds (float, vec2, vec3, vec4, quaternion),
    // the cubic Bezier ones in four, without a quaternion. The keyframe classes below follow the
    // same pattern.
    qxRegisterCreator<QxFloatKeyframeContainer>(creators, "QxFloatKeyframeContainer");
    qxRegisterCreator<QxVec2KeyframeContainer>(creators, "QxVec2KeyframeContainer");
    qxRegisterCreator<QxVec3KeyframeContainer>(creators, "QxVec3KeyframeContainer");
    qxRegisterCreator<QxVec4KeyframeContainer>(creators, "QxVec4KeyframeContainer");
    qxRegisterCreator<QxQuatKeyframeContainer>(creators, "QxQuatKeyframeContainer");
    qxRegisterCreator<QxFloatCubicBezierKeyframeContainer>(creators, "QxFloatCubicBezierKeyframeContainer");
    qxRegisterCreator<QxVec2CubicBezierKeyframeContainer>(creators, "QxVec2CubicBezierKeyframeContainer");
    qxRegisterCreator<QxVec3CubicBezierKeyframeContainer>(creators, "QxVec3CubicBezierKeyframeContainer");
    qxRegisterCreator<QxVec4CubicBezierKeyframeContainer>(creators, "QxVec4CubicBezierKeyframeContainer");
    // Unlike the container base, the keyframe base has a creator of its own, so a bare QxKeyframe
    // can be made by name.
    qxRegisterCreator<QxKeyframe>(creators, "QxKeyframe");
    qxRegisterCreator<QxFloatKeyframe>(creators, "QxFloatKeyframe");
    qxRegisterCreator<QxVec2Keyframe>(creators, "QxVec2Keyframe");
    qxRegisterCreator<QxVec3Keyframe>(creators, "QxVec3Keyframe");
    qxRegisterCreator<QxVec4Keyframe>(creators, "QxVec4Keyframe");
    qxRegisterCreator<QxQuatKeyframe>(creators, "QxQuatKeyframe");
    qxRegisterCreator<QxFloatCubicBezierKeyframe>(creators, "QxFloatCubicBezierKeyframe");
    qxRegisterCreator<QxVec2CubicBezierKeyframe>(creators, "QxVec2CubicBezierKeyframe");
    qxRegisterCreator<QxVec3CubicBezierKeyframe>(creators, "QxVec3CubicBezierKeyframe");
    qxRegisterCreator<QxVec4CubicBezierKeyframe>(creators, "QxVec4CubicBezierKeyframe");
    // The Bezier classes can be created on their own, apart from the keyframes of the same four
    // value kinds.
    qxRegisterCreator<QxFloatCubicBezier>(creators, "QxFloatCubicBezier");
    qxRegisterCreator<QxVec2CubicBezier>(creators, "QxVec2CubicBezier");
    qxRegisterCreator<QxVec3CubicBezier>(creators, "QxVec3CubicBezier");
    qxRegisterCreator<QxVec4CubicBezier>(creators, "QxVec4CubicBezier");
    // Four creators face the five stack layouts registered above; the one left out is the element
    // base.
    qxRegisterCreator<QxAnimationStack>(creators, "QxAnimationStack");
    qxRegisterCreator<QxStackedMatrix>(creators, "QxStackedMatrix");
    qxRegisterCreator<QxStackedQuaternion>(creators, "QxStackedQuaternion");
    qxRegisterCreator<QxStackedRotateAxis>(creators, "QxStackedRotateAxis");
}
