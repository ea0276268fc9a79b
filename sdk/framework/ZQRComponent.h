#pragma once
#include <nlohmann/json_fwd.hpp>

#include <map>
#include <memory>
#include <string>
#include <string_view>

class ZQRMapView;

namespace platform {
struct Notification;
}

// The base of every component: one concern of the layer (bundle selection, map loading, a screen, a bridge
// behind a public interface), made from an element of the state machine's description, talking to the
// others only through signals.
//
// The element's keys read here: "handles", a list of {"signal": short name}, subscribes the component to
// those signals posted with its map view as sender (a signal listed twice is handled twice); "components",
// a list of elements, makes the component's children through the state machine's factory, each kept under
// its element's "id". Entries that are not maps, a handle without a string "signal" and a child without a
// string "id" are skipped; a child whose class is unknown is not made. A later child with the same id
// replaces the earlier one. Other keys are the subclass's.
//
// Construction order: subscriptions first, then the children (each with its own subscriptions and
// children); the subclass's constructor runs after that and, by convention, calls its own load(). Other
// top-level components may not exist yet then: look them up when a signal is handled, through the map
// view's state machine.
//
// Dispatch: a delivered notification goes to the handler that the component's class (getClassName(),
// overridden by every subclass with its mscClassName) registered for the notification's name in
// ZQRComponentRegistry, called with the signal the notification carries. A subscription without a handler,
// and a notification without a signal, are ignored. While the base is constructed (its children
// included) the component's class is still the base's, which has no handlers: a synchronous signal posted
// then never reaches a subclass whose members do not exist yet.
//
// A component class, in short:
//
//     class ZQRBundleSelector : public ZQRComponent
//     {
//     public:
//         static constexpr std::string_view mscClassName = "ZQRBundleSelector";
//         ZQRBundleSelector(ZQRMapView* mapView, const nlohmann::json& element);   // calls load()
//         std::string_view getClassName() const override { return mscClassName; }
//         static void registerClass(ZQRComponentRegistry& registry);            // listed in addLayerClasses
//         void handleState(const ZQRStateSignal& signal);
//     };
//
// Ownership and threads: a parent owns its children (the state machine owns the top-level components). A
// component holds its map view weakly; without a map view it subscribes to nothing (it would otherwise hear
// every view). Destruction ends every subscription at once: a signal waiting for delivery does not reach a
// destroyed component. Main thread only.
class ZQRComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRComponent";

    ZQRComponent(ZQRMapView* mapView, const nlohmann::json& element);
    ZQRComponent(const ZQRComponent&) = delete;
    ZQRComponent& operator=(const ZQRComponent&) = delete;
    virtual ~ZQRComponent();

    // The name the class is registered under; every subclass answers its own mscClassName.
    virtual std::string_view getClassName() const { return mscClassName; }

    // The map view whose component tree holds this component; null once the view is gone.
    ZQRMapView* getMapView() const;
    // A random UUID made at construction; request signals carry it to name who is to act on the reply.
    const std::string& getID() const { return mID; }
    const std::map<std::string, std::shared_ptr<ZQRComponent>>& getComponents() const { return mComponents; }
    // The direct child with that id; null when there is none.
    std::shared_ptr<ZQRComponent> getComponent(const std::string& id) const;
    // The top-level component of this component's map view with that id (one the state machine made from the
    // description's top level); null without a map view, a state machine or such a component.
    std::shared_ptr<ZQRComponent> getTopLevelComponent(const std::string& id) const;

    // The entry point of every subscription: calls the class's handler for the notification's signal.
    void handleNotification(const platform::Notification& notification);

private:
    std::weak_ptr<ZQRMapView> mMapView;
    std::string mID;
    std::map<std::string, std::shared_ptr<ZQRComponent>> mComponents;
};
