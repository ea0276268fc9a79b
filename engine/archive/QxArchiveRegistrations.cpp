/*
 * Runs the registration functions of four areas in turn, handing each the same registry, creators
 * and level.
 */
#include "archive/QxArchiveRegistrations.h"

void qxRegisterEngineArchiveClasses(QxClassRegistry& registry, QxObjectCreatorMap& creators, int level)
{
    qxRegisterSceneArchiveClasses(registry, creators, level);
    qxRegisterObjectArchiveClasses(registry, creators, level);
    qxRegisterRendererArchiveClasses(registry, creators, level);
    qxRegisterAnimationArchiveClasses(registry, creators, level);
}
