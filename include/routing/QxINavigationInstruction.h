#pragma once

#include "foundation/QxPosition.h"
#include "foundation/QxReferenced.h"
#include "routing/QxNearPlace.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// The kind of a navigation instruction. The map view's instruction texts and icons are keyed by the same
// numbers, so the values are fixed.
enum QxManeuverType : int32_t
{
    eUnknown = 0,
    eGoStraight = 1,
    eTurnGentleRight = 2,
    eTurnGentleLeft = 3,
    eTurnRight = 4,
    eTurnLeft = 5,
    eTurnSharpRight = 6,
    eTurnSharpLeft = 7,
    // Only the map view's texts and icons use the next three.
    eUTurnRight = 8,
    eUTurnLeft = 9,
    eStart = 10,
    eEnd = 11,
    eGoUp = 12,
    eGoDown = 13,
    eChangeModality = 14,
    // Another floor at the same height.
    eChangeLayer = 15,
    // The next leg: a destination was reached.
    eWaypoint = 16
};

namespace QxNavigationModule {

// One step of a navigation: a stretch of the route on one floor and modality, ending with a turn or a
// transition (floor, modality, waypoint, arrival). Lengths in metres, times in seconds, positions in the
// scene system with z 0. Fixed once the navigation is built; main thread only.
class QxINavigationInstruction : public QxEngine::QxReferenced
{
public:
    ~QxINavigationInstruction() override = default;

    virtual double getLength() const = 0;
    virtual QxManeuverType getManeuverType() const = 0;
    // Empty when the map gives the floor no name.
    virtual const std::string& getLayerName() const = 0;
    // The middle of the floor's height range.
    virtual float getLayerHeight() const = 0;
    virtual const std::string& getModality() const = 0;
    virtual float getTimeFromStart() const = 0;
    virtual float getTotalTime() const = 0;
    virtual float getRemainingTime() const = 0;
    virtual float getDuration() const = 0;
    virtual uint32_t getIndex() const = 0;
    virtual const QxEngine::QxPosition& getPosition() const = 0;
    // The places around the instruction's end, the inner side of its turn first. Queried on the first call
    // and kept; empty once the navigation or the routing module that would answer is gone.
    virtual std::vector<QxNearPlace> getNearPlaces() const = 0;
    // True for the first instruction of a section and for a transition.
    virtual bool isSectionBoundary() const = 0;
    virtual const std::vector<QxEngine::QxPosition>& getPositions() const = 0;
    // The routing attributes of the edges along the instruction.
    virtual const std::set<std::string>& getAttributes() const = 0;
    // The position, in the route request, of the destination this instruction's leg reaches.
    virtual int32_t getDestinationIndex() const = 0;
};

} // namespace QxNavigationModule
