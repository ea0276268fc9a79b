#pragma once

#include "foundation/QxReferenced.h"

#include <cstdint>
#include <map>
#include <string>

namespace QxRoutingModule {
class QxIRoute;
}

namespace QxNavigationModule {

class QxINavigationCallback;

// Per-modality settings of the instruction builders; a type without a value in a request reads its
// default.
enum QxModalityParameterType : int32_t
{
    // Degrees (default 30): a turn whose absolute angle is below this goes straight on.
    eStraightAngle = 0,
    // Metres (default 2): a point no farther than this from the line through the two before it lies on a
    // straight stretch (plain builder).
    eMaxDeviation = 1,
    // Metres (default 10): how far an instruction looks for its near places.
    eNearPlacesRadius = 2,
    // Metres (default 0): how long an instruction must be before a turn may end it (plain builder).
    eMinInstructionLength = 3
};

// What a navigation is made from. A copy shares the callback and the route.
struct QxINavigationRequestParameters
{
    enum InstructionMode
    {
        // The merged builder when the routing graph marks intersections, else the plain one.
        eAutomatic = 0,
        // Turns found by geometry alone; also any value that is not listed.
        ePlain = 1,
        // Turns only at intersections.
        eMerged = 2
    };

    QxINavigationRequestParameters();
    QxINavigationRequestParameters(const QxINavigationRequestParameters& other);
    QxINavigationRequestParameters& operator=(const QxINavigationRequestParameters& other);
    ~QxINavigationRequestParameters();

    // May be null.
    QxEngine::QxRefPtr<QxINavigationCallback> mCallback;
    QxEngine::QxRefPtr<QxRoutingModule::QxIRoute> mRoute;
    // No separate instruction at the end of a section: the caller tells floor, modality and waypoint
    // changes from neighbouring instructions.
    bool mSkipTransitionInstructions = false;
    // Modality name -> parameter type -> value.
    std::map<std::string, std::map<int32_t, double>> mModalityParameters;
    int32_t mInstructionMode = eAutomatic;
    // Merged builder: also turn at the second point of the route and of every leg.
    bool mTurnsAtLegStarts = false;
};

} // namespace QxNavigationModule
