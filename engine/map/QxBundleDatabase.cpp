#include "map/QxBundleDatabase.h"

#include "application/QxViewer.h"
#include "application/loading/QxConfig.h"
#include "application/loading/QxFileAccess.h"
#include "archive/QxArchiveManager.h"
#include "foundation/QxDataBuffer.h"
#include "foundation/QxLogger.h"
#include "foundation/QxXmlNode.h"
#include "map/QxFloorDAO.h"
#include "map/QxSQLiteDatabase.h"
#include "map/QxTableVersions.h"

QxBundleDatabase::QxBundleDatabase(QxEngine::QxViewer* viewer)
{
    open(viewer);
}

QxBundleDatabase::~QxBundleDatabase()
{
    close();
}

void QxBundleDatabase::open(QxEngine::QxViewer* viewer)
{
    close();
    const QxConfig* config = viewer ? viewer->getConfig() : nullptr;
    const QxXmlNode* root = config ? config->getRootNode() : nullptr;
    if (!root)
        return;
    QxXmlNode element = root->select("./resources/databases/database");
    if (!element.hasNext())
        return;
    element.next();
    if (!element.exists("@resource"))
        return;
    std::string resource;
    element.getString("@resource", resource, "");
    std::string location;
    if (!config->resolveResource(0, resource, location)) {
        viewer->reportLoadFailure("the map database is not read: its resource '" + resource +
                                  "' is not a path inside the bundle");
        return;
    }

    QxRefPtr<QxDataBuffer> image(new QxDataBuffer());
    QxResourceAccessHolder* access = viewer->getArchiveManager()->getResourceAccess();
    if (!QxEngine::loadResource(location, image.get(), access, false) || image->getSize() == 0) {
        viewer->reportLoadFailure("the map database does not load from " + location);
        return;
    }
    auto database = std::make_unique<QxSQLiteDatabase>();
    if (!database->openFromBuffer(image.get(), QxSQLiteDatabase::eReadOnly)) {
        viewer->reportLoadFailure("the map database " + location +
                                  " does not open: " + database->getErrorMessage());
        return;
    }
    mDatabase = std::move(database);
    readTableVersions();
}

void QxBundleDatabase::readTableVersions()
{
    if (mVersionsRead)
        return;
    mVersionsRead = true;
    mTableVersions = qxReadTableVersions(*mDatabase);
}

int32_t QxBundleDatabase::getTableVersion(const std::string& tableName) const
{
    auto found = mTableVersions.find(tableName);
    return found == mTableVersions.end() ? 0 : found->second;
}

QxFloorDAO* QxBundleDatabase::getFloorDAO()
{
    if (mDatabase && !mFloorDAO && getTableVersion("floors") == 1)
        mFloorDAO = std::make_unique<QxFloorDAO>(mDatabase.get());
    if (!mFloorDAO && mDatabase && !mNoFloorsLogged) {
        mNoFloorsLogged = true;
        QxLogger logger(2);
        QxLogStream message = logger.log(2);
        message << "The map database has no floors table of version 1 (version " << getTableVersion("floors")
                << "): no floors reader";
        message.flush();
    }
    return mFloorDAO.get();
}

void QxBundleDatabase::close()
{
    mVersionsRead = false;
    mNoFloorsLogged = false;
    mTableVersions.clear();
    // The reader's statement goes before its connection.
    mFloorDAO.reset();
    mDatabase.reset();
}
