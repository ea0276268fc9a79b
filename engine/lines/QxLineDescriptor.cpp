/*
 * Creates and copies line descriptors, and passes a descriptor on to the line builder when the
 * instance factory is asked for a line.
 */
#include "objects/QxLineDescriptor.h"

#include "archive/QxInstanceFactory.h"
#include "lines/QxLineBuilder.h"
#include "objects/QxLine.h"
#include "renderer/QxITexture.h"

namespace Qx3DModule {

QxEngine::QxRefPtr<QxLineDescriptor> QxLineDescriptor::create()
{
    return QxEngine::QxRefPtr<QxLineDescriptor>(new QxLineDescriptor());
}

QxLineDescriptor::QxLineDescriptor() = default;

QxLineDescriptor::~QxLineDescriptor() = default;

QxEngine::QxRefPtr<QxLineDescriptor> QxLineDescriptor::copy() const
{
    return QxEngine::QxRefPtr<QxLineDescriptor>(new QxLineDescriptor(*this));
}

QxEngine::QxRefPtr<QxLineDescriptor> QxLineDescriptor::clone() const
{
    return copy();
}

} // namespace Qx3DModule

namespace QxEngine {

QxRefPtr<Qx3DModule::QxLine>
QxInstanceFactory::instantiate(const QxConstRefPtr<Qx3DModule::QxLineDescriptor>& descriptor) const
{
    // The builder takes the descriptor by reference, so a null one has to stop here; a factory
    // without an engine gives null as well.
    if (!descriptor || !mEngine)
        return nullptr;
    return QxLineBuilder::build(*descriptor, mEngine);
}

} // namespace QxEngine
