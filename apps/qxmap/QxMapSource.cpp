/*
 * Checks where a map comes from, hands that source to a map view and waits for the view's load to
 * settle. settle must run first, because applyTo picks the source by whether mMapHash is empty and
 * relies on hash and server being set together. loadInto calls applyTo itself before it starts the
 * load.
 */
#include "QxMapSource.h"

#include "framework/ZQRLoadReport.h"
#include "framework/ZQRMapView.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"

#include <filesystem>
#include <optional>

bool QxMapSource::settle(const std::string& bundle, std::string& error)
{
    const bool online = !mMapHash.empty() || !mServer.empty();
    if ((online && !bundle.empty()) || (online && (mMapHash.empty() || mServer.empty()))) {
        error = "give --bundle DIR, or --map-hash H with --server URL";
        return false;
    }
    // A hash given on the command line replaces a bundle set beforehand, so only one source is
    // left.
    if (online)
        mBundle.clear();
    else if (!bundle.empty())
        mBundle = bundle;
    return true;
}

void QxMapSource::applyTo(ZQRMapView& view) const
{
    if (mMapHash.empty()) {
        std::error_code failed;
        const std::filesystem::path absolute = std::filesystem::absolute(mBundle, failed);
        view.setMapPath(failed ? mBundle : absolute.lexically_normal().string());
        return;
    }
    view.setMapHash(mMapHash);
    view.setMapServerURL(mServer);
    view.setPromptUserToDownloadMap(false);
}

std::optional<int64_t> QxMapSource::loadInto(ZQRMapView& view, std::chrono::seconds timeout,
                                             std::string& lastError) const
{
    std::optional<int64_t> settled;
    for (const char* name : {"State", "Error"})
        platform::NotificationCenter::defaultCenter().addObserver(
            &settled, name, static_cast<const void*>(&view), [&](const platform::Notification& notification) {
                const std::optional<ZQRLoadReport> report = ZQRLoadReport::fromNotification(notification);
                // Only the first final state counts; reports that arrive after it are ignored. An
                // Error report just updates lastError, and the wait goes on until a state report
                // ends it.
                if (!report || settled)
                    return;
                if (report->mEvent == "Error")
                    lastError = report->mErrorText;
                else if (report->mNewState == ZQRLoadReport::mscMapState ||
                         report->mNewState == ZQRLoadReport::mscErrorState)
                    settled = report->mNewState;
            });
    applyTo(view);
    view.loadMap();
    platform::RunLoop::main().runUntil([&] { return settled.has_value(); }, timeout);
    // The observer captures locals by reference, so it must be gone before this returns.
    platform::NotificationCenter::defaultCenter().removeObserver(&settled);
    return settled;
}
