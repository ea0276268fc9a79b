/*
 * Looks up the printable name of an input event type.
 */
#include "camera/QxInputEvent.h"

namespace {

// Indexed by the enumerator's value, so the order must match QxInputEvent::Type.
const char* const mscTypeNames[QxInputEvent::mscTypeCount] = {
    "eNone",           "eKeyPress",      "eKeyRelease", "eTouchPointPress",  "eTouchPointRelease",
    "eTouchPointMove", "eWheel",         "eFrame",      "eUpdate",           "eGpsCoordinate",
    "eCompassHeading", "eAccelerometer", "eSynthClick", "eSynthDoubleClick", "eTouchCancel"};

} // namespace

const char* QxInputEvent::getTypeName(int type)
{
    return type >= 0 && type < mscTypeCount ? mscTypeNames[type] : "";
}
