/*
 * Makes the scene classes readable from an archive: their property layouts go into the manager's
 * class registry and their creators, keyed by class name, into its creator map. The level decides
 * which layouts are registered, while the creators are the same for every level.
 */
#include "archive/QxArchiveManager.h"
#include "archive/QxArchiveRegistrations.h"
#include "scene/QxBoundingBox.h"
#include "scene/QxBoundingSphere.h"
#include "scene/QxNode.h"
#include "scene/QxSceneSerializers.h"
#include "scene/QxSpatial.h"
#include "scene/QxStackedScale.h"
#include "scene/QxStackedTranslate.h"
#include "scene/QxTransform.h"

// The stacked translate and scale elements belong to the animation serializers (level 1 and above); their
// "super" part is the animation area's QxStackedElement serializer.
void qxRegisterSceneArchiveClasses(QxArchiveManager& manager, int level)
{
    using namespace QxSceneSerializers;
    QxClassRegistry& registry = manager.getClassRegistry();
    for (const QxPropertySerializer::Layout* layout :
         {&mscBoundingSphere, &mscBoundingBox, &mscTransformV1, &mscSpatialV1, &mscNodeV1})
        QxPropertySerializer::registerLayout(registry, *layout);
    // Level 0 registers the five layouts above; level 1 or higher registers these five as well, so
    // the version 2 layouts come in addition to version 1.
    if (level >= 1) {
        for (const QxPropertySerializer::Layout* layout :
             {&mscTransformV2, &mscSpatialV2, &mscNodeV2, &mscStackedTranslate, &mscStackedScale})
            QxPropertySerializer::registerLayout(registry, *layout);
    }

    // Not tied to the level: at level 0 the stacked classes get a creator here but no layout.
    QxObjectCreatorMap& creators = manager.getObjectCreators();
    qxRegisterCreator<QxBoundingSphere>(creators, "QxBoundingSphere");
    qxRegisterCreator<QxBoundingBox>(creators, "QxBoundingBox");
    qxRegisterCreator<QxTransform>(creators, "QxTransform");
    qxRegisterCreator<QxSpatial>(creators, "QxSpatial");
    qxRegisterCreator<QxNode>(creators, "QxNode");
    qxRegisterCreator<QxStackedTranslate>(creators, "QxStackedTranslate");
    qxRegisterCreator<QxStackedScale>(creators, "QxStackedScale");
}
