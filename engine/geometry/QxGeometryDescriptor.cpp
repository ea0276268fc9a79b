/*
 * Packs the descriptor's four ramp values into a visibility ramp, narrowing each to float.
 */
#include "objects/QxGeometryDescriptor.h"

namespace Qx3DModule {

QxGeometryDescriptor::~QxGeometryDescriptor() = default;

QxEngine::QxVisibilityRamp QxGeometryDescriptor::getVisibilityRamp() const
{
    return QxEngine::QxVisibilityRamp{float(mStartVisible), float(mFullyVisible), float(mStartInvisible),
                                      float(mFullyInvisible)};
}

} // namespace Qx3DModule
