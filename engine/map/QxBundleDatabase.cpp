/*
 * Finds the map database that the viewer's configuration names, reads its image into memory and
 * keeps the opened connection for others to borrow. open runs the whole chain: findDatabase
 * resolves the location, the size is checked, the image is loaded and opened, and the table
 * versions are read. Each step that fails reports why to the viewer and leaves no database,
 * because the members are set after the last of these checks. The versions then decide whether
 * getFloorDAO hands out its shared reader, and close returns everything to the state before open.
 */
#include "map/QxBundleDatabase.h"

#include "application/QxViewer.h"
#include "application/loading/QxConfig.h"
#include "application/loading/QxFileAccess.h"
#include "application/loading/QxResourceAccessRegistry.h"
#include "archivemanager/QxArchiveManager.h"
#include "buffers/QxDataBuffer.h"
#include "foundation/QxInputLimits.h"
#include "foundation/QxLogger.h"
#include "mapdata/QxFloorDAO.h"
#include "mapdata/QxSQLiteDatabase.h"
#include "mapdata/QxTableVersions.h"
#include "xml/QxXmlNode.h"

#include <filesystem>
#include <system_error>

const std::vector<std::string>& QxBundleDatabase::readTables()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid for the
    // rest of the program.
    static const std::vector<std::string> msTables = {"tableVersions",
                                                      "datasets",
                                                      "floors",
                                                      "pois",
                                                      "points",
                                                      "polygons",
                                                      "viewpoints",
                                                      "ranges",
                                                      "mapLabelBBs",
                                                      "mapImages",
                                                      "mapShapes",
                                                      "categories",
                                                      "routingNodes",
                                                      "routingNodeAttributes",
                                                      "routingEdges",
                                                      "routingEdgeAttributes",
                                                      "routingEdgeModalities",
                                                      "attributes",
                                                      "modalities",
                                                      "poiRoutingNodes"};
    return msTables;
}

// Has three outcomes: false when no database is named, true with a location when it resolves, and
// true with an empty location when it is named but refused. open stays silent on the first and
// reports the last.
bool QxBundleDatabase::findDatabase(const QxConfig& config, std::string& resource, std::string& location)
{
    const QxXmlNode* root = config.getRootNode();
    if (!root)
        return false;
    QxXmlNode element = root->select("./resources/databases/database");
    // The first matching element alone is looked at; if it has no "@resource", a later element is
    // not tried.
    if (!element.hasNext())
        return false;
    element.next();
    if (!element.exists("@resource"))
        return false;
    element.getString("@resource", resource, "");
    if (!config.resolveResource(0, resource, location))
        location.clear();
    return true;
}

std::string QxBundleDatabase::whyTooLarge(uint64_t bytes)
{
    const uint64_t largest = QxInputLimits::getCurrent().mDatabaseBytes;
    // The limit itself is still allowed: with a limit of 1000 bytes, 1000 gives "" and 1001 gives
    // a reason.
    if (bytes <= largest)
        return "";
    return "its " + std::to_string(bytes) + " bytes are more than the " + std::to_string(largest) +
           " bytes a map database may take";
}

bool QxBundleDatabase::measureLocalFile(const std::string& location, uint64_t& bytes)
{
    if (QxResourceAccessRegistry::getKindForPath(location, false) != QxResourceAccessRegistry::eLocalFile)
        return false;
    std::error_code unknown;
    // The overload with an error code does not throw for a missing or unreadable file; open then
    // goes on, and the load itself reports the failure.
    const std::uintmax_t size = std::filesystem::file_size(location, unknown);
    if (unknown)
        return false;
    bytes = size;
    return true;
}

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
    // Closing comes first, so that each early return below leaves no database instead of the
    // previous one.
    close();
    const QxConfig* config = viewer ? viewer->getConfig() : nullptr;
    std::string resource;
    std::string location;
    if (!config || !findDatabase(*config, resource, location))
        return;
    if (location.empty()) {
        viewer->reportLoadFailure("the map database is not read: its resource '" + resource +
                                  "' is not a path inside the bundle");
        return;
    }

    // The image is read whole into memory: a local file is measured first, anything else once read.
    const auto tooLarge = [&](uint64_t size) {
        // Reports and answers in one step, so both callers just return when it gives true.
        const std::string why = whyTooLarge(size);
        if (!why.empty())
            viewer->reportLoadFailure("the map database " + location + " is not read: " + why);
        return !why.empty();
    };
    // When the size cannot be measured, the && skips the check and the one after loading decides.
    // When it can, an oversized file is refused before memory is spent on it.
    if (uint64_t size = 0; measureLocalFile(location, size) && tooLarge(size))
        return;
    QxRefPtr<QxDataBuffer> image(new QxDataBuffer());
    QxResourceAccessHolder* access = viewer->getArchiveManager()->getResourceAccess();
    if (!QxEngine::loadResource(location, image.get(), access, false)) {
        viewer->reportLoadFailure("the map database does not load from " + location);
        return;
    }
    // Tested apart from opening, so that the failure names the empty file as the cause.
    if (image->getSize() == 0) {
        viewer->reportLoadFailure("the map database " + location + " does not open: it is empty");
        return;
    }
    // Covers sources that could not be measured beforehand, and a local file whose size changed
    // between measuring and loading.
    if (tooLarge(image->getSize()))
        return;
    // Held in a local until it has opened, so that getDatabase never hands out a connection that
    // failed to open.
    auto database = std::make_unique<QxSQLiteDatabase>();
    // The table names have to be set before openFromBuffer, since the checks on them are part of
    // opening.
    database->setPlainTables(readTables());
    if (!database->openFromBuffer(image.get(), QxSQLiteDatabase::eReadOnly)) {
        viewer->reportLoadFailure("the map database " + location +
                                  " does not open: " + database->getErrorMessage());
        return;
    }
    // The connection moves into its member before readTableVersions, which dereferences mDatabase.
    mDatabase = std::move(database);
    mLocation = location;
    readTableVersions();
    // Without floors nothing of the map can be placed: a database of another schema (or of none at all) is a
    // failure of the bundle, not an empty map.
    if (const int32_t version = getTableVersion("floors"); version != 1)
        viewer->reportLoadFailure(
            "the map database " + location + " has no floors table of version 1 (" +
            (version == 0 ? std::string("no version") : "version " + std::to_string(version)) + ")");
}

void QxBundleDatabase::readTableVersions()
{
    if (mVersionsRead)
        return;
    // Set before reading, so a database without versions is not asked again until close clears the
    // flag.
    mVersionsRead = true;
    mTableVersions = qxReadTableVersions(*mDatabase);
}

int32_t QxBundleDatabase::getTableVersion(const std::string& tableName) const
{
    // A missing row and a row with version 0 look the same to the caller.
    auto found = mTableVersions.find(tableName);
    return found == mTableVersions.end() ? 0 : found->second;
}

QxFloorDAO* QxBundleDatabase::getFloorDAO()
{
    // A reader that could not be made is tried again on the next call, while mNoFloorsLogged
    // limits the message to one per open.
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
    // Clearing both flags lets the next open read its own versions and log its own missing floors
    // table.
    mVersionsRead = false;
    mNoFloorsLogged = false;
    mTableVersions.clear();
    // The reader's statement goes before its connection.
    mFloorDAO.reset();
    mDatabase.reset();
    mLocation.clear();
}
