#pragma once

class QxCamera2;
class QxIProjectionXform;
class QxXmlNode;

namespace QxEngine {

// The "camera" element of a configuration or of a dataset, which places the camera where the map opens.
class QxCameraElement
{
public:
    // Places the camera from the first node of the selection, when there is one ("@x" and "@y" together,
    // else "@lat" and "@lon" through the projection; "@height"; "@yaw", "@pitch", "@roll" in degrees, each
    // defaulting to the camera's current angle). Angles 0 look along +y with +z up; yaw turns about +z,
    // pitch raises the view towards +z, roll turns about +y after both. False without a camera or a node,
    // or when a geographic position cannot be converted (no projection): the position then keeps x and y,
    // while the height and the angles still apply.
    static bool apply(QxXmlNode selection, const QxIProjectionXform* projection, QxCamera2* camera);
};

} // namespace QxEngine
