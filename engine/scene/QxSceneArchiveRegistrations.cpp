#include "archive/QxArchiveManager.h"
#include "archive/QxArchiveRegistrations.h"
#include "scene/QxBoundingBox.h"
#include "scene/QxBoundingSphere.h"
#include "scene/QxNode.h"
#include "scene/QxSpatial.h"
#include "scene/QxStackedScale.h"
#include "scene/QxStackedTranslate.h"
#include "scene/QxTransform.h"

void qxRegisterSceneArchiveClasses(QxArchiveManager& manager, int)
{
    QxObjectCreatorMap& creators = manager.getObjectCreators();
    qxRegisterCreator<QxBoundingSphere>(creators, "QxBoundingSphere");
    qxRegisterCreator<QxBoundingBox>(creators, "QxBoundingBox");
    qxRegisterCreator<QxTransform>(creators, "QxTransform");
    qxRegisterCreator<QxSpatial>(creators, "QxSpatial");
    qxRegisterCreator<QxNode>(creators, "QxNode");
    qxRegisterCreator<QxStackedTranslate>(creators, "QxStackedTranslate");
    qxRegisterCreator<QxStackedScale>(creators, "QxStackedScale");
}
