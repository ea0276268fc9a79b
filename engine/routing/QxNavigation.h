#pragma once

#include "foundation/QxVector.h"
#include "routing/QxINavigation.h"
#include "routing/QxINavigationInstruction.h"
#include "routing/QxINavigationRequestParameters.h"

#include <cstdint>
#include <memory>
#include <vector>

class QxIMapModule;
class QxIRoutingModule;

namespace QxApplication {
class QxIApplication;
}

namespace QxEngine {
class QxPositionToolbox;
}

namespace QxRoutingModule {
class QxRoute;
}

namespace QxNavigationModule {

class QxNavigationInstruction;

// The navigation the navigation module makes from a request: it builds its instructions once, at
// construction (the merged builder when asked for, or when the mode is automatic and the routing graph
// marks intersections; else the plain one), and then follows the positions fed to it.
//
// The application and its map and routing modules are borrowed, and only while `modulesAlive` holds: the
// navigation module owns that token and drops it when it is deleted, at the unload of the configuration,
// together with the other modules. A navigation that outlives them keeps its instructions and still
// follows positions (taken as scene positions), but finds no near places. Main thread only.
class QxNavigation : public QxINavigation
{
public:
    QxNavigation(QxApplication::QxIApplication* application, const QxINavigationRequestParameters& request,
                 bool intersections, std::weak_ptr<const void> modulesAlive);
    QxNavigation(const QxNavigation&) = delete;
    QxNavigation& operator=(const QxNavigation&) = delete;
    // Unlinks the instructions, which may outlive it.
    ~QxNavigation() override;

    void addListener(const QxEngine::QxRefPtr<QxINavigationListener>& listener) override;
    void removeListener(const QxEngine::QxRefPtr<QxINavigationListener>& listener) override;
    QxEngine::QxConstRefPtr<QxINavigationInstruction> getInstruction(uint32_t index) const override;
    uint32_t getNumberOfInstructions() const override { return uint32_t(mInstructions.size()); }
    void updateCurrentPosition(const QxEngine::QxPosition& position, double value) override;
    const QxEngine::QxPosition& getCurrentPosition() const override { return mCurrentPosition; }
    uint32_t getCurrentInstructionIndex() const override { return mInstructionIndex; }
    const QxEngine::QxPosition& getClosestPositionOnRoute() const override { return mClosestPosition; }
    double getDistanceToRoute() const override { return mDistanceToRoute; }
    uint32_t getNextPositionIndex() const override { return mStepIndex + 1; }
    void setProximityThreshold(double threshold) override { mProximityThreshold = threshold; }
    double getProximityThreshold() const override { return mProximityThreshold; }
    const QxINavigationRequestParameters& getRequestParameters() const override { return mRequest; }
    void notifyComputed(const QxINavigationRequestParameters& request) override;

    // The request's value for the modality of the route, else the type's default; +infinity for a type
    // that is not listed.
    double getModalityParameter(int32_t modalityID, QxModalityParameterType type) const;
    // Straight below the modality's straight angle; gentle below 45 degrees, plain below 135, else sharp;
    // right for positive angles.
    QxManeuverType classifyTurn(int32_t modalityID, double angle) const;
    // Degrees from a to b (unit directions), positive when b lies to the right of a with x east and y
    // north; 180 for opposite directions.
    static double turnAngle(const QxVec3f& a, const QxVec3f& b);
    // Distance from q to the segment S-E (a point when shorter than a millimetre).
    static double distanceToSegment(const QxVec3f& q, const QxVec3f& s, const QxVec3f& e);

    // The instruction's near places from its recorded query; none without a routing module.
    std::vector<QxNearPlace> computeNearPlaces(const QxNavigationInstruction& instruction) const;

    // Null once the modules are gone.
    QxApplication::QxIApplication* getApplication() const;
    QxIMapModule* getMapModule() const;
    QxIRoutingModule* getRoutingModule() const;
    QxEngine::QxPositionToolbox* getPositionToolbox() const;
    // Null when the request has no route (or one the builders cannot read).
    const QxRoutingModule::QxRoute* getRoute() const { return mRoute; }
    std::vector<QxEngine::QxRefPtr<QxNavigationInstruction>>& editInstructions() { return mInstructions; }

private:
    bool inFloor(uint32_t instruction, double z) const;
    void progress(double callerZ);
    void project();
    void notifyNewInstruction(uint32_t index);

    QxApplication::QxIApplication* mApplication;
    std::vector<QxEngine::QxRefPtr<QxNavigationInstruction>> mInstructions;
    std::vector<QxEngine::QxRefPtr<QxINavigationListener>> mListeners;
    QxEngine::QxPosition mCurrentPosition;
    QxVec3f mCurrentPoint;
    QxEngine::QxPosition mClosestPosition;
    QxVec3f mClosestPoint;
    double mDistanceToRoute = 0.0;
    uint32_t mInstructionIndex = 0;
    // A step runs from planar point j to j + 1 of the current instruction.
    uint32_t mStepIndex = 0;
    bool mNearStepEnd = false;
    QxIMapModule* mMapModule = nullptr;
    QxIRoutingModule* mRoutingModule = nullptr;
    std::weak_ptr<const void> mModulesAlive;
    double mProximityThreshold = 2.5;
    QxINavigationRequestParameters mRequest;
    QxEngine::QxRefPtr<QxRoutingModule::QxIRoute> mRouteHolder;
    const QxRoutingModule::QxRoute* mRoute = nullptr;
};

} // namespace QxNavigationModule
