#pragma once
#include "framework/ZQRPosition.h"

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class ZQRMapView;
class ZQRRouteResult;

// Which places a host asks for with queryPlacesWithFilter: those reached from a target (a place identifier
// or a position) by a route shorter than the radius, optionally among given places only and on the target's
// layer only. A copyable value owned by whoever made it; the SDK keeps no filter after the query.
class ZQRPlaceFilter
{
public:
    // A place identifier or a position.
    using Target = std::variant<std::string, ZQRPosition>;

    // No target (a query then finds nothing), an infinite radius, every place a candidate, same layer only.
    ZQRPlaceFilter() = default;
    explicit ZQRPlaceFilter(std::string placeID) : mTarget(std::move(placeID)) {}
    explicit ZQRPlaceFilter(ZQRPosition position) : mTarget(std::move(position)) {}

    const std::optional<Target>& getTarget() const { return mTarget; }

    // A place is found only when its route length from the target is strictly below the radius.
    double getRadius() const { return mRadius; }
    void setRadius(double radius) { mRadius = radius; }

    // Empty: every place is a candidate.
    const std::vector<std::string>& getRestrictToPlaceIDs() const { return mRestrictToPlaceIDs; }
    void setRestrictToPlaceIDs(std::vector<std::string> placeIDs) { mRestrictToPlaceIDs = std::move(placeIDs); }

    bool getRestrictToTargetLayer() const { return mRestrictToTargetLayer; }
    void setRestrictToTargetLayer(bool restrict) { mRestrictToTargetLayer = restrict; }

    // The same object; else equal targets (both absent, equal identifiers, or positions equal as positions;
    // never across kinds), exactly equal radii, the same identifiers in the same order and equal layer flags.
    bool isEqualToPlaceFilter(const ZQRPlaceFilter& other) const;
    // False for null; otherwise isEqualToPlaceFilter.
    bool isEqual(const ZQRPlaceFilter* other) const;

private:
    std::optional<Target> mTarget;
    double mRadius = std::numeric_limits<double>::infinity();
    std::vector<std::string> mRestrictToPlaceIDs;
    bool mRestrictToTargetLayer = true;
};

// What the host hears when a place query ends: on the main thread, with the filter it gave and the routes to
// the places found, by increasing length (each result's destination is the place found). A slot as
// ZQRLifeCycleListener explains: an empty one hears nothing.
class ZQRPlaceFilterCallback
{
public:
    virtual ~ZQRPlaceFilterCallback() = default;

    std::function<void(ZQRMapView& map, const std::shared_ptr<const ZQRPlaceFilter>& filter,
                       const std::vector<std::shared_ptr<const ZQRRouteResult>>& results)>
        mPlaceFilterDidFinish;
};
