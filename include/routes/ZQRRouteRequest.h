#pragma once
#include "framework/ZQRPosition.h"

#include <any>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// What a route minimises, as the routing solver reads it; other values are passed on and searched like
// the fastest.
enum ZQRRouteRequestType : int64_t
{
    // Edge lengths.
    ZQRRouteRequestTypeShortest = 0,
    // Edge times; the default.
    ZQRRouteRequestTypeFastest = 1
};

// How a route visits its destinations; values above 3 give no route.
enum ZQRRouteDestinationsOrder : int64_t
{
    // In the given order; the default.
    ZQRRouteDestinationsOrderInOrder = 0,
    // In the best order, any destination last.
    ZQRRouteDestinationsOrderOptimal = 1,
    // In the best order, the last destination kept last.
    ZQRRouteDestinationsOrderOptimalKeepLast = 2,
    // Only the destination reached at the lowest cost.
    ZQRRouteDestinationsOrderClosest = 3
};

// What a route is asked for: where it starts, where it goes (in order), what it minimises and how the
// destinations are ordered. A copyable value (a copy holds the same origin and destinations); origins and
// destinations are place identifiers or positions.
//
// Values of any other kind are refused where a value arrives untyped (std::any, as a host reading its own
// data has it): setOrigin keeps the previous origin, the adders and the replacer answer false and change
// nothing. An index outside the list is refused the same way.
//
// Equality (isEqualToRouteRequest) compares the origin only when this request has one (a text equals the
// same text, a position an equal position, never across kinds), then the accessible flag, the order and
// the destinations element by element; the request type is not compared. Main thread, like every value the
// screens pass around.
class ZQRRouteRequest
{
public:
    // A place identifier or a position.
    using Stop = std::variant<std::string, ZQRPosition>;

    // Kept for the layer's own code; the same numbers as the public constants.
    enum RequestType : int64_t
    {
        eShortest = ZQRRouteRequestTypeShortest,
        eFastest = ZQRRouteRequestTypeFastest
    };
    enum DestinationsOrder : int64_t
    {
        eInOrder = ZQRRouteDestinationsOrderInOrder,
        eOptimal = ZQRRouteDestinationsOrderOptimal,
        eOptimalKeepLast = ZQRRouteDestinationsOrderOptimalKeepLast,
        eClosest = ZQRRouteDestinationsOrderClosest
    };

    // Fastest, in order, not accessible, no origin, no destinations.
    ZQRRouteRequest() = default;
    ZQRRouteRequest(int64_t requestType, int64_t destinationsOrder, bool accessible = false)
        : mRequestType(requestType), mDestinationsOrder(destinationsOrder), mIsAccessible(accessible)
    {}

    // A place identifier (std::string, or a C string), a ZQRPosition, or a Stop holding either; an empty
    // value is no origin or destination at all.
    static bool isValidOriginOrDestinationType(const std::any& value);
    // The stop an untyped value holds; none for a value of another kind.
    static std::optional<Stop> stopFromValue(const std::any& value);

    int64_t getRequestType() const { return mRequestType; }
    void setRequestType(int64_t requestType) { mRequestType = requestType; }
    int64_t getDestinationsOrder() const { return mDestinationsOrder; }
    void setDestinationsOrder(int64_t destinationsOrder) { mDestinationsOrder = destinationsOrder; }
    bool getIsAccessible() const { return mIsAccessible; }
    void setIsAccessible(bool accessible) { mIsAccessible = accessible; }

    const std::optional<Stop>& getOrigin() const { return mOrigin; }
    // An empty value (or an empty optional) clears the origin; a value of another kind is ignored.
    void setOrigin(const std::any& origin);

    // The request's own list, in visiting order.
    std::vector<Stop>& getDestinations() { return mDestinations; }
    const std::vector<Stop>& getDestinations() const { return mDestinations; }
    void setDestinations(std::vector<Stop> destinations) { mDestinations = std::move(destinations); }
    // Appends a value of a valid kind; false, and nothing added, otherwise.
    bool addDestination(const std::any& destination);
    // Appends each valid value in order; true when at least one was added.
    bool addDestinations(const std::vector<std::any>& destinations);
    // False, and nothing changed, for an index outside the list or a value of another kind.
    bool replaceDestinationAtIndex(size_t index, const std::any& destination);
    // False for an index outside the list.
    bool removeDestinationAtIndex(size_t index);
    void removeAllDestinations() { mDestinations.clear(); }

    bool isEqualToRouteRequest(const ZQRRouteRequest& other) const;
    // Stops are equal when of the same kind and equal (texts exactly, positions by their own equality).
    static bool isEqualStop(const Stop& first, const Stop& second);
    // A place identifier as it is, a position by its description.
    static std::string describeStop(const Stop& stop);

private:
    int64_t mRequestType = ZQRRouteRequestTypeFastest;
    int64_t mDestinationsOrder = ZQRRouteDestinationsOrderInOrder;
    bool mIsAccessible = false;
    std::optional<Stop> mOrigin;
    std::vector<Stop> mDestinations;
};
