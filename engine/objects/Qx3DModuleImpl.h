#pragma once

#include "application/QxI3DModule.h"

namespace Qx3DModule {

// The engine's 3D module. Points, lines and links are made by the instance factory from descriptors; the
// module's presence is what lets them be made.
class Qx3DModuleImpl : public QxI3DModule
{
public:
    Qx3DModuleImpl() = default;
    Qx3DModuleImpl(const Qx3DModuleImpl&) = delete;
    Qx3DModuleImpl& operator=(const Qx3DModuleImpl&) = delete;
    ~Qx3DModuleImpl() override = default;

    const std::string& getName() const override;
};

} // namespace Qx3DModule
