/*
 * Flattens what is known about a bundle into a ZQRBundleReport of plain values. One entry point
 * reads the signal inside a notification and picks the fields by the signal's dynamic type; the
 * other reads the cached copy of a map from disk through a temporary ZQRCacheBundle. Both fill the
 * descriptor fields through the same helper, and both give nullopt when there is nothing to
 * report.
 */
#include "framework/ZQRBundleReport.h"

#include "framework/ZQRMapDescriptor.h"
#include "platform/runtime/NotificationCenter.h"
#include "sdk/bundles/ZQRBundleManifest.h"
#include "sdk/bundles/ZQRBundleReadySignal.h"
#include "sdk/bundles/ZQRCacheBundle.h"
#include "sdk/bundles/ZQRLoadCustomDataSignal.h"
#include "sdk/framework/ZQRErrorSignal.h"

#include <nlohmann/json.hpp>

namespace {

// A null descriptor leaves the report's descriptor text and timestamp as they were.
void describe(const std::shared_ptr<ZQRMapDescriptor>& descriptor, ZQRBundleReport& report)
{
    if (!descriptor)
        return;
    // ordered_json keeps the insertion order, so the text starts with "name" and ends with
    // "customData_hash"; plain json would sort the keys.
    nlohmann::ordered_json fields;
    fields["name"] = descriptor->getName();
    fields["timestamp"] = descriptor->getTimestamp();
    fields["sdk_type"] = descriptor->getSDKType();
    fields["sdk_version"] = descriptor->getSDKVersion();
    fields["sdk_min_version"] = descriptor->getSDKMinVersion();
    fields["zip_file"] = descriptor->getZipFile();
    fields["customData_hash"] = descriptor->getCustomDataHash();
    report.mDescriptor = fields.dump();
    report.mTimestamp = descriptor->getTimestamp();
}

void locate(const std::shared_ptr<ZQRBundleManifest>& manifest, ZQRBundleReport& report)
{
    // The path is tested before it is dereferenced, since a manifest may have none; the report's
    // path then stays untouched.
    if (manifest && manifest->getMBundlePath())
        report.mBundlePath = *manifest->getMBundlePath();
}

} // namespace

std::optional<ZQRBundleReport> ZQRBundleReport::fromNotification(const platform::Notification& notification)
{
    const std::shared_ptr<const ZQRSignal> signal = ZQRSignal::getSignal(notification.mUserInfo);
    ZQRBundleReport report;
    report.mEvent = notification.mName;
    // The casts give null for a null signal too, so a notification without a signal falls through
    // to nullopt like one with an unrelated signal.
    if (const auto ready = std::dynamic_pointer_cast<const ZQRBundleReadySignal>(signal)) {
        report.mBundleID = ready->getMBundleID();
        locate(ready->getMBundleManifest(), report);
        describe(ready->getMMapDescriptor(), report);
    } else if (const auto custom = std::dynamic_pointer_cast<const ZQRLoadCustomDataSignal>(signal)) {
        report.mBundleID = custom->getMBundleID();
        locate(custom->getMBundleManifest(), report);
        describe(custom->getMMapDescriptor(), report);
    } else if (const auto error = std::dynamic_pointer_cast<const ZQRErrorSignal>(signal)) {
        report.mErrorText = error->getMessage();
    } else {
        return std::nullopt;
    }
    return report;
}

std::optional<ZQRBundleReport> ZQRBundleReport::cachedCopy(const std::string& mapHash)
{
    if (mapHash.empty())
        return std::nullopt;
    // The code 0 does not matter here: only the descriptor and the path are read, and no manifest
    // is made.
    ZQRCacheBundle bundle(mapHash, 0);
    // A new bundle is still pending, so this call reads the descriptor from disk itself, without a
    // receiver or a preparation.
    const std::shared_ptr<ZQRMapDescriptor> descriptor = bundle.getMapDescriptor();
    if (!descriptor)
        return std::nullopt;
    ZQRBundleReport report;
    report.mBundleID = mapHash;
    report.mBundlePath = bundle.getCachePath();
    describe(descriptor, report);
    return report;
}
