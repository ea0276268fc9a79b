#include "framework/ZQRMapView.h"

#include "application/QxDataVersion.h"
#include "framework/ZQRVersionUtils.h"
#include "platform/FileManager.h"
#include "platform/Localization.h"
#include "platform/StringsTable.h"

#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

const std::string& resourceFolder()
{
    static const std::string folder = [] {
        const char* configured = std::getenv("QX_SDK_RESOURCE_DIR");
        if (configured && *configured)
            return std::string(configured);
        return std::string(QX_SDK_RESOURCE_DIR_DEFAULT);
    }();
    return folder;
}

std::string existingFolder(const std::string& path)
{
    platform::FileAttributes attributes;
    return platform::getAttributes(path, attributes) && attributes.mIsDirectory ? path : std::string();
}

} // namespace

const std::string& ZQRMapView::getBundle()
{
    static const std::string bundle = existingFolder(resourceFolder() + "/Quistrel.bundle");
    return bundle;
}

const std::string& ZQRMapView::bundleForStrings()
{
    static const std::string bundle = [] {
        std::string strings = existingFolder(resourceFolder() + "/QuistrelStrings.bundle");
        return strings.empty() ? resourceFolder() : strings;
    }();
    return bundle;
}

std::string ZQRMapView::localizedString(const std::string& key, const std::string& defaultValue)
{
    // The table is read again only when the preferred languages change.
    static std::mutex mutex;
    static std::vector<std::string> languages;
    static platform::StringsTable table;
    static bool loaded = false;
    std::vector<std::string> preferred = platform::preferredLanguages();
    std::lock_guard<std::mutex> lock(mutex);
    if (!loaded || preferred != languages) {
        table = platform::StringsTable::load(bundleForStrings(), "Quistrel", preferred);
        languages = std::move(preferred);
        loaded = true;
    }
    return table.localizedString(key, defaultValue);
}

std::string ZQRMapView::getVersion()
{
    return "1.27.3";
}

std::string ZQRMapView::minDataSDKVersionFor(const std::string& engineMinimum)
{
    static const std::string floor = "2.1.3";
    return ZQRVersionUtils::compareVersions(engineMinimum, floor) == 1 ? engineMinimum : floor;
}

std::string ZQRMapView::getMinDataSDKVersion()
{
    return minDataSDKVersionFor(QxEngine::getMinDataVersion());
}

std::string ZQRMapView::getDataSDKVersion()
{
    return QxEngine::getDataVersion();
}
