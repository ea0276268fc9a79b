#include "animation/QxAnimationChannel.h"
#include "animation/QxAnimationContext.h"
#include "animation/QxAnimationSerializers.h"
#include "animation/QxAnimationStack.h"
#include "animation/QxEngineAnimation.h"
#include "animation/QxFloatCubicBezier.h"
#include "animation/QxFloatCubicBezierKeyframe.h"
#include "animation/QxFloatCubicBezierKeyframeContainer.h"
#include "animation/QxFloatKeyframe.h"
#include "animation/QxFloatKeyframeContainer.h"
#include "animation/QxKeyframe.h"
#include "animation/QxQuatKeyframe.h"
#include "animation/QxQuatKeyframeContainer.h"
#include "animation/QxStackedMatrix.h"
#include "animation/QxStackedQuaternion.h"
#include "animation/QxStackedRotateAxis.h"
#include "animation/QxVec2CubicBezier.h"
#include "animation/QxVec2CubicBezierKeyframe.h"
#include "animation/QxVec2CubicBezierKeyframeContainer.h"
#include "animation/QxVec2Keyframe.h"
#include "animation/QxVec2KeyframeContainer.h"
#include "animation/QxVec3CubicBezier.h"
#include "animation/QxVec3CubicBezierKeyframe.h"
#include "animation/QxVec3CubicBezierKeyframeContainer.h"
#include "animation/QxVec3Keyframe.h"
#include "animation/QxVec3KeyframeContainer.h"
#include "animation/QxVec4CubicBezier.h"
#include "animation/QxVec4CubicBezierKeyframe.h"
#include "animation/QxVec4CubicBezierKeyframeContainer.h"
#include "animation/QxVec4Keyframe.h"
#include "animation/QxVec4KeyframeContainer.h"
#include "archive/QxArchiveManager.h"
#include "archive/QxArchiveRegistrations.h"

// QxKeyframeContainer and QxStackedElement have serializers but no creator: they only serve as the parent
// part of their derived classes.
void qxRegisterAnimationArchiveClasses(QxArchiveManager& manager, int level)
{
    using namespace QxAnimationSerializers;
    if (level >= 1) {
        QxClassRegistry& registry = manager.getClassRegistry();
        for (const QxPropertySerializer::Layout* layout :
             {&mscEngineAnimation, &mscAnimationChannel, &mscAnimationContext, &mscKeyframeContainer, &mscKeyframe,
              &mscAnimationStack, &mscStackedElement, &mscStackedMatrix, &mscStackedQuaternion,
              &mscStackedRotateAxis})
            QxPropertySerializer::registerLayout(registry, *layout);
        for (const QxPropertySerializer::Layout& layout : mscKeyframeFamily)
            QxPropertySerializer::registerLayout(registry, layout);
    }

    QxObjectCreatorMap& creators = manager.getObjectCreators();
    qxRegisterCreator<QxEngineAnimation>(creators, "QxEngineAnimation");
    qxRegisterCreator<QxAnimationChannel>(creators, "QxAnimationChannel");
    qxRegisterCreator<QxAnimationContext>(creators, "QxAnimationContext");
    qxRegisterCreator<QxFloatKeyframeContainer>(creators, "QxFloatKeyframeContainer");
    qxRegisterCreator<QxVec2KeyframeContainer>(creators, "QxVec2KeyframeContainer");
    qxRegisterCreator<QxVec3KeyframeContainer>(creators, "QxVec3KeyframeContainer");
    qxRegisterCreator<QxVec4KeyframeContainer>(creators, "QxVec4KeyframeContainer");
    qxRegisterCreator<QxQuatKeyframeContainer>(creators, "QxQuatKeyframeContainer");
    qxRegisterCreator<QxFloatCubicBezierKeyframeContainer>(creators, "QxFloatCubicBezierKeyframeContainer");
    qxRegisterCreator<QxVec2CubicBezierKeyframeContainer>(creators, "QxVec2CubicBezierKeyframeContainer");
    qxRegisterCreator<QxVec3CubicBezierKeyframeContainer>(creators, "QxVec3CubicBezierKeyframeContainer");
    qxRegisterCreator<QxVec4CubicBezierKeyframeContainer>(creators, "QxVec4CubicBezierKeyframeContainer");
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
    qxRegisterCreator<QxFloatCubicBezier>(creators, "QxFloatCubicBezier");
    qxRegisterCreator<QxVec2CubicBezier>(creators, "QxVec2CubicBezier");
    qxRegisterCreator<QxVec3CubicBezier>(creators, "QxVec3CubicBezier");
    qxRegisterCreator<QxVec4CubicBezier>(creators, "QxVec4CubicBezier");
    qxRegisterCreator<QxAnimationStack>(creators, "QxAnimationStack");
    qxRegisterCreator<QxStackedMatrix>(creators, "QxStackedMatrix");
    qxRegisterCreator<QxStackedQuaternion>(creators, "QxStackedQuaternion");
    qxRegisterCreator<QxStackedRotateAxis>(creators, "QxStackedRotateAxis");
}
