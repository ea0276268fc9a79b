#pragma once

#include "foundation/QxPosition.h"
#include "foundation/QxReferenced.h"

#include <cstdint>

namespace QxNavigationModule {

class QxINavigation;

// Hears a navigation follow the positions fed to it. Called synchronously from the feeding call.
class QxINavigationListener : public QxEngine::QxReferenced
{
public:
    ~QxINavigationListener() override = default;

    // The position and the value exactly as the caller gave them.
    virtual void notifyPositionUpdated(const QxEngine::QxConstRefPtr<QxINavigation>& navigation,
                                       const QxEngine::QxPosition& position, double value) = 0;
    // The instruction of this index became the current one.
    virtual void notifyNewInstruction(const QxEngine::QxConstRefPtr<QxINavigation>& navigation,
                                      uint32_t index) = 0;
};

} // namespace QxNavigationModule
