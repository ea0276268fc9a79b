/*
 * Checks the command's arguments, then drives a map view through one bundle selection and reports
 * how it ended. run() installs an alert presenter and notification observers before it starts the
 * load, turns the main loop until the first report arrives or the time is up, and removes both
 * before it prints. Where the copy came from is deduced from the map path, an accepted prompt and
 * the cached copy looked up beforehand.
 */
#include "QxBundleCommand.h"

#include "QxCommandOptions.h"
#include "QxDataRoot.h"
#include "framework/ZQRBundleReport.h"
#include "framework/ZQRMapView.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/storage/Paths.h"
#include "platform/views/Alert.h"

#include <chrono>
#include <optional>
#include <ostream>

bool QxBundleCommand::Arguments::parse(const std::vector<std::string>& arguments, std::string& error)
{
    const bool read = QxCommandOptions::read(
        arguments, {"--accept-download", "--refuse-download"},
        {"--map-hash", "--server", "--map-path", "--data-root"},
        [&](const std::string& option, const std::string& value) {
            // The last branch can only be --data-root, because read() refuses an option that is in
            // neither list before it gets here.
            if (option == "--accept-download" || option == "--refuse-download")
                (option == "--accept-download" ? mAccept : mRefuse) = true;
            else
                (option == "--map-hash"   ? mMapHash
                 : option == "--server"   ? mServer
                 : option == "--map-path" ? mMapPath
                                          : mDataRoot) = value;
        },
        error);
    if (!read)
        return false;
    if (mAccept && mRefuse) {
        error = "--accept-download and --refuse-download exclude each other";
        return false;
    }
    const bool online = !mMapHash.empty() || !mServer.empty();
    // The first test fails a source given both ways (true == true) or not at all (false == false).
    // With --map-hash alone it passes, as online is true and the path is empty, and the missing
    // server is caught by the second test.
    if (online == !mMapPath.empty() || (online && (mMapHash.empty() || mServer.empty()))) {
        error = "give --map-hash H with --server URL, or --map-path DIR";
        return false;
    }
    return true;
}

int QxBundleCommand::run(std::ostream& out, std::ostream& err)
{
    // Comes first so that the cache lookup and the map view below work under the given root.
    useDataRoot(mArguments.mDataRoot);
    bool accepted = false;
    platform::setAlertPresenter([&](const platform::Alert& alert, const platform::AlertAnswer& answer) {
        err << "prompt: " << alert.mTitle << ": " << alert.mMessage << " ("
            << (mArguments.mAccept ? "accepted" : "refused") << ")\n";
        // Set only when a prompt was really shown and accepted: --accept-download on a run that
        // never asks leaves it false, and the copy is not reported as the server's.
        accepted = accepted || mArguments.mAccept;
        // The buttons are OK, then Cancel.
        answer(mArguments.mAccept ? 0 : 1);
    });
    // What the cache held before: a copy announced with another timestamp after an accepted download came
    // from the server (the server's copy wins only when it is newer than a usable cached one).
    const std::optional<ZQRBundleReport> cachedBefore =
        mArguments.mMapHash.empty() ? std::nullopt : ZQRBundleReport::cachedCopy(mArguments.mMapHash);

    std::optional<ZQRBundleReport> report;
    ZQRMapView view(platform::Rect{{0, 0}, {320, 480}});
    // The address of report identifies all three observers, so a single removeObserver() call
    // drops them.
    for (const char* name : {"BundleReady", "LoadCustomData", "Error"})
        platform::NotificationCenter::defaultCenter().addObserver(
            &report, name, static_cast<const void*>(&view), [&report](const platform::Notification& notification) {
                // The first report decides the outcome; later notifications cannot overwrite it.
                if (!report)
                    report = ZQRBundleReport::fromNotification(notification);
            });
    view.setMapPath(mArguments.mMapPath);
    view.setMapHash(mArguments.mMapHash);
    view.setMapServerURL(mArguments.mServer);
    view.loadMap();
    platform::RunLoop::main().runUntil([&] { return report.has_value(); },
                                       std::chrono::seconds(mscTimeoutSeconds));
    // Both callbacks refer to locals of this function, so they are taken out before any return,
    // after a timeout as well.
    platform::NotificationCenter::defaultCenter().removeObserver(&report);
    platform::setAlertPresenter(nullptr);

    if (!report) {
        err << "qxmap bundle: no copy was chosen within " << mscTimeoutSeconds << " s\n";
        return 1;
    }
    if (report->mEvent == "Error") {
        err << report->mErrorText << "\n";
        return 1;
    }
    // After an accepted download, a cached timestamp of 100 and a reported one of 100 still mean
    // "cache", while a reported 120 means "server". With no earlier copy, acceptance alone means
    // "server".
    const char* copy = !mArguments.mMapPath.empty()                                                    ? "asset"
                       : accepted && (!cachedBefore || cachedBefore->mTimestamp != report->mTimestamp) ? "server"
                                                                                                       : "cache";
    out << "copy: " << copy << "\n";
    out << "folder: " << report->mBundlePath << "\n";
    out << "descriptor: " << report->mDescriptor << "\n";
    if (report->mEvent == "LoadCustomData")
        out << "custom data: to be loaded before the map\n";
    return 0;
}
