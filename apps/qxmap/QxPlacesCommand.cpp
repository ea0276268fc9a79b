/*
 * Reads the options of a place listing, loads a map into a view made for the one call and prints
 * one tab-separated line per place. parse fills the Arguments that the command keeps a copy of,
 * and run works from that copy. Without a starting place, run walks the view's place IDs and
 * prints as it goes. With one, it starts a query whose answer arrives through a callback, so it
 * turns the main run loop until the answer or the time limit comes.
 */
#include "QxPlacesCommand.h"

#include "QxCommandOptions.h"
#include "framework/ZQRLoadReport.h"
#include "framework/ZQRMapView.h"
#include "framework/ZQRPlace.h"
#include "framework/ZQRPlaceFilter.h"
#include "platform/runtime/RunLoop.h"
#include "routes/ZQRRouteResult.h"

#include <chrono>
#include <cmath>
#include <iomanip>
#include <memory>
#include <ostream>

bool QxPlacesCommand::Arguments::parse(const std::vector<std::string>& arguments, std::string& error)
{
    std::string bundle;
    std::string radius;
    const bool read = QxCommandOptions::read(
        arguments, {"--same-floor"}, {"--bundle", "--near", "--radius"},
        [&](const std::string& option, const std::string& value) {
            // An option without a branch of its own falls through to the last one, which stands
            // for --same-floor, the one option in the list of flags.
            if (option == "--bundle")
                bundle = value;
            else if (option == "--near")
                mNear = value;
            else if (option == "--radius")
                radius = value;
            else
                mSameFloor = true;
        },
        error);
    if (!read)
        return false;
    if (!radius.empty()) {
        // `used` counts the characters that stod consumed and must cover the whole word: "5m"
        // gives 1 of 2 and is refused. A word that throws sets it to 0, which never equals the
        // size of a non-empty word.
        std::size_t used = 0;
        double metres = -1.0;
        try {
            metres = std::stod(radius, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        // The comparison is negated so that a NaN, which is not >= 0, is refused too.
        if (used != radius.size() || !(metres >= 0.0)) {
            error = "--radius takes a number of metres of at least 0, not '" + radius + "'";
            return false;
        }
        mRadius = metres;
    }
    if (!mNear && (mRadius || mSameFloor)) {
        error = "--radius and --same-floor need --near PLACE";
        return false;
    }
    return mSource.settle(bundle, error);
}

int QxPlacesCommand::run(std::ostream& out, std::ostream& err)
{
    std::string lastError;
    ZQRMapView view(platform::Rect{{0, 0}, {320, 480}});
    if (mArguments.mSource.loadInto(view, std::chrono::seconds(mscTimeoutSeconds), lastError) !=
        ZQRLoadReport::mscMapState) {
        err << "qxmap places: the map did not load" << (lastError.empty() ? "" : ": " + lastError) << "\n";
        return 1;
    }

    if (!mArguments.mNear) {
        for (const std::string& id : view.queryAllPlaceIDs()) {
            const std::shared_ptr<ZQRPlace> place = view.getPlace(id);
            // An ID for which the view gives no place is left out of the listing, not treated as
            // an error.
            if (!place)
                continue;
            std::string categories;
            for (const std::string& category : place->getCategories().value_or(std::vector<std::string>()))
                categories += (categories.empty() ? "" : ",") + category;
            out << id << "\t" << place->getName() << "\t" << categories << "\n";
        }
        return 0;
    }

    const std::string& near = *mArguments.mNear;
    // Asked before the query so that an unknown place gets its own message at once.
    if (!view.getPlacePosition(near)) {
        err << "qxmap places: no place '" << near << "' on the map\n";
        return 1;
    }
    auto filter = std::make_shared<ZQRPlaceFilter>(near);
    if (mArguments.mRadius)
        filter->setRadius(*mArguments.mRadius);
    filter->setRestrictToTargetLayer(mArguments.mSameFloor);
    // The optional tells "no answer yet" from "no places": an empty result list still sets it,
    // ends the wait, prints nothing and returns 0.
    std::optional<std::vector<std::shared_ptr<const ZQRRouteResult>>> found;
    auto callback = std::make_shared<ZQRPlaceFilterCallback>();
    callback->mPlaceFilterDidFinish = [&found](ZQRMapView&, const std::shared_ptr<const ZQRPlaceFilter>&,
                                               const std::vector<std::shared_ptr<const ZQRRouteResult>>& results) {
        found = results;
    };
    view.queryPlacesWithFilter(filter, callback);
    platform::RunLoop::main().runUntil([&] { return found.has_value(); }, std::chrono::seconds(mscTimeoutSeconds));
    if (!found) {
        err << "qxmap places: no answer within " << mscTimeoutSeconds << " s\n";
        return 1;
    }
    for (const std::shared_ptr<const ZQRRouteResult>& result : *found) {
        // A destination can hold something other than an ID, so get_if gives null for those. A
        // result without destinations is skipped the same way, since front() needs at least one.
        const auto* id = result->getDestinations().empty()
                             ? nullptr
                             : std::get_if<std::string>(&result->getDestinations().front());
        if (!id)
            continue;
        const std::shared_ptr<ZQRPlace> place = view.getPlace(*id);
        // The length has one decimal, so 12.34 prints as "12.3 m". A place that cannot be looked
        // up still gets its line, with an empty name.
        out << std::fixed << std::setprecision(1) << result->getLength() << " m\t" << *id << "\t"
            << (place ? place->getName() : std::string()) << "\n";
    }
    return 0;
}
