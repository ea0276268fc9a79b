#pragma once
#include "framework/ZQRPosition.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// What a route is asked for: where it starts, where it goes (in order), what it minimises and how the
// destinations are ordered. A copyable value; origins and destinations are place identifiers or positions.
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

    // What the route minimises; other values are passed on and searched like eFastest.
    enum RequestType : int64_t
    {
        eShortest = 0,
        eFastest = 1
    };
    // How the destinations are visited; values above eClosest give no route.
    enum DestinationsOrder : int64_t
    {
        eInOrder = 0,
        eOptimal = 1,
        eOptimalKeepLast = 2,
        eClosest = 3
    };

    // Fastest, in order, not accessible, no origin, no destinations.
    ZQRRouteRequest() = default;
    ZQRRouteRequest(int64_t requestType, int64_t destinationsOrder, bool accessible = false)
        : mRequestType(requestType), mDestinationsOrder(destinationsOrder), mIsAccessible(accessible)
    {}

    int64_t getRequestType() const { return mRequestType; }
    int64_t getDestinationsOrder() const { return mDestinationsOrder; }
    bool getIsAccessible() const { return mIsAccessible; }
    void setIsAccessible(bool accessible) { mIsAccessible = accessible; }

    const std::optional<Stop>& getOrigin() const { return mOrigin; }
    void setOrigin(std::optional<Stop> origin) { mOrigin = std::move(origin); }

    // The request's own list, in visiting order.
    std::vector<Stop>& getDestinations() { return mDestinations; }
    const std::vector<Stop>& getDestinations() const { return mDestinations; }
    void setDestinations(std::vector<Stop> destinations) { mDestinations = std::move(destinations); }
    void addDestination(Stop destination) { mDestinations.push_back(std::move(destination)); }

    bool isEqualToRouteRequest(const ZQRRouteRequest& other) const;

private:
    int64_t mRequestType = eFastest;
    int64_t mDestinationsOrder = eInOrder;
    bool mIsAccessible = false;
    std::optional<Stop> mOrigin;
    std::vector<Stop> mDestinations;
};
