#include "camera/QxInputEvent.h"

const char* QxInputEvent::getTypeName(unsigned type)
{
    static const char* const names[mscTypeCount] = {
        "None",          "KeyPress",         "KeyRelease",      "TouchPointPress", "TouchPointRelease",
        "TouchPointMove", "Wheel",           "Frame",           "Update",          "GpsCoordinate",
        "CompassHeading", "Accelerometer",   "SynthClick",      "SynthDoubleClick", "TouchCancel"};
    return type < mscTypeCount ? names[type] : "";
}
