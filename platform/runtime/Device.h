#pragma once

#include <string>

namespace platform {

// The device the program runs on, as far as the layer asks about it: how it is held, and what it is. Headless
// there is no sensor: the host (or a test) reports the orientation. Main thread only.
class Device
{
public:
    // The orientations, as the platform numbers them.
    enum Orientation : int
    {
        eUnknown = 0,
        ePortrait = 1,
        ePortraitUpsideDown = 2,
        eLandscapeLeft = 3,
        eLandscapeRight = 4,
        eFaceUp = 5,
        eFaceDown = 6
    };
    // Posted on the default notification centre, with the device as sender, after each change of the
    // orientation while notifications are being generated.
    static constexpr const char* mscOrientationDidChangeNotification = "DeviceOrientationDidChangeNotification";

    // The one device, made at the first call.
    static Device& currentDevice();

    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // eUnknown until the host reports one.
    int getOrientation() const { return mOrientation; }
    // A value outside 0 to 6 is ignored; the same value again changes nothing and posts nothing.
    void setOrientation(int orientation);

    // Counted: notifications are posted while more begins than ends were asked for; an end without a begin
    // is ignored.
    void beginGeneratingDeviceOrientationNotifications() { ++mGenerators; }
    void endGeneratingDeviceOrientationNotifications();
    bool isGeneratingDeviceOrientationNotifications() const { return mGenerators > 0; }

    // What the system says about the machine (uname), read at each call: the kind of device (the system's
    // name, "Linux"), the device's own name (the host name), the system's version (its release) and the
    // hardware identifier ("x86_64"). "" when the system does not say. The localised kind is the kind: the
    // system has no other text for it.
    std::string getModel() const;
    std::string getLocalizedModel() const { return getModel(); }
    std::string getName() const;
    std::string getSystemVersion() const;
    std::string getMachine() const;

private:
    Device() = default;

    int mOrientation = eUnknown;
    int mGenerators = 0;
};

} // namespace platform
