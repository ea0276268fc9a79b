#pragma once

#include "application/QxI3DModule.h"
#include "objects/Qx3DModuleModelManager.h"

namespace QxEngine {
class QxHandleHost;
}

namespace Qx3DModule {

// The engine's 3D module. Points, lines and links are made by the instance factory from descriptors; the
// module's presence is what lets them be made. It holds the public model manager.
class Qx3DModuleImpl : public QxI3DModule
{
public:
    // Without an engine the model manager makes nothing.
    Qx3DModuleImpl() = default;
    // The model manager reads archives through the engine's viewer; the engine must outlive its use.
    explicit Qx3DModuleImpl(QxEngine::QxHandleHost* engine);
    Qx3DModuleImpl(const Qx3DModuleImpl&) = delete;
    Qx3DModuleImpl& operator=(const Qx3DModuleImpl&) = delete;
    ~Qx3DModuleImpl() override = default;

    const std::string& getName() const override;
    QxModelManager* getModelManager() override { return &mModelManager; }

private:
    QxModelManager mModelManager;
};

} // namespace Qx3DModule
