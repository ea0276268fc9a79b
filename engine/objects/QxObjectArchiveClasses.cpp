/*
 * Registers the archive layouts and creators of visuals and geometries; the visual's second layout
 * joins from level 1 on, so level 0 gives two layouts and level 1 three.
 */
#include "archive/QxArchiveRegistrations.h"
#include "archive/QxObjectCreatorMap.h"
#include "objects/QxGeometry.h"
#include "objects/QxObjectSerializers.h"
#include "objects/QxVisual.h"

void qxRegisterObjectArchiveClasses(QxClassRegistry& registry, QxObjectCreatorMap& creators, int level)
{
    using namespace QxObjectSerializers;
    QxPropertySerializer::registerLayout(registry, mscVisualV1);
    QxPropertySerializer::registerLayout(registry, mscGeometry);
    if (level >= 1)
        QxPropertySerializer::registerLayout(registry, mscVisualV2);

    qxRegisterCreator<QxVisual>(creators, "QxVisual");
    qxRegisterCreator<QxGeometry>(creators, "QxGeometry");
}
