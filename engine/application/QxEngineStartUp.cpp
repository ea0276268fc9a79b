#include "application/QxEngineStartUp.h"

#include "application/QxGlobalSettings.h"
#include "application/loading/QxHttpAccessor.h"
#include "clock/QxTimeHelpers.h"
#include "foundation/QxApplicationPaths.h"
#include "mapdata/QxMemoryVfs.h"
#include "threads/QxMutex.h"
#include "threads/QxThread.h"
#include "xml/QxXmlDocument.h"

void qxEngineStartUp()
{
    if (!QxMutex::getGlobal())
        QxMutex::createGlobal();
    qxGetTimeOfDay();
    QxGlobalSettings* settings = QxGlobalSettings::create();
    settings->setEnabled(QxGlobalSettings::eDrawDebugVisuals, false);
    settings->setEnabled(QxGlobalSettings::eDrawDebugUpdateVisuals, true);
    settings->setEnabled(QxGlobalSettings::eDrawDebugWorldBoundVisuals, false);
    QxXmlDocument::initParser();
    qxGetDevKitPlatformPath();
    QxThread::initThreadKey();
    QxHttpAccessor::globalInit();
    spmemvfs_env_init();
}

void qxEngineShutDown()
{
    spmemvfs_env_fini();
    QxHttpAccessor::globalCleanup();
    QxThread::deleteThreadKey();
    // libxml2's global state is left in place: once cleaned up it may not be initialised again, and an
    // engine may start again in the same process.
    QxGlobalSettings::destroy();
    qxReleaseDevKitPlatformPath();
    QxMutex::destroyGlobal();
}
