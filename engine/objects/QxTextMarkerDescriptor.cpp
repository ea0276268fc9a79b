/*
 * Creates descriptors on the heap and hands them out already held by a counted reference.
 */
#include "objects/QxTextMarkerDescriptor.h"

namespace Qx3DModule {

QxEngine::QxRefPtr<QxTextMarkerDescriptor> QxTextMarkerDescriptor::create()
{
    return QxEngine::QxRefPtr<QxTextMarkerDescriptor>(new QxTextMarkerDescriptor());
}

QxTextMarkerDescriptor::QxTextMarkerDescriptor() = default;

QxTextMarkerDescriptor::~QxTextMarkerDescriptor() = default;

} // namespace Qx3DModule
