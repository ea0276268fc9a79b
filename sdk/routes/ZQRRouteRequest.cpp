#include "routes/ZQRRouteRequest.h"

namespace {

bool sameStop(const ZQRRouteRequest::Stop& a, const ZQRRouteRequest::Stop& b)
{
    if (a.index() != b.index())
        return false;
    if (const std::string* text = std::get_if<std::string>(&a))
        return *text == std::get<std::string>(b);
    return std::get<ZQRPosition>(a).isEqualToPosition(std::get<ZQRPosition>(b));
}

} // namespace

bool ZQRRouteRequest::isEqualToRouteRequest(const ZQRRouteRequest& other) const
{
    if (this == &other)
        return true;
    if (mOrigin && (!other.mOrigin || !sameStop(*mOrigin, *other.mOrigin)))
        return false;
    if (mIsAccessible != other.mIsAccessible || mDestinationsOrder != other.mDestinationsOrder ||
        mDestinations.size() != other.mDestinations.size())
        return false;
    for (size_t i = 0; i < mDestinations.size(); ++i) {
        if (!sameStop(mDestinations[i], other.mDestinations[i]))
            return false;
    }
    return true;
}
