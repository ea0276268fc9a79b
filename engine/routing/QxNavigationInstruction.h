#pragma once

#include "foundation/QxVector.h"
#include "routing/QxINavigationInstruction.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace QxNavigationModule {

class QxInstructionBuilder;
class QxNavigation;

// An instruction as the builders make it. The near places are not queried while building: the builder
// records the query's direction and turn angle, and the first getNearPlaces runs it through the
// navigation. The navigation is borrowed; it clears the link when it goes, after which the instruction
// answers no near places it had not already found.
class QxNavigationInstruction : public QxINavigationInstruction
{
public:
    QxNavigationInstruction() = default;

    double getLength() const override { return mLength; }
    QxManeuverType getManeuverType() const override { return mManeuverType; }
    const std::string& getLayerName() const override { return mLayerName; }
    float getLayerHeight() const override { return (mFloorMin + mFloorMax) * 0.5f; }
    const std::string& getModality() const override { return mModalityName; }
    float getTimeFromStart() const override { return mTimeFromStart; }
    float getTotalTime() const override { return mTotalTime; }
    float getRemainingTime() const override { return mTotalTime - mTimeFromStart; }
    float getDuration() const override { return mDuration; }
    uint32_t getIndex() const override { return mIndex; }
    const QxEngine::QxPosition& getPosition() const override { return mStartPosition; }
    std::vector<QxNearPlace> getNearPlaces() const override;
    bool isSectionBoundary() const override { return mSectionBoundary; }
    const std::vector<QxEngine::QxPosition>& getPositions() const override { return mPositions; }
    const std::set<std::string>& getAttributes() const override { return mAttributeNames; }
    int32_t getDestinationIndex() const override { return mDestinationIndex; }

    float getLengthFromStart() const { return mLengthFromStart; }
    int32_t getFloorID() const { return mFloorID; }
    int32_t getModalityID() const { return mModalityID; }
    const std::vector<QxVec3f>& getPlanarPoints() const { return mPlanarPoints; }
    float getFloorMin() const { return mFloorMin; }
    float getFloorMax() const { return mFloorMax; }
    // The recorded query arguments: the reversed direction of travel at the end and the turn angle there.
    const QxVec3f& getNearPlacesDirection() const { return mNearPlacesDirection; }
    double getNearPlacesTurnAngle() const { return mNearPlacesTurnAngle; }

private:
    friend class QxInstructionBuilder;
    friend class QxNavigation;

    double mLength = 0.0;
    QxManeuverType mManeuverType = eUnknown;
    QxEngine::QxPosition mStartPosition;
    std::vector<QxEngine::QxPosition> mPositions;
    // x, y and the middle height of the floor, parallel to the positions.
    std::vector<QxVec3f> mPlanarPoints;
    QxVec3f mStartPoint;
    uint32_t mIndex = 0;
    std::string mLayerName;
    int32_t mFloorID = -1;
    float mFloorMin = 0.0f;
    float mFloorMax = 0.0f;
    bool mSectionBoundary = false;
    QxVec3f mNearPlacesDirection;
    double mNearPlacesTurnAngle = 0.0;
    QxNavigation* mNavigation = nullptr;
    // Found on the first request.
    mutable std::vector<QxNearPlace> mNearPlaces;
    mutable bool mNearPlacesComputed = false;
    std::set<std::string> mAttributeNames;
    std::set<int32_t> mAttributeIDs;
    std::string mModalityName;
    int32_t mModalityID = 0;
    int32_t mDestinationIndex = 0;
    float mDuration = 0.0f;
    float mTimeFromStart = 0.0f;
    float mLengthFromStart = 0.0f;
    float mTotalTime = 0.0f;
};

} // namespace QxNavigationModule
