/*
 * Creates icon marker descriptors on the heap and hands each out already held by a counted
 * reference.
 */
#include "objects/QxIconMarkerDescriptor.h"

#include "renderer/QxITexture.h"

namespace Qx3DModule {

QxEngine::QxRefPtr<QxIconMarkerDescriptor> QxIconMarkerDescriptor::create()
{
    return QxEngine::QxRefPtr<QxIconMarkerDescriptor>(new QxIconMarkerDescriptor());
}

QxIconMarkerDescriptor::QxIconMarkerDescriptor() = default;

QxIconMarkerDescriptor::~QxIconMarkerDescriptor() = default;

} // namespace Qx3DModule
