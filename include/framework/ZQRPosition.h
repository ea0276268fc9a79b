#pragma once
#include <memory>
#include <string>

class ZQRSceneContext;

// A point on the map with its scene (outside, or a floor of a building): latitude and longitude in degrees,
// altitude in metres. A copyable value; copies share the scene context, which is immutable. The altitude is
// the one field that changes after construction.
//
// Equality is tolerant (see isEqualToPosition), so there is no hash and positions are no map keys.
class ZQRPosition
{
public:
    // The tolerance of latitudes and longitudes in equality, in degrees.
    static constexpr double mscPrecision = 0.000001;

    // A null scene stands for outside: every position has a scene to compare and describe.
    ZQRPosition(double latitude, double longitude, double altitude, std::shared_ptr<const ZQRSceneContext> scene);
    // Outside.
    ZQRPosition(double latitude, double longitude, double altitude);

    double getLatitude() const { return mLatitude; }
    double getLongitude() const { return mLongitude; }
    double getAltitude() const { return mAltitude; }
    void setAltitude(double altitude) { mAltitude = altitude; }
    const std::shared_ptr<const ZQRSceneContext>& getScene() const { return mScene; }

    // The same object; else latitudes and longitudes each within mscPrecision (inclusive), altitudes exactly
    // equal (a NaN equals nothing) and scenes equal under the scene context's own equality.
    bool isEqualToPosition(const ZQRPosition& other) const;
    // False for null; otherwise isEqualToPosition.
    bool isEqual(const ZQRPosition* other) const;
    // "Lat:<latitude> Lon:<longitude> Alt:<altitude> Scene:<scene description>", six decimals each.
    std::string description() const;

private:
    double mLatitude;
    double mLongitude;
    double mAltitude;
    std::shared_ptr<const ZQRSceneContext> mScene;
};
