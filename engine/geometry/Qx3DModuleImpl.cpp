#include "geometry/Qx3DModuleImpl.h"

namespace Qx3DModule {

Qx3DModuleImpl::Qx3DModuleImpl(QxEngine::QxHandleHost* engine)
{
    mModelManager.setEngine(engine);
}

const std::string& Qx3DModuleImpl::getName() const
{
    // A function-local static: its first construction is guarded, so concurrent first calls make it once.
    static const std::string name("3D");
    return name;
}

} // namespace Qx3DModule
