#pragma once

#include "foundation/QxMatrix.h"
#include "scene/QxICamera.h"

class QxCamera2;

namespace QxEngine {

class QxHandleHost;
class QxPositionToolbox;
class QxSceneHost;

// The engine's camera interface, made and owned by the engine object. Elsewhere in the system the same
// object is the layout manager (QxLayoutManager) and the application layer's QxICamera: one class under
// those names.
//
// It works on the viewer's camera in scene coordinates. After every change it makes (position, heading,
// pitch, field of view) it has the current manipulator take the camera over again (activate), asks the
// viewer for a frame and refreshes its cached viewpoint. The viewer, the manipulator manager and the
// position toolbox are read from the engine object at each call: once the engine context is gone every
// operation leaves the camera alone and getters answer neutral values. Until a dataset is selected
// positions are taken as scene coordinates.
//
// Orientation: heading and pitch are the order-4 Euler angles 0 and -1 of the camera's orientation; its
// direction and up are columns 1 and 2 of the orientation's rotation matrix, its right their cross
// product. Main thread only.
class QxCameraImpl : public QxICamera
{
public:
    // Puts the camera at the origin looking north (+y), up +z, and reads the viewpoint.
    explicit QxCameraImpl(QxHandleHost* engine);
    QxCameraImpl(const QxCameraImpl&) = delete;
    QxCameraImpl& operator=(const QxCameraImpl&) = delete;
    ~QxCameraImpl() override;

    void setPosition(const QxPosition& position) override;
    void setHeading(double degrees) override;
    void setPitch(double degrees) override;
    QxPosition getPosition() override;
    double getHeading() override;
    double getPitch() override;
    void setViewpoint(const QxIViewPoint& viewpoint) override;
    const QxIViewPoint& getViewpoint() override;

    void worldToScreen(const QxPosition& position, double* x, double* y, double* depth) override;
    bool screenToWorld(const double& x, const double& y, QxPosition& result) override;

    bool computeViewpoint(const std::vector<QxPosition>& positions, unsigned top, unsigned bottom, unsigned left,
                          unsigned right, QxIViewPoint& result) override;
    bool computeViewpoint(const std::vector<QxPosition>& positions, unsigned top, unsigned bottom, unsigned left,
                          unsigned right, double pitch, double heading, QxIViewPoint& result) override;
    bool computeViewpoint(const std::vector<QxPosition>& positions, unsigned top, unsigned bottom, unsigned left,
                          unsigned right, double pitch, double heading, double minAltitude, double maxAltitude,
                          QxIViewPoint& result) override;

    double getFieldOfViewX() override;
    double getFieldOfViewY() override;
    void setFieldOfView(double degrees) override;

    bool computeBaseViewpoint(const std::vector<QxPosition>& positions, unsigned top, unsigned bottom,
                              unsigned left, unsigned right, double pitch, double heading,
                              QxIViewPoint& result) override;

private:
    QxSceneHost* getViewer() const;
    QxCamera2* getCamera() const;
    QxPositionToolbox* getToolbox() const;
    QxPosition toScene(const QxPosition& position) const;
    QxPosition fromScene(const QxVec3f& point) const;
    // Direction, up and right from an orientation.
    void orientCamera(const QxQuatf& orientation);
    void changed();
    void refresh();
    bool frameOne(const QxPosition& position, unsigned top, unsigned bottom, unsigned left, unsigned right,
                  double pitch, double heading, QxIViewPoint& result);
    // The current viewpoint into `result`; false.
    bool keepCurrent(QxIViewPoint& result);

    QxHandleHost* mEngine;
    QxIViewPoint mViewpoint;
    QxMatrix4f mViewMatrix;
};

} // namespace QxEngine
