/*
 * Keeps an origin and an ordered list of destinations, each either a text or a position, and lets
 * callers pass them loosely typed. Values for the origin and the destinations go through
 * stopFromValue, which accepts or refuses them before anything is stored. Comparison and
 * description then work on the stored form.
 */
#include "routes/ZQRRouteRequest.h"

// The type held must match exactly, since any_cast does no conversions: a string literal is held
// as const char* and accepted, a char* or a number is refused.
std::optional<ZQRRouteRequest::Stop> ZQRRouteRequest::stopFromValue(const std::any& value)
{
    if (const auto* text = std::any_cast<std::string>(&value))
        return Stop(*text);
    if (const auto* text = std::any_cast<const char*>(&value)) {
        // A std::string cannot be built from a null pointer, so null counts as no stop.
        if (*text)
            return Stop(std::string(*text));
        return std::nullopt;
    }
    if (const auto* position = std::any_cast<ZQRPosition>(&value))
        return Stop(*position);
    if (const auto* stop = std::any_cast<Stop>(&value))
        return *stop;
    return std::nullopt;
}

bool ZQRRouteRequest::isValidOriginOrDestinationType(const std::any& value)
{
    return stopFromValue(value).has_value();
}

void ZQRRouteRequest::setOrigin(const std::any& origin)
{
    if (!origin.has_value()) {
        mOrigin.reset();
        return;
    }
    // This form carries its own emptiness: an optional without a stop clears the origin.
    if (const auto* optional = std::any_cast<std::optional<Stop>>(&origin)) {
        mOrigin = *optional;
        return;
    }
    // A value of an unsupported type leaves the former origin in place; it does not clear it.
    if (std::optional<Stop> stop = stopFromValue(origin))
        mOrigin = std::move(stop);
}

bool ZQRRouteRequest::addDestination(const std::any& destination)
{
    std::optional<Stop> stop = stopFromValue(destination);
    if (!stop)
        return false;
    mDestinations.push_back(std::move(*stop));
    return true;
}

bool ZQRRouteRequest::addDestinations(const std::vector<std::any>& destinations)
{
    bool added = false;
    // The call stands before the || so that it runs for each element; the other way round, the
    // first success would skip the rest. For a text, the number 7 and a position, two stops are
    // added and the answer is true.
    for (const std::any& destination : destinations)
        added = addDestination(destination) || added;
    return added;
}

bool ZQRRouteRequest::replaceDestinationAtIndex(size_t index, const std::any& destination)
{
    if (index >= mDestinations.size())
        return false;
    // Converted before the write, so a refused value leaves the old destination untouched.
    std::optional<Stop> stop = stopFromValue(destination);
    if (!stop)
        return false;
    mDestinations[index] = std::move(*stop);
    return true;
}

bool ZQRRouteRequest::removeDestinationAtIndex(size_t index)
{
    if (index >= mDestinations.size())
        return false;
    // Later destinations move down by one: after removing index 1 of three, the former index 2 is
    // index 1.
    mDestinations.erase(mDestinations.begin() + std::ptrdiff_t(index));
    return true;
}

bool ZQRRouteRequest::isEqualStop(const Stop& first, const Stop& second)
{
    // A text never equals a position, even if both mean the same place. Past this test both hold
    // the same alternative, so std::get cannot throw.
    if (first.index() != second.index())
        return false;
    if (const std::string* text = std::get_if<std::string>(&first))
        return *text == std::get<std::string>(second);
    return std::get<ZQRPosition>(first).isEqualToPosition(std::get<ZQRPosition>(second));
}

std::string ZQRRouteRequest::describeStop(const Stop& stop)
{
    if (const std::string* text = std::get_if<std::string>(&stop))
        return *text;
    return std::get<ZQRPosition>(stop).description();
}

bool ZQRRouteRequest::isEqualToRouteRequest(const ZQRRouteRequest& other) const
{
    if (this == &other)
        return true;
    if (mOrigin && (!other.mOrigin || !isEqualStop(*mOrigin, *other.mOrigin)))
        return false;
    if (mIsAccessible != other.mIsAccessible || mDestinationsOrder != other.mDestinationsOrder ||
        mDestinations.size() != other.mDestinations.size())
        return false;
    // The sizes are equal here, so i is valid in both lists. Order counts: A, B differs from B, A.
    for (size_t i = 0; i < mDestinations.size(); ++i) {
        if (!isEqualStop(mDestinations[i], other.mDestinations[i]))
            return false;
    }
    return true;
}
