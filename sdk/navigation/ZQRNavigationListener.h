#pragma once
#include "routing/QxINavigationListener.h"

#include <memory>

class ZQRNavigationController;

// The navigation controller's ear on the engine navigation: a new instruction reached by the user's position
// becomes a ZQRInstructionRequestSignal, posted asynchronously with the controller's map view as sender, so
// that the engine's choice takes the same path as the user's and never acts inside the engine's call.
//
// Holds the controller weakly: a navigation that outlives the controller keeps the listener, which then posts
// nothing. Main thread only (the engine calls it from updateCurrentPosition).
class ZQRNavigationListener : public QxNavigationModule::QxINavigationListener
{
public:
    ZQRNavigationListener() = default;

    void setController(std::weak_ptr<ZQRNavigationController> controller) { mController = std::move(controller); }

    // Does nothing: the controller follows instructions, not positions.
    void notifyPositionUpdated(const QxEngine::QxConstRefPtr<QxNavigationModule::QxINavigation>& navigation,
                               const QxEngine::QxPosition& position, double value) override;
    void notifyNewInstruction(const QxEngine::QxConstRefPtr<QxNavigationModule::QxINavigation>& navigation,
                              uint32_t index) override;

private:
    std::weak_ptr<ZQRNavigationController> mController;
};
