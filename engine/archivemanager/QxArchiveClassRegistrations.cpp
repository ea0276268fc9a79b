/*
 * Makes formatted arrays known to archives: the serializer under name and version, the object
 * creator under name, whatever the level.
 */
#include "archivemanager/QxArchiveManager.h"
#include "archivemanager/QxArchiveRegistrations.h"
#include "bytearrays/QxFormatedArray.h"
#include "bytearrays/QxFormatedArraySerializer.h"

void qxRegisterArchiveClasses(QxArchiveManager& manager, int)
{
    manager.getClassRegistry().registerCreator("QxFormatedArray", 1, &QxFormatedArraySerializer::create);
    qxRegisterCreator<QxFormatedArray>(manager.getObjectCreators(), "QxFormatedArray");
}
