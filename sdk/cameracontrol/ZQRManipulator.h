#pragma once
#include "sdk/framework/ZQRComponent.h"

#include <limits>
#include <memory>

class QxManipulator;
class ZQRCameraViewpoint;
class ZQRComponentRegistry;
class ZQRDatasetSelectedSignal;
class ZQREAGLView;
class ZQRMapLoadedSignal;
class ZQRPlaceDataLoadedSignal;
class ZQRPoiDao;
class ZQRPositionUtils;
class ZQRPositionUtilsReadySignal;
class ZQRSurfaceStableSignal;

// Fits the engine's drag manipulator (the one named "2D") to the venue: on every surface-stable signal (and
// at dataset selection) it
// confines the camera to the outline of the map's place "limits" and reads back the altitude range the
// manipulator then allows, which the camera manager takes as the map's own range. Announces itself with
// ZQRManipulatorReadySignal when the map has loaded, whether or not the engine has a "2D" manipulator.
//
// The manipulator belongs to the engine view's application: it is used only while that view lives (held
// weakly here). Altitudes in metres. Main thread only, like the engine.
class ZQRManipulator : public ZQRComponent, public std::enable_shared_from_this<ZQRManipulator>
{
public:
    static constexpr std::string_view mscClassName = "ZQRManipulator";
    // The place whose outline bounds the camera.
    static constexpr const char* mscLimitsPlaceID = "limits";
    static constexpr const char* mscDragManipulatorName = "2D";

    // Calls load().
    ZQRManipulator(ZQRMapView* mapView, const nlohmann::json& element);
    ~ZQRManipulator() override;
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    // The range 0 to +infinity.
    void load();

    void handleMapLoaded(const ZQRMapLoadedSignal& signal);
    void handlePositionUtilsReady(const ZQRPositionUtilsReadySignal& signal);
    void handlePlaceDataLoaded(const ZQRPlaceDataLoadedSignal& signal);
    void handleSurfaceStable(const ZQRSurfaceStableSignal& signal);
    // Fits again: here the surface settles before the dataset is selected, and the engine sets the drag
    // box up with the dataset, so a fit at surface-stable alone would find no box and leave the range
    // 0 to +infinity. The explore solver waits for this signal too, so the first move sees the range.
    void handleDatasetSelected(const ZQRDatasetSelectedSignal& signal);

    // Whether the ground point the viewpoint looks at lies inside the drag manipulator's box; false without
    // position utilities or a box.
    bool isCameraViewpointWithinBoundaries(const ZQRCameraViewpoint& viewpoint) const;
    // Each fit starts from the box the previous one left.
    void adjustManipulatorBoundingBoxAndRetrieveAltitudeRange();
    // The box's lower and upper altitudes, when the manipulator has a box; otherwise the range stays.
    void retrieveManipulatorAltitudeRange();

    double getMinAltitude() const { return mMinAltitude; }
    void setMinAltitude(double altitude) { mMinAltitude = altitude; }
    double getMaxAltitude() const { return mMaxAltitude; }
    void setMaxAltitude(double altitude) { mMaxAltitude = altitude; }
    // Null without a "2D" manipulator or once the engine view is gone.
    QxManipulator* getM2DManipulator() const;

private:
    std::weak_ptr<ZQREAGLView> mQxEAGLView;
    QxManipulator* m2DManipulator = nullptr;
    double mMinAltitude = 0.0;
    double mMaxAltitude = std::numeric_limits<double>::infinity();
    std::weak_ptr<ZQRPositionUtils> mPositionUtils;
    std::weak_ptr<ZQRPoiDao> mPoiDao;
};
