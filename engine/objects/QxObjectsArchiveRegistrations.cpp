#include "archive/QxArchiveManager.h"
#include "archive/QxArchiveRegistrations.h"
#include "objects/QxGeometry.h"
#include "objects/QxVisual.h"

void qxRegisterObjectsArchiveClasses(QxArchiveManager& manager, int)
{
    QxObjectCreatorMap& creators = manager.getObjectCreators();
    qxRegisterCreator<QxVisual>(creators, "QxVisual");
    qxRegisterCreator<QxGeometry>(creators, "QxGeometry");
}
