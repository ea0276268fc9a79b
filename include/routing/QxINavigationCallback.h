#pragma once

#include "foundation/QxReferenced.h"

#include <cstdint>

namespace QxNavigationModule {

class QxINavigation;

// Told by the navigation module when the navigation of a request that carries it is made.
class QxINavigationCallback : public QxEngine::QxReferenced
{
public:
    ~QxINavigationCallback() override = default;

    // Status 0. True when the receiver takes the navigation: its listeners then hear the first instruction.
    virtual bool onNavigationComputed(int32_t status, const QxEngine::QxRefPtr<QxINavigation>& navigation) = 0;
};

} // namespace QxNavigationModule
