/*
 * Fills an archive manager's tables for scene classes, and creates and destroys the layer registry
 * with its loaders. Reading a class takes two entries under the same class name: a serializer in
 * the class registry, chosen by name and version, and a creator for the object itself. The level
 * decides which property layouts are registered; the other entries don't depend on it. The
 * registry functions are a pair: what qxCreateLayerRegistry returns is given up through
 * qxDestroyLayerRegistry, which cuts the layers' links to the manager before deleting.
 */
#include "animation/QxStackedScale.h"
#include "animation/QxStackedTranslate.h"
#include "archivemanager/QxArchiveManager.h"
#include "archivemanager/QxArchiveRegistrations.h"
#include "bounds/QxBoundingBox.h"
#include "bounds/QxBoundingSphere.h"
#include "layerdata/QxDataLayout.h"
#include "layerdata/QxDataLayoutSerializer.h"
#include "layerdata/QxLibraryLayout.h"
#include "layerdata/QxLibraryLayoutSerializer.h"
#include "layerdata/QxSpatialLayoutSerializer.h"
#include "layers/QxGradientLayer.h"
#include "layers/QxLayerRegistry.h"
#include "layers/QxSimpleLayer.h"
#include "layers/QxTerrainLayer.h"
#include "lod/QxLOD.h"
#include "lod/QxLODSerializer.h"
#include "lod/QxRange.h"
#include "lod/QxRangeSerializer.h"
#include "lod/QxSwitch.h"
#include "lod/QxSwitchSerializer.h"
#include "scene/QxNode.h"
#include "scene/QxSceneSerializers.h"
#include "scene/QxSpatial.h"
#include "tiles/QxQuadtreeLayout.h"
#include "tiles/QxQuadtreeLayoutSerializer.h"
#include "transforms/QxTransform.h"

// The stacked translate and scale elements belong to the animation serializers (level 1 and above); their
// "super" part is the animation area's QxStackedElement serializer.
void qxRegisterSceneArchiveClasses(QxArchiveManager& manager, int level)
{
    using namespace QxSceneSerializers;
    QxClassRegistry& registry = manager.getClassRegistry();
    // These layouts are registered at every level; level 1 adds to them and takes none away.
    for (const QxPropertySerializer::Layout* layout :
         {&mscBoundingSphere, &mscBoundingBox, &mscTransformV1, &mscSpatialV1, &mscNodeV1})
        QxPropertySerializer::registerLayout(registry, *layout);
    if (level >= 1) {
        for (const QxPropertySerializer::Layout* layout :
             {&mscTransformV2, &mscSpatialV2, &mscNodeV2, &mscStackedTranslate, &mscStackedScale})
            QxPropertySerializer::registerLayout(registry, *layout);
    }

    // The creators are independent of the level, so at level 0 the stacked elements have a creator
    // but no layout from this function.
    QxObjectCreatorMap& creators = manager.getObjectCreators();
    qxRegisterCreator<QxBoundingSphere>(creators, "QxBoundingSphere");
    qxRegisterCreator<QxBoundingBox>(creators, "QxBoundingBox");
    qxRegisterCreator<QxTransform>(creators, "QxTransform");
    qxRegisterCreator<QxSpatial>(creators, "QxSpatial");
    qxRegisterCreator<QxNode>(creators, "QxNode");
    qxRegisterCreator<QxStackedTranslate>(creators, "QxStackedTranslate");
    qxRegisterCreator<QxStackedScale>(creators, "QxStackedScale");

    // Layouts: one version each. QxSpatialLayout is abstract and only serves its subclasses.
    registry.registerCreator("QxDataLayout", 1, &QxDataLayoutSerializer::create);
    registry.registerCreator("QxSpatialLayout", 1, &QxSpatialLayoutSerializer::create);
    registry.registerCreator("QxQuadtreeLayout", 1, &QxQuadtreeLayoutSerializer::create);
    registry.registerCreator("QxLibraryLayout", 1, &QxLibraryLayoutSerializer::create);
    qxRegisterCreator<QxDataLayout>(creators, "QxDataLayout");
    qxRegisterCreator<QxQuadtreeLayout>(creators, "QxQuadtreeLayout");
    qxRegisterCreator<QxLibraryLayout>(creators, "QxLibraryLayout");

    // Switches and levels of detail (terrain parts are switches); their node properties go through the
    // "QxSpatial" serializer.
    registry.registerCreator("QxSwitch", 1, &QxSwitchSerializer::create);
    // Both versions are registered at every level and share one object creator below, since the
    // version selects the serializer and not the class.
    registry.registerCreator("QxLOD", 1, &QxLODSerializer::createV1);
    registry.registerCreator("QxLOD", 2, &QxLODSerializer::createV2);
    registry.registerCreator("QxRange", 1, &QxRangeSerializer::create);
    qxRegisterCreator<QxSwitch>(creators, "QxSwitch");
    qxRegisterCreator<QxLOD>(creators, "QxLOD");
    qxRegisterCreator<QxRange>(creators, "QxRange");
}

// The caller owns the result, and the registry owns the loaders passed to it. The names are the
// keys that createLayer looks up with the description's type, so they must match it exactly, or it
// fails with "no loader of that type".
QxLayerRegistry* qxCreateLayerRegistry()
{
    auto* registry = new QxLayerRegistry();
    registry->registerLoader("QxSimpleLayer", new QxSimpleLayerLoader());
    registry->registerLoader("QxGradientLayer", new QxGradientLayerLoader());
    registry->registerLoader("QxTerrainLayer", new QxTerrainLayerLoader());
    return registry;
}

// Takes the caller's pointer by reference and nulls it, so a second call with the same variable
// does nothing.
void qxDestroyLayerRegistry(QxLayerRegistry*& registry)
{
    if (!registry)
        return;
    // Layers are reference counted and can outlive the registry, so they must drop the manager
    // while the registry still lists them; clear() in the destructor empties that list.
    registry->detachArchiveManager();
    // The caller's variable is nulled before the delete because the destructor releases tiles,
    // which asks for the registry's layers again. Code that goes through this variable then finds
    // null, not an object being destroyed.
    QxLayerRegistry* taken = registry;
    registry = nullptr;
    delete taken;
}
