/*
 * Builds a component tree from a JSON element and routes notifications into it. The constructor
 * subscribes `this` to the default notification center, then has the state machine make the
 * children, whose base constructors do the same in turn. Each delivery enters handleNotification,
 * which pairs the class name with the notification's name to find a handler in the shared
 * registry. The subscriptions hold a raw `this`, so they must end in the destructor.
 */
#include "sdk/framework/ZQRComponent.h"

#include "framework/ZQRMapView.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/text/Uuid.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRSignal.h"
#include "sdk/framework/ZQRStateMachine.h"

#include <nlohmann/json.hpp>

ZQRComponent::ZQRComponent(ZQRMapView* mapView, const nlohmann::json& element) : mID(platform::makeUuid())
{
    if (mapView)
        mMapView = mapView->getWeakReference();
    // The ID and the map view are set before this return, so an element that is not a map still
    // gives a component, just one without subscriptions or children.
    if (!element.is_object())
        return;

    auto handles = element.find("handles");
    if (mapView && handles != element.end() && handles->is_array()) {
        platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
        for (const nlohmann::json& handle : *handles) {
            if (!handle.is_object())
                continue;
            auto signal = handle.find("signal");
            if (signal == handle.end() || !signal->is_string())
                continue;
            center.addObserver(
                this, signal->get<std::string>(), mapView,
                [this](const platform::Notification& notification) { handleNotification(notification); });
        }
    }

    auto components = element.find("components");
    // Children are made even without a map view; the factory is then passed the same null.
    if (components != element.end() && components->is_array()) {
        for (const nlohmann::json& child : *components) {
            if (!child.is_object())
                continue;
            auto id = child.find("id");
            if (id == child.end() || !id->is_string())
                continue;
            // A child the factory does not make is not entered, so an earlier child under the same
            // id stays.
            if (std::shared_ptr<ZQRComponent> component =
                    ZQRStateMachine::createComponentWithMapView(mapView, child))
                mComponents[id->get<std::string>()] = std::move(component);
        }
    }
}

ZQRComponent::~ZQRComponent()
{
    // Before the children go: no delivery reaches this component once this returns (the subclass is gone
    // already; a delivery in between finds the base's class, which has no handlers).
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

ZQRMapView* ZQRComponent::getMapView() const
{
    // The temporary shared pointer ends with this statement, so the raw pointer returned does not
    // keep the view alive and is not for storing.
    return mMapView.lock().get();
}

std::shared_ptr<ZQRComponent> ZQRComponent::getComponent(const std::string& id) const
{
    auto found = mComponents.find(id);
    return found == mComponents.end() ? nullptr : found->second;
}

std::shared_ptr<ZQRComponent> ZQRComponent::getTopLevelComponent(const std::string& id) const
{
    ZQRMapView* mapView = getMapView();
    ZQRStateMachine* machine = mapView ? mapView->getMStateMachine() : nullptr;
    return machine ? machine->getComponent(id) : nullptr;
}

void ZQRComponent::handleNotification(const platform::Notification& notification)
{
    // Holding the shared pointer keeps the handler callable to its end, even if the registry
    // replaces it during the call.
    std::shared_ptr<const ZQRComponentRegistry::Handler> handler =
        ZQRComponentRegistry::shared().findHandler(getClassName(), notification.mName);
    if (!handler)
        return;
    std::shared_ptr<const ZQRSignal> signal = ZQRSignal::getSignal(notification.mUserInfo);
    if (!signal)
        return;
    // The handler may destroy this component (unloading the map does): nothing of it is touched afterwards.
    (*handler)(*this, *signal);
}
