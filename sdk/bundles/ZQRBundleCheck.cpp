#include "sdk/bundles/ZQRBundleCheck.h"

#include "application/loading/QxConfig.h"
#include "application/loading/QxFileAccess.h"
#include "application/loading/QxResourceAccessHolder.h"
#include "application/loading/QxResourceAccessRegistry.h"
#include "buffers/QxDataBuffer.h"
#include "map/QxBundleDatabase.h"
#include "mapdata/QxSQLiteDatabase.h"
#include "mapdata/QxTableVersions.h"
#include "platform/storage/FileManager.h"
#include "sdk/bundles/ZQRMapDescriptorList.h"
#include "sdk/utilities/ZQRFiles.h"

#include <map>
#include <optional>

namespace {

bool fail(std::string& reason, std::string why)
{
    reason = std::move(why);
    return false;
}

// The database the engine would open (QxBundleDatabase), held to what the engine holds it to: found inside
// the bundle, within the size limit, opened read-only (which runs the integrity check) with the readers'
// tables checked, and a floors table of version 1. An enciphered one (".qxe") must decipher, as it is opened
// from memory only by a started engine.
bool databaseOpens(const QxConfig& config, QxResourceAccessHolder& access, std::string& reason)
{
    std::string resource;
    std::string location;
    if (!QxBundleDatabase::findDatabase(config, resource, location))
        return true;
    const std::string named = "its map database \"" + resource + "\"";
    if (location.empty())
        return fail(reason, named + " is not a path inside the bundle");
    if (uint64_t size = 0; QxBundleDatabase::measureLocalFile(location, size)) {
        if (const std::string why = QxBundleDatabase::whyTooLarge(size); !why.empty())
            return fail(reason, named + " is not read: " + why);
    }
    const std::string::size_type dot = location.rfind('.');
    if (dot != std::string::npos && location.compare(dot, std::string::npos, ".qxe") == 0) {
        QxRefPtr<QxDataBuffer> image(new QxDataBuffer());
        if (!QxEngine::loadResource(location, image.get(), &access, false) || image->getSize() == 0)
            return fail(reason, named + " is missing or does not decipher");
        return true;
    }
    QxSQLiteDatabase database;
    database.setPlainTables(QxBundleDatabase::readTables());
    if (!database.open(location, QxSQLiteDatabase::eReadOnly))
        return fail(reason, named + " does not open: " + database.getErrorMessage());
    const std::map<std::string, uint32_t> versions = qxReadTableVersions(database);
    const auto floors = versions.find("floors");
    if (floors == versions.end() || floors->second != 1)
        return fail(reason, named + " has no floors table of version 1");
    return true;
}

} // namespace

bool ZQRBundleCheck::check(const std::string& folder, std::string& reason)
{
    const std::optional<std::string> descriptorFile = ZQRFiles::pathForResource("descriptor.json", folder);
    if (!descriptorFile)
        return fail(reason, "it has no descriptor.json");
    std::string why;
    if (!ZQRMapDescriptorList::initWithPath(*descriptorFile).getFirstValidDescriptor(&why))
        return fail(reason, "its descriptor.json is not usable: " + why);

    const std::optional<std::string> configFile = ZQRFiles::pathForResource("qx_config.xml", folder);
    if (!configFile)
        return fail(reason, "it has no qx_config.xml");
    // The configuration's own search would go on to other folders when the bundle's file is empty.
    platform::FileAttributes attributes;
    if (!platform::getAttributes(*configFile, attributes) || attributes.mIsDirectory || attributes.mSize == 0)
        return fail(reason, "its qx_config.xml is empty or unreadable");
    QxResourceAccessRegistry registry;
    QxResourceAccessHolder access;
    access.setRegistry(&registry);
    QxConfig config;
    const int loaded = config.load(*configFile, &access);
    if (loaded != QxConfig::eNoError || !config.getRootNode())
        return fail(reason, "its qx_config.xml does not load: " + qxErrorCodeToString(loaded));
    return databaseOpens(config, access, reason);
}
