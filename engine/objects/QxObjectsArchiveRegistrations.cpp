/*
 * Registers the layouts and creators of visuals, geometries and CTM buffers in the registries of
 * the given archive manager.
 */
#include "archivemanager/QxArchiveManager.h"
#include "archivemanager/QxArchiveRegistrations.h"
#include "objects/QxObjectSerializers.h"
#include "objects/QxVisual.h"
#include "renderer/QxCTMBuffer.h"
#include "renderer/QxGeometry.h"

void qxRegisterObjectsArchiveClasses(QxArchiveManager& manager, int level)
{
    using namespace QxObjectSerializers;
    QxClassRegistry& registry = manager.getClassRegistry();
    QxPropertySerializer::registerLayout(registry, mscVisualV1);
    QxPropertySerializer::registerLayout(registry, mscGeometry);
    QxPropertySerializer::registerLayout(registry, mscCTMBuffer);
    // Only the visual's second layout depends on the level: level 0 registers three layouts, level
    // 1 or higher four, while the creators are the same for both.
    if (level >= 1)
        QxPropertySerializer::registerLayout(registry, mscVisualV2);

    QxObjectCreatorMap& creators = manager.getObjectCreators();
    qxRegisterCreator<QxVisual>(creators, "QxVisual");
    qxRegisterCreator<QxGeometry>(creators, "QxGeometry");
    qxRegisterCreator<QxCTMBuffer>(creators, "QxCTMBuffer");
}
