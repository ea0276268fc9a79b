/*
 * Makes QxFormatedArray known to the manager under one name, with a version 1 node creator and an
 * object creator, whatever level is passed.
 */
#include "archive/QxArchiveManager.h"
#include "archive/QxArchiveRegistrations.h"
#include "archive/QxFormatedArray.h"
#include "archive/QxFormatedArraySerializer.h"

void qxRegisterArchiveClasses(QxArchiveManager& manager, int)
{
    manager.getClassRegistry().registerCreator("QxFormatedArray", 1, &QxFormatedArraySerializer::create);
    qxRegisterCreator<QxFormatedArray>(manager.getObjectCreators(), "QxFormatedArray");
}
