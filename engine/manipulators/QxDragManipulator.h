#pragma once

#include "manipulators/QxManipulator.h"

#include <cstdint>
#include <map>

class QxXmlNode;

// The "2D" manipulator: an orbit camera around a target point on the ground (z = 0), placed by heading
// (degrees; a larger heading turns the view toward -x), pitch (degrees; negative looks down) and distance,
// each with a velocity that decays after the fingers are lifted. One finger drags the target over the
// ground; two fingers tilt the pitch, turn the heading and change the distance.
//
// Distances are kept as square roots: a stored distance r puts the eye r * r from the target, and the
// distance limits are the roots of the configured ones. The box bounds the target in x and y and the
// camera's height in z: a pitch or a distance that would put the camera outside the height range is
// refused. Velocities are taken from samples of the last 0.2 s of a gesture and capped (5000 scene units
// per second for the pan, 1000 per second for the others). Times are the engine clock's
// (Qx::getTimeMicroseconds). It uses neither the base's pose nor its modifiers. Main thread only.
class QxDragManipulator : public QxManipulator
{
public:
    explicit QxDragManipulator(QxApplication::QxIApplication* application);
    ~QxDragManipulator() override;

    std::string getName() const override { return "2D"; }
    // The x and y range of the positions; the top is the highest of them or, with fitTopToView, the
    // height from which they are all seen (which also becomes the largest distance). False without a
    // position toolbox and for an empty list.
    bool setBoundingBoxFromPositions(const std::vector<QxEngine::QxPosition>& positions,
                                     bool fitTopToView) override;
    // Two-finger turning on or off.
    void setOption(bool option) override { mDoubleFingerYawing = option; }
    // Reads "./qxDragManipulator" (or, failing that, converts "./qx2DManipulator") under the selected
    // dataset's node, then under the configuration's root; then bounds the target by the dataset's extent
    // and the camera's height by the distance range.
    void configure(QxEngine::QxSceneHost* viewer) override;
    // Update events move the camera by the velocities left (true); key releases are taken (true); touches
    // go to the base's tracking and gestures.
    bool handleEvent(QxInputEvent* event) override;
    void deactivate() override;
    // Takes the camera over: the target is where the line of sight meets the ground, the heading and pitch
    // the camera's, the velocities 0. A line of sight that never meets the ground (level or upward) keeps
    // the orbit as it was and leaves the camera alone.
    void activate() override;
    bool hasBoundingBox() const override { return true; }
    bool getSceneBoundingBox(QxVec3f& min, QxVec3f& max) const override;
    // Stored as given (no order check); takes effect at the next camera placement, which it asks for by
    // setting the camera's position again through the engine's layout manager.
    bool setSceneBoundingBox(const QxVec3f& min, const QxVec3f& max) override;

    void onSingleTouchMove(const QxVec2f& current, const QxVec2f& previous, QxInputEvent* event) override;
    void onMultiTouchMove(const QxVec2f current[2], const QxVec2f previous[2], QxInputEvent* event) override;
    void onSingleTouchBegin() override;
    void onSingleTouchEnd() override;
    void onMultiTouchBegin() override;
    void onMultiTouchEnd() override;

    // Degrees.
    float getHeading() const { return mHeading; }
    float getPitch() const { return mPitch; }
    float getMinPitch() const { return mMinPitch; }
    float getMaxPitch() const { return mMaxPitch; }
    // Square roots of eye distances.
    float getDistance() const { return mDistance; }
    float getMinDistance() const { return mMinDistance; }
    float getMaxDistance() const { return mMaxDistance; }
    const QxVec3f& getTarget() const { return mTarget; }
    // Scene units per second.
    const QxVec3f& getPanVelocity() const { return mPanVelocity; }
    // Degrees per second.
    float getHeadingVelocity() const { return mHeadingVelocity; }
    float getPitchVelocity() const { return mPitchVelocity; }
    // Roots per second.
    float getZoomVelocity() const { return mZoomVelocity; }
    float getPanDamping() const { return mPanDamping; }
    float getPanSensitivity() const { return mPanSensitivity; }
    float getYawDamping() const { return mYawDamping; }
    float getPitchDamping() const { return mPitchDamping; }
    float getPitchSensitivity() const { return mPitchSensitivity; }
    float getZoomDamping() const { return mZoomDamping; }
    float getZoomSensitivity() const { return mZoomSensitivity; }
    bool isDoubleFingerYawing() const { return mDoubleFingerYawing; }
    bool isDoubleFingerPitching() const { return mDoubleFingerPitching; }
    bool isPanning() const { return mPanning; }
    bool isMultiTouch() const { return mMultiTouch; }

    // Accepted only when the camera height it gives lies within the box's height range.
    bool setPitch(float degrees);
    bool setDistance(float root);
    // Lets the velocities act for the time since the last placement, then places the camera.
    void updateCamera();
    // For each update event: updateCamera while a velocity is left that no finger holds back.
    void stepInertia();

private:
    struct Placement
    {
        QxVec3f mDirection;
        QxVec3f mUp;
        QxVec3f mRight;
        QxVec3f mPosition;
    };
    Placement place(float heading, float pitch, float root) const;
    bool isHeightInBox(float pitch, float root) const;
    void clampTarget();
    void readDragElement(const QxXmlNode& element);
    void convertOldElement(const QxXmlNode& element);
    void readPitchLimits(const QxXmlNode& element);

    uint64_t mSampleWindow = 200000;
    float mPitch = -30.0f;
    float mMinPitch = -90.0f;
    float mMaxPitch = 90.0f;
    float mPitchVelocity = 0.0f;
    float mHeading = 125.0f;
    float mHeadingVelocity = 0.0f;
    float mDistance = 10.0f;
    float mMinDistance = 3.1622777f;
    float mMaxDistance = 28.284271f;
    float mYawDamping = 6.0f;
    float mPitchDamping = 6.0f;
    float mPanDamping = 16.0f;
    float mZoomVelocity = 0.0f;
    float mZoomDamping = 6.0f;
    float mPanSensitivity = 2.0f;
    float mPitchSensitivity = 1.0f;
    float mZoomSensitivity = 1.0f;
    float mPanDampingSum = 0.0f;
    QxVec3f mTarget;
    QxVec3f mBoxMin;
    QxVec3f mBoxMax;
    QxVec3f mPanVelocity;
    std::map<uint64_t, QxVec3f> mPanSamples;
    std::map<uint64_t, float> mPitchSamples;
    std::map<uint64_t, float> mHeadingSamples;
    std::map<uint64_t, float> mDistanceSamples;
    uint64_t mLastUpdateTime;
    bool mPanning = false;
    bool mMultiTouch = false;
    bool mDoubleFingerYawing = false;
    bool mDoubleFingerPitching = false;
};
