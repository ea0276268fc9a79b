#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class ZQRMapView;
class ZQRRouteRequest;
class ZQRRouteResult;

// A route asked of a loaded public map view through its compute-route interface, as `qxmap route` and the
// session's `route` step write it: `FROM TO... [--fastest | --shortest] [--order 0-3] [--accessible]
// [--exclude-attribute A]... [--exclude-modality M]...`. Places are given by id; a position as
// `LAT,LON@BUILDING/FLOOR` (or `LAT,LON` outside). The fastest route is the default. `--from FROM` and
// `--to TO` (repeated) name the places as well.
struct QxRouteQuery
{
    static constexpr int mscTimeoutSeconds = 120;

    std::string mFrom;
    std::vector<std::string> mTo;
    bool mFastest = true;
    int64_t mOrder = 0;
    bool mAccessible = false;
    std::vector<std::string> mExcludedAttributes;
    std::vector<std::string> mExcludedModalities;

    // Reads the words; `valueOptions` are further options with a value the caller takes (such as --bundle),
    // handed to `other`. False with the reason for an unknown option, an option without its value, a bad
    // order or position, or no origin or destination.
    bool parse(const std::vector<std::string>& words, const std::vector<std::string>& valueOptions,
               std::vector<std::pair<std::string, std::string>>& other, std::string& error);
    // The request the words describe; null with the reason for a position that cannot be read.
    std::shared_ptr<ZQRRouteRequest> request(std::string& error) const;

    // Asks the view and runs the main loop until the answer, at most `timeoutSeconds` of real time. Prints
    // the result to `out`, or the failure text to `error`. 0 printed, 1 failed. With `show`, the host's
    // callback asks the view to show the route it found (the view then follows it), and `shown` receives it.
    int run(ZQRMapView& view, std::ostream& out, std::string& error, int timeoutSeconds, bool show = false,
            std::shared_ptr<const ZQRRouteResult>* shown = nullptr) const;

    // "Fastest route: 123.4 m, 2 min 3 s", the destinations in visiting order, then one line per segment: its
    // maneuver, floor transition, length and the number of points of its path.
    void print(std::ostream& out, const ZQRRouteResult& result) const;

    // `qxmap route WORDS... [--bundle DIR]`: loads the bundle (a relative folder made absolute) in a public
    // map view and prints the route. 0 printed; 1 the map did not load or no route (the reason on `err`); 2
    // wrong arguments.
    static int runCommand(const std::vector<std::string>& words, const std::string& defaultBundle,
                          std::ostream& out, std::ostream& err);
};
