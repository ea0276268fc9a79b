/*
 * Fills the shared target record from JSON, guards its position with a mutex and compares records
 * by value. Subclasses reuse isEqualToSpatialConfig for the base fields and add their own.
 */
#include "sdk/floors/ZQRSpatialConfig.h"

#include "sdk/utilities/ZQRAccessors.h"

#include <nlohmann/json.hpp>

ZQRSpatialConfig::ZQRSpatialConfig(const nlohmann::json& data)
{
    // A number such as 12 counts as no identifier, and the layer manager skips a record without
    // one.
    if (const nlohmann::json* id = ZQRAccessors::objectOrNilForKey(data, "id"); id && id->is_string())
        mId = id->get<std::string>();
    mVisible = ZQRAccessors::boolForKey(data, "visible", false);
    mPosition.mXOrLongitude = ZQRAccessors::doubleForKey(data, "lon", 0.0);
    mPosition.mYOrLatitude = ZQRAccessors::doubleForKey(data, "lat", 0.0);
    mPosition.mZOrAltitude = ZQRAccessors::doubleForKey(data, "alt", 0.0);
    mAnimated = ZQRAccessors::boolForKey(data, "animated", false);
}

QxEngine::QxPosition ZQRSpatialConfig::getMPosition() const
{
    std::lock_guard<std::mutex> lock(mPositionMutex);
    return mPosition;
}

void ZQRSpatialConfig::setMPosition(const QxEngine::QxPosition& position)
{
    std::lock_guard<std::mutex> lock(mPositionMutex);
    mPosition = position;
}

bool ZQRSpatialConfig::isEqual(const ZQRSpatialConfig* other) const
{
    return other && isEqualToSpatialConfig(*other);
}

bool ZQRSpatialConfig::isEqualToSpatialConfig(const ZQRSpatialConfig& other) const
{
    // This shortcut makes a record equal to itself even with a NaN coordinate.
    if (this == &other)
        return true;
    // Each copy takes and releases its own lock, so two threads comparing the same pair in
    // opposite order cannot deadlock.
    const QxEngine::QxPosition mine = getMPosition();
    const QxEngine::QxPosition theirs = other.getMPosition();
    return mId == other.mId && mVisible == other.mVisible && mAnimated == other.mAnimated &&
           mine.mXOrLongitude == theirs.mXOrLongitude && mine.mYOrLatitude == theirs.mYOrLatitude &&
           mine.mZOrAltitude == theirs.mZOrAltitude;
}
