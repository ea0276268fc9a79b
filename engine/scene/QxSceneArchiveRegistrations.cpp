#include "archive/QxArchiveManager.h"
#include "archive/QxArchiveRegistrations.h"
#include "scene/QxBoundingBox.h"
#include "scene/QxBoundingSphere.h"
#include "scene/QxDataLayout.h"
#include "scene/QxDataLayoutSerializer.h"
#include "scene/QxLOD.h"
#include "scene/QxLODSerializer.h"
#include "scene/QxLibraryLayout.h"
#include "scene/QxLibraryLayoutSerializer.h"
#include "scene/QxNode.h"
#include "scene/QxQuadtreeLayout.h"
#include "scene/QxQuadtreeLayoutSerializer.h"
#include "scene/QxRange.h"
#include "scene/QxRangeSerializer.h"
#include "scene/QxSpatial.h"
#include "scene/QxSpatialLayoutSerializer.h"
#include "scene/QxStackedScale.h"
#include "scene/QxStackedTranslate.h"
#include "scene/QxSwitch.h"
#include "scene/QxSwitchSerializer.h"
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

    // Layouts: one version each. QxSpatialLayout is abstract and only serves its subclasses.
    QxClassRegistry& classes = manager.getClassRegistry();
    classes.registerCreator("QxDataLayout", 1, &QxDataLayoutSerializer::create);
    classes.registerCreator("QxSpatialLayout", 1, &QxSpatialLayoutSerializer::create);
    classes.registerCreator("QxQuadtreeLayout", 1, &QxQuadtreeLayoutSerializer::create);
    classes.registerCreator("QxLibraryLayout", 1, &QxLibraryLayoutSerializer::create);
    qxRegisterCreator<QxDataLayout>(creators, "QxDataLayout");
    qxRegisterCreator<QxQuadtreeLayout>(creators, "QxQuadtreeLayout");
    qxRegisterCreator<QxLibraryLayout>(creators, "QxLibraryLayout");

    // Switches and levels of detail (terrain parts are switches); their node properties go through the
    // "QxSpatial" serializer.
    classes.registerCreator("QxSwitch", 1, &QxSwitchSerializer::create);
    classes.registerCreator("QxLOD", 2, &QxLODSerializer::create);
    classes.registerCreator("QxRange", 1, &QxRangeSerializer::create);
    qxRegisterCreator<QxSwitch>(creators, "QxSwitch");
    qxRegisterCreator<QxLOD>(creators, "QxLOD");
    qxRegisterCreator<QxRange>(creators, "QxRange");
}
