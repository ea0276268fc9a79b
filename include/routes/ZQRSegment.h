#pragma once
#include "framework/ZQRPosition.h"
#include "routes/ZQRFloorTransitionType.h"

#include <cstdint>
#include <string>
#include <vector>

// One navigation instruction's part of a computed route: its public maneuver type, how it changes floor,
// its duration (seconds), length (metres) and path. A value fixed at creation; copies are independent.
//
// Equality (isEqualToSegment): equal maneuver and floor transition types, equal transition identifiers,
// durations and lengths each within 0.0001, and paths of equal positions element by element.
class ZQRSegment
{
public:
    ZQRSegment(int64_t maneuverType, int64_t floorTransitionType, std::string floorTransitionId, double duration,
               double length, std::vector<ZQRPosition> path);

    int64_t getManeuverType() const { return mManeuverType; }
    int64_t getFloorTransitionType() const { return mFloorTransitionType; }
    // The instruction's attribute name that names no transition type; empty when none.
    const std::string& getFloorTransitionId() const { return mFloorTransitionId; }
    double getDuration() const { return mDuration; }
    double getLength() const { return mLength; }
    const std::vector<ZQRPosition>& getPath() const { return mPath; }

    bool isEqualToSegment(const ZQRSegment& other) const;
    bool operator==(const ZQRSegment& other) const { return isEqualToSegment(other); }

private:
    int64_t mManeuverType;
    int64_t mFloorTransitionType;
    std::string mFloorTransitionId;
    double mDuration;
    double mLength;
    std::vector<ZQRPosition> mPath;
};
