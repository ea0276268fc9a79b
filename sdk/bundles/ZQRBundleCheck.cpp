#include "sdk/bundles/ZQRBundleCheck.h"

#include "application/loading/QxConfig.h"
#include "application/loading/QxFileAccess.h"
#include "application/loading/QxResourceAccessHolder.h"
#include "application/loading/QxResourceAccessRegistry.h"
#include "foundation/QxDataBuffer.h"
#include "foundation/QxXmlNode.h"
#include "map/QxSQLiteDatabase.h"
#include "platform/FileManager.h"
#include "sdk/bundles/ZQRMapDescriptorList.h"
#include "sdk/utilities/ZQRFiles.h"

#include <optional>

namespace {

bool fail(std::string& reason, std::string why)
{
    reason = std::move(why);
    return false;
}

// The database the engine would open (QxBundleDatabase): the configuration's first database element,
// resolved inside the bundle. A plain file is opened read-only, which runs the database's integrity check;
// an enciphered one (".qxe") must decipher, as it is opened from memory only by a started engine.
bool databaseOpens(const QxConfig& config, QxResourceAccessHolder& access, std::string& reason)
{
    const QxXmlNode* root = config.getRootNode();
    QxXmlNode element = root->select("./resources/databases/database");
    if (!element.hasNext())
        return true;
    element.next();
    if (!element.exists("@resource"))
        return true;
    std::string resource;
    element.getString("@resource", resource, "");
    std::string location;
    if (!config.resolveResource(0, resource, location))
        return fail(reason, "its map database \"" + resource + "\" is not a path inside the bundle");
    const std::string::size_type dot = location.rfind('.');
    if (dot != std::string::npos && location.compare(dot, std::string::npos, ".qxe") == 0) {
        QxRefPtr<QxDataBuffer> image(new QxDataBuffer());
        if (!QxEngine::loadResource(location, image.get(), &access, false) || image->getSize() == 0)
            return fail(reason, "its map database \"" + resource + "\" is missing or does not decipher");
        return true;
    }
    QxSQLiteDatabase database;
    if (!database.open(location, QxSQLiteDatabase::eReadOnly))
        return fail(reason, "its map database \"" + resource + "\" does not open: " + database.getErrorMessage());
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
    platform::Bytes bytes;
    if (!platform::readFile(*configFile, bytes) || bytes.empty())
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
