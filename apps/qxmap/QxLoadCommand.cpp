/*
 * Loads a map through a map view and turns the view's notifications into printed lines and an exit
 * code. The observer prints states and errors as they come and records the closing state in
 * finalState, which both stops the main loop and decides the result.
 */
#include "QxLoadCommand.h"

#include "QxCommandOptions.h"
#include "QxDataRoot.h"
#include "framework/ZQRLoadReport.h"
#include "framework/ZQRMapView.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/storage/Paths.h"

#include <chrono>
#include <optional>
#include <ostream>

bool QxLoadCommand::Arguments::parse(const std::vector<std::string>& arguments, std::string& error)
{
    // Collected apart from mSource, so that settle() can weigh it against the hash and server once
    // all options are read.
    std::string bundle;
    const bool read = QxCommandOptions::read(
        arguments, {}, {"--bundle", "--map-hash", "--server", "--data-root"},
        [&](const std::string& option, const std::string& value) {
            (option == "--bundle"     ? bundle
             : option == "--map-hash" ? mSource.mMapHash
             : option == "--server"   ? mSource.mServer
                                      : mDataRoot) = value;
        },
        error);
    if (!read)
        return false;
    return mSource.settle(bundle, error);
}

int QxLoadCommand::run(std::ostream& out, std::ostream& err)
{
    useDataRoot(mArguments.mDataRoot);

    std::optional<int64_t> finalState;
    std::string lastError;
    ZQRMapView view(platform::Rect{{0, 0}, {320, 480}});
    for (const char* name : {"State", "Error"})
        platform::NotificationCenter::defaultCenter().addObserver(
            &finalState, name, static_cast<const void*>(&view), [&](const platform::Notification& notification) {
                const std::optional<ZQRLoadReport> report = ZQRLoadReport::fromNotification(notification);
                // After the closing state nothing more is printed or recorded.
                if (!report || finalState)
                    return;
                // An error does not end the run by itself: the loop goes on until a closing state
                // arrives, and a later error replaces the text kept here.
                if (report->mEvent == "Error") {
                    out << "error: " << report->mErrorText << std::endl;
                    lastError = report->mErrorText;
                    return;
                }
                out << "state " << report->mNewState << " " << report->mStateName << std::endl;
                if (report->mNewState == ZQRLoadReport::mscMapState ||
                    report->mNewState == ZQRLoadReport::mscErrorState)
                    finalState = report->mNewState;
            });

    // The observers are already in place, so states the view enters during loadMap() itself are
    // not missed.
    mArguments.mSource.applyTo(view);
    view.loadMap();
    platform::RunLoop::main().runUntil([&] { return finalState.has_value(); },
                                       std::chrono::seconds(mscTimeoutSeconds));
    // The callback refers to finalState, lastError and out, so it is removed before any return.
    platform::NotificationCenter::defaultCenter().removeObserver(&finalState);

    // Empty only when the loop ran out of time; testing it first makes the dereference below
    // valid.
    if (!finalState) {
        err << "qxmap load: the map neither loaded nor failed within " << mscTimeoutSeconds << " s\n";
        return 1;
    }
    if (*finalState == ZQRLoadReport::mscErrorState) {
        err << "qxmap load: " << (lastError.empty() ? std::string("the map ended in the error state") : lastError)
            << "\n";
        return 1;
    }
    return 0;
}
