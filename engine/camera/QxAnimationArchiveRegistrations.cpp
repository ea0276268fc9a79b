/*
 * Fills an archive manager with what it needs for the animation classes, in two separate steps.
 * Property layouts, defined in QxAnimationSerializers, go into its class registry, and creators,
 * each a class paired with a name string, go into its object creator map. The level argument gates
 * the layouts alone, so a call below level 1 still registers the full set of creators. The
 * function keeps nothing itself: both tables belong to the manager passed in, and a new animation
 * class has to be entered in each table it takes part in.
 */
#include "archive/QxArchiveManager.h"
#include "archive/QxArchiveRegistrations.h"
#include "camera/QxAnimationChannel.h"
#include "camera/QxAnimationContext.h"
#include "camera/QxAnimationSerializers.h"
#include "camera/QxAnimationStack.h"
#include "camera/QxEngineAnimation.h"
#include "camera/QxFloatCubicBezier.h"
#include "camera/QxFloatCubicBezierKeyframe.h"
#include "camera/QxFloatCubicBezierKeyframeContainer.h"
#include "camera/QxFloatKeyframe.h"
#include "camera/QxFloatKeyframeContainer.h"
#include "camera/QxKeyframe.h"
#include "camera/QxQuatKeyframe.h"
#include "camera/QxQuatKeyframeContainer.h"
#include "camera/QxStackedMatrix.h"
#include "camera/QxStackedQuaternion.h"
#include "camera/QxStackedRotateAxis.h"
#include "camera/QxVec2CubicBezier.h"
#include "camera/QxVec2CubicBezierKeyframe.h"
#include "camera/QxVec2CubicBezierKeyframeContainer.h"
#include "camera/QxVec2Keyframe.h"
#include "camera/QxVec2KeyframeContainer.h"
#include "camera/QxVec3CubicBezier.h"
#include "camera/QxVec3CubicBezierKeyframe.h"
#include "camera/QxVec3CubicBezierKeyframeContainer.h"
#include "camera/QxVec3Keyframe.h"
#include "camera/QxVec3KeyframeContainer.h"
#include "camera/QxVec4CubicBezier.h"
#include "camera/QxVec4CubicBezierKeyframe.h"
#include "camera/QxVec4CubicBezierKeyframeContainer.h"
#include "camera/QxVec4Keyframe.h"
#include "camera/QxVec4KeyframeContainer.h"

// QxKeyframeContainer and QxStackedElement have serializers but no creator: they only serve as the parent
// part of their derived classes.
void qxRegisterAnimationArchiveClasses(QxArchiveManager& manager, int level)
{
    using namespace QxAnimationSerializers;
    // At level 0 or below the class registry is not even fetched, and the manager gets creators
    // without any layouts from here.
    if (level >= 1) {
        QxClassRegistry& registry = manager.getClassRegistry();
        // The braced list holds addresses, so registerLayout receives the layout objects
        // themselves; a list of layouts by value would hand it copies that end with the loop.
        for (const QxPropertySerializer::Layout* layout :
             {&mscEngineAnimation, &mscAnimationChannel, &mscAnimationContext, &mscKeyframeContainer, &mscKeyframe,
              &mscAnimationStack, &mscStackedElement, &mscStackedMatrix, &mscStackedQuaternion,
              &mscStackedRotateAxis})
            QxPropertySerializer::registerLayout(registry, *layout);
        // The family is a range of layouts, walked by reference for the same reason. It follows
        // the loop above, so the layouts for the keyframe and container bases are registered
        // before any of its entries.
        for (const QxPropertySerializer::Layout& layout : mscKeyframeFamily)
            QxPropertySerializer::registerLayout(registry, layout);
    }

    QxObjectCreatorMap& creators = manager.getObjectCreators();
    // The name is a literal independent of the template argument: renaming a C++ class leaves the
    // registered name as it was, and changing the literal changes the key under which the creator
    // is registered.
    qxRegisterCreator<QxEngineAnimation>(creators, "QxEngineAnimation");
    qxRegisterCreator<QxAnimationChannel>(creators, "QxAnimationChannel");
    qxRegisterCreator<QxAnimationContext>(creators, "QxAnimationContext");
    // Containers come in five plain kinds (float, vec2, vec3, vec4, quaternion) and four cubic
    // Bezier kinds; quaternions have no Bezier container, and the keyframes below follow the same
    // pattern.
    qxRegisterCreator<QxFloatKeyframeContainer>(creators, "QxFloatKeyframeContainer");
    qxRegisterCreator<QxVec2KeyframeContainer>(creators, "QxVec2KeyframeContainer");
    qxRegisterCreator<QxVec3KeyframeContainer>(creators, "QxVec3KeyframeContainer");
    qxRegisterCreator<QxVec4KeyframeContainer>(creators, "QxVec4KeyframeContainer");
    qxRegisterCreator<QxQuatKeyframeContainer>(creators, "QxQuatKeyframeContainer");
    qxRegisterCreator<QxFloatCubicBezierKeyframeContainer>(creators, "QxFloatCubicBezierKeyframeContainer");
    qxRegisterCreator<QxVec2CubicBezierKeyframeContainer>(creators, "QxVec2CubicBezierKeyframeContainer");
    qxRegisterCreator<QxVec3CubicBezierKeyframeContainer>(creators, "QxVec3CubicBezierKeyframeContainer");
    qxRegisterCreator<QxVec4CubicBezierKeyframeContainer>(creators, "QxVec4CubicBezierKeyframeContainer");
    // Unlike the container base, the keyframe base has a creator as well as a layout, so it can be
    // made as an object in its own right.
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
    // The curve values are registered apart from the keyframes of the same dimension, as classes
    // with creators of their own.
    qxRegisterCreator<QxFloatCubicBezier>(creators, "QxFloatCubicBezier");
    qxRegisterCreator<QxVec2CubicBezier>(creators, "QxVec2CubicBezier");
    qxRegisterCreator<QxVec3CubicBezier>(creators, "QxVec3CubicBezier");
    qxRegisterCreator<QxVec4CubicBezier>(creators, "QxVec4CubicBezier");
    // Only the stack and its three concrete elements are creatable here.
    qxRegisterCreator<QxAnimationStack>(creators, "QxAnimationStack");
    qxRegisterCreator<QxStackedMatrix>(creators, "QxStackedMatrix");
    qxRegisterCreator<QxStackedQuaternion>(creators, "QxStackedQuaternion");
    qxRegisterCreator<QxStackedRotateAxis>(creators, "QxStackedRotateAxis");
}
