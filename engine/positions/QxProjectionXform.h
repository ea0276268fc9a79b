#pragma once

#include "foundation/QxIProjectionXform.h"
#include "foundation/QxRefCounted.h"

#include <map>
#include <string>

class QxDataBuffer;

// The dataset's projection, over PROJ. Coordinate systems are chosen by name: "utm" with a zone and a
// hemisphere, or one of the built-in named systems (lambert2centre, lambert3cartosud, lambert3sud,
// spherical_mercator, swiss_grid, qatar_1974). Definitions are PROJ.4 strings; a parameter given twice
// counts by its first occurrence. Invalid until a creation succeeds; every creation first drops the
// previous projection. Main thread only (one PROJ context per object).
class QxProjectionXform : public QxRefCounted, public QxIProjectionXform
{
public:
    QxProjectionXform();
    QxProjectionXform(const QxProjectionXform&) = delete;
    QxProjectionXform& operator=(const QxProjectionXform&) = delete;
    ~QxProjectionXform() override;

    // The name is case-sensitive: "utm" (zone 1-60; north false means the southern hemisphere) or a
    // built-in name. The offsets are stored even when the creation fails.
    bool createProjection(const std::string& name, int zone, bool north, double xOffset, double yOffset);
    bool createFromDefinition(const std::string& proj4, double xOffset, double yOffset);
    bool isKnownSystem(const std::string& name) const;
    // Subtracted from projected coordinates to give scene coordinates (metres).
    void setOffsets(double xOffset, double yOffset);

    bool isValid() const override { return mValid; }
    bool toLatLongHeight(double* latitude, double* longitude, double* altitude, bool addOffset, bool toDegrees,
                         double x, double y, double z) const override;
    bool toXYZ(double* x, double* y, double* z, bool subtractOffset, bool fromDegrees, double latitude,
               double longitude, double altitude) const override;

private:
    struct Proj;

    // Adds the systems of a <coordinatesystems> document; true when the table grew.
    bool loadSystems(const QxDataBuffer& document);
    bool create(const std::string& definition, double xOffset, double yOffset);
    void release();

    bool mValid = false;
    // The projected system puts the poles at infinity (Mercator).
    bool mPolesAtInfinity = false;
    std::map<std::string, std::string> mSystems;
    Proj* mProj;
    double mXOffset = 0.0;
    double mYOffset = 0.0;
};
