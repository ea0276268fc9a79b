#include "QxMapSource.h"

#include "framework/ZQRMapView.h"

#include <filesystem>

bool QxMapSource::settle(const std::string& bundle, std::string& error)
{
    const bool online = !mMapHash.empty() || !mServer.empty();
    if ((online && !bundle.empty()) || (online && (mMapHash.empty() || mServer.empty()))) {
        error = "give --bundle DIR, or --map-hash H with --server URL";
        return false;
    }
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
