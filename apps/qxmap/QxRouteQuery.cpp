/*
 * Reads the words of a route command into a query, asks a map view for the route and prints it as
 * a heading, the destinations and numbered segments. runCommand is the whole path: parse, load the
 * map, run, unload. run can also serve a caller that brings its own view. The request is built
 * twice from the same words, once in parse to check them and once in run to ask. The view answers
 * through a callback, so run turns the main run loop while it waits. Wrong arguments give status
 * 2, other failures 1.
 */
#include "QxRouteQuery.h"

#include "QxMapSource.h"
#include "QxRouteCommand.h"

#include "camera/ZQRSceneContext.h"
#include "framework/ZQRComputeRouteCallback.h"
#include "framework/ZQRLoadReport.h"
#include "framework/ZQRMapView.h"
#include "framework/ZQRPosition.h"
#include "platform/runtime/RunLoop.h"
#include "routes/ZQRRouteRequest.h"
#include "routes/ZQRRouteResult.h"

#include <chrono>
#include <cmath>
#include <iomanip>
#include <optional>
#include <ostream>
#include <sstream>

namespace {

// Public maneuver types, as segments report them.
const char* maneuverText(int64_t type)
{
    // The type is the index, so the order of the texts must not change: 0 is "Go straight", 9 is
    // "Start" and 15 is "Destination reached". A number outside the table gives "Continue".
    static const char* const texts[] = {"Go straight",
                                        "Bear right",
                                        "Bear left",
                                        "Turn right",
                                        "Turn left",
                                        "Turn sharp right",
                                        "Turn sharp left",
                                        "Make a U-turn right",
                                        "Make a U-turn left",
                                        "Start",
                                        "Arrive",
                                        "Go up",
                                        "Go down",
                                        "Change modality",
                                        "Change floor",
                                        "Destination reached"};
    return type >= 0 && type < int64_t(std::size(texts)) ? texts[type] : "Continue";
}

const char* transitionText(int64_t type)
{
    static const char* const texts[] = {"stairway", "lift", "escalator", "unknown transition"};
    // Null, unlike the fallback above, lets print leave out the transition altogether.
    return type >= 0 && type < int64_t(std::size(texts)) ? texts[type] : nullptr;
}

std::string metres(double length)
{
    std::ostringstream text;
    // Short lengths keep one decimal: 4.26 gives "4.3 m", 12.3 gives "12 m".
    text << std::fixed << std::setprecision(length < 10.0 ? 1 : 0) << length << " m";
    return text.str();
}

std::string seconds(double duration)
{
    // Rounded before it is split into minutes and seconds: 119.6 becomes 120 and prints "2 min 0
    // s", where rounding the seconds alone could give "1 min 60 s".
    const long total = std::lround(duration);
    std::ostringstream text;
    if (total >= 60)
        text << total / 60 << " min " << total % 60 << " s";
    else
        text << total << " s";
    return text.str();
}

bool readNumber(const std::string& word, double& value)
{
    if (word.empty())
        return false;
    size_t used = 0;
    try {
        value = std::stod(word, &used);
    } catch (...) {
        return false;
    }
    // The whole word must be used, which refuses "12a", and the value must be finite, since stod
    // also reads "nan" and "inf".
    return used == word.size() && std::isfinite(value);
}

// A place id as it is; `LAT,LON@BUILDING/FLOOR` or `LAT,LON` as a position. False for a position that does
// not read.
bool readStop(const std::string& word, std::optional<ZQRRouteRequest::Stop>& stop)
{
    const size_t comma = word.find(',');
    double latitude = 0.0;
    // Only a number before the first comma makes the word a position. "Shop, East" is thus taken
    // as a place ID, while "48.1,abc" goes on and is refused for its longitude.
    if (comma == std::string::npos || !readNumber(word.substr(0, comma), latitude)) {
        stop = ZQRRouteRequest::Stop(word);
        return true;
    }
    const size_t at = word.find('@', comma);
    double longitude = 0.0;
    // In "48.1,11.5@B1/2" the comma is at 4 and the @ at 9, so the longitude is the 4 characters
    // from 5. Without an @ it runs to the end of the word.
    if (!readNumber(word.substr(comma + 1, at == std::string::npos ? std::string::npos : at - comma - 1),
                    longitude))
        return false;
    if (at == std::string::npos) {
        stop = ZQRRouteRequest::Stop(ZQRPosition(latitude, longitude, 0.0));
        return true;
    }
    const std::string scene = word.substr(at + 1);
    // The first slash parts building from floor: "B1/2" gives B1 and 2. Neither may be empty, and
    // any later slash stays in the floor.
    const size_t slash = scene.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == scene.size())
        return false;
    stop = ZQRRouteRequest::Stop(
        ZQRPosition(latitude, longitude, 0.0,
                    ZQRSceneContext::initWithBuildingID(scene.substr(0, slash), scene.substr(slash + 1))));
    return true;
}

} // namespace

bool QxRouteQuery::parse(const std::vector<std::string>& words, const std::vector<std::string>& valueOptions,
                         std::vector<std::pair<std::string, std::string>>& other, std::string& error)
{
    std::vector<std::string> places;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // Only a double dash marks an option, so a negative latitude such as "-33.8,151.2" is
        // still read as a stop.
        if (word.rfind("--", 0) != 0) {
            places.push_back(word);
            continue;
        }
        if (word == "--fastest" || word == "--shortest") {
            mFastest = word == "--fastest";
            continue;
        }
        if (word == "--accessible") {
            mAccessible = true;
            continue;
        }
        // `valueOptions` are options the caller understands. They are accepted here but only
        // collected in `other`, in the order given, for the caller to act on.
        const bool ours = word == "--order" || word == "--exclude-attribute" || word == "--exclude-modality" ||
                          word == "--from" || word == "--to";
        bool theirs = false;
        for (const std::string& option : valueOptions)
            theirs = theirs || option == word;
        if (!ours && !theirs) {
            error = "unknown argument '" + word + "'";
            return false;
        }
        // An empty value counts as a missing one.
        if (i + 1 >= words.size() || words[i + 1].empty()) {
            error = word + " needs a value";
            return false;
        }
        const std::string& value = words[++i];
        if (word == "--order") {
            // Exactly one character from 0 to 3 is allowed, so taking '0' from it gives the number
            // itself: '2' gives 2.
            if (value.size() != 1 || value[0] < '0' || value[0] > '3') {
                error = "--order takes 0, 1, 2 or 3";
                return false;
            }
            mOrder = value[0] - '0';
        } else if (word == "--exclude-attribute") {
            mExcludedAttributes.push_back(value);
        } else if (word == "--exclude-modality") {
            mExcludedModalities.push_back(value);
        } else if (word == "--from") {
            mFrom = value;
        } else if (word == "--to") {
            mTo.push_back(value);
        } else {
            other.emplace_back(word, value);
        }
    }
    // Without --from the first plain word is the origin: "A B C" goes from A to B, then C. With
    // --from, all plain words are destinations. Those named by --to come first: "A B --to C" goes
    // from A to C, then B.
    size_t next = 0;
    if (mFrom.empty() && next < places.size())
        mFrom = places[next++];
    mTo.insert(mTo.end(), places.begin() + std::ptrdiff_t(next), places.end());
    if (mFrom.empty() || mTo.empty()) {
        error = "an origin and at least one destination are required (FROM TO...)";
        return false;
    }
    // The request is built only to see that every stop can be read, then dropped, so a malformed
    // position is reported before a map is loaded.
    return bool(request(error));
}

std::shared_ptr<ZQRRouteRequest> QxRouteQuery::request(std::string& error) const
{
    auto made = std::make_shared<ZQRRouteRequest>(
        mFastest ? ZQRRouteRequestTypeFastest : ZQRRouteRequestTypeShortest, mOrder, mAccessible);
    std::optional<ZQRRouteRequest::Stop> stop;
    // readStop fills `stop` whenever it returns true, so the optional may be dereferenced after
    // the check.
    if (!readStop(mFrom, stop)) {
        error = "cannot read the position '" + mFrom + "' (LAT,LON@BUILDING/FLOOR)";
        return nullptr;
    }
    made->setOrigin(*stop);
    for (const std::string& place : mTo) {
        if (!readStop(place, stop)) {
            error = "cannot read the position '" + place + "' (LAT,LON@BUILDING/FLOOR)";
            return nullptr;
        }
        made->addDestination(*stop);
    }
    return made;
}

int QxRouteQuery::run(ZQRMapView& view, std::ostream& out, std::string& error, int timeoutSeconds, bool show,
                      std::shared_ptr<const ZQRRouteResult>* shown) const
{
    const std::shared_ptr<ZQRRouteRequest> asked = request(error);
    if (!asked)
        return 1;
    // The exclusions are set on the view, not on the request, so this must come before
    // computeRoute. Empty lists are passed on too.
    view.setExcludedAttributes(mExcludedAttributes);
    view.setExcludedModalities(mExcludedModalities);
    bool answered = false;
    std::shared_ptr<const ZQRRouteResult> result;
    auto callback = std::make_shared<ZQRComputeRouteCallback>();
    // Both handlers write to this call's locals by reference, and either of them ends the wait
    // below through `answered`.
    callback->mComputeRouteDidFinish = [&](ZQRMapView&, const auto&,
                                           const std::shared_ptr<const ZQRRouteResult>& r) {
        answered = true;
        result = r;
        return show;
    };
    // `result` stays null here, which is how the code after the wait recognises a failure; `error`
    // already holds the view's text by then.
    callback->mComputeRouteDidFail = [&](ZQRMapView&, const auto&, const std::string& text) {
        answered = true;
        error = text;
    };
    view.computeRoute(asked, callback);
    platform::RunLoop::main().runUntil([&] { return answered; }, std::chrono::seconds(timeoutSeconds));
    // The callback may not outlive this call's locals: whatever answers late finds the slots empty.
    callback->mComputeRouteDidFinish = nullptr;
    callback->mComputeRouteDidFail = nullptr;
    if (!answered) {
        error = "no answer within " + std::to_string(timeoutSeconds) + " s";
        return 1;
    }
    if (!result)
        return 1;
    print(out, *result);
    // Written only on success: after a failure the caller's pointer keeps what it had.
    if (shown)
        *shown = result;
    return 0;
}

void QxRouteQuery::print(std::ostream& out, const ZQRRouteResult& result) const
{
    // The heading's words come from this query's own settings and the figures from the result, so
    // print belongs with the query that was run.
    out << (mFastest ? "Fastest" : "Shortest") << (mAccessible ? " accessible" : "")
        << " route: " << metres(result.getLength()) << ", " << seconds(result.getDuration()) << "\n";
    out << "Destinations: ";
    const char* separator = "";
    for (const ZQRRouteRequest::Stop& stop : result.getDestinations()) {
        out << separator << ZQRRouteRequest::describeStop(stop);
        separator = "; ";
    }
    out << "\n";
    size_t number = 0;
    for (const ZQRSegment& segment : result.getSegments()) {
        out << "  " << std::setw(2) << ++number << ". " << maneuverText(segment.getManeuverType());
        // The transition's ID follows its kind only when there is one, as in "Go up by lift L1". A
        // segment with an unlisted transition type shows its maneuver alone.
        if (const char* transition = transitionText(segment.getFloorTransitionType())) {
            out << " by " << transition;
            if (!segment.getFloorTransitionId().empty())
                out << " " << segment.getFloorTransitionId();
        }
        const size_t points = segment.getPath().size();
        out << ": " << metres(segment.getLength()) << ", " << points << (points == 1 ? " point" : " points")
            << "\n";
    }
}

int QxRouteQuery::runCommand(const std::vector<std::string>& words, const std::string& defaultBundle,
                             std::ostream& out, std::ostream& err)
{
    QxRouteQuery query;
    std::vector<std::pair<std::string, std::string>> other;
    std::string error;
    if (!query.parse(words, {"--bundle"}, other, error)) {
        err << "qxmap route: " << error << "\n";
        return 2;
    }
    std::string bundle = defaultBundle;
    // --bundle is the one option handed to parse above, so each pair here is a bundle folder and
    // the last one given wins.
    for (const auto& [option, value] : other)
        bundle = value;

    ZQRMapView view(platform::Rect{{0, 0}, {320, 480}});
    std::string loadError;
    QxMapSource source;
    source.mBundle = bundle;
    const std::optional<int64_t> settled =
        source.loadInto(view, std::chrono::seconds(mscTimeoutSeconds), loadError);
    // The view tells a map that failed, not the parts of one that were refused: a route that cannot be had
    // names them rather than a route that does not exist.
    const auto explain = [&] {
        // This loads the bundle a second time in a separate engine, so it is called only after
        // something has failed. The result says whether a reason was printed, so the caller knows
        // if its own message is still needed.
        const std::string failures = QxRouteCommand::describeLoadFailures(bundle);
        if (!failures.empty())
            err << "qxmap route: " << failures << "\n";
        return !failures.empty();
    };
    if (settled != ZQRLoadReport::mscMapState) {
        if (explain())
            return 1;
        // The loader's own text comes first. Without it, a settled state means that the map ended
        // in an error, and an empty one that the time ran out.
        err << "qxmap route: "
            << (!loadError.empty() ? loadError
                : settled          ? std::string("the map ended in the error state")
                          : "the map neither loaded nor failed within " + std::to_string(mscTimeoutSeconds) + " s")
            << "\n";
        return 1;
    }
    const int status = query.run(view, out, error, mscTimeoutSeconds);
    // explain runs only for a non-zero status. The query's own error is printed only when the
    // bundle turns out to load whole.
    if (status != 0 && !explain())
        err << "qxmap route: " << error << "\n";
    // The map is unloaded and the run loop emptied while the view still exists, so that work
    // queued by the unloading can finish before the view is destroyed on return.
    view.unloadMap();
    platform::RunLoop::main().runUntilIdle();
    return status;
}
