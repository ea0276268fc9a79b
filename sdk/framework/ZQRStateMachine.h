#pragma once
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class ZQRComponent;
class ZQRMapView;

namespace platform {
struct Notification;
}

// Moves the map view's user interface through its states (ZQRStateClass) as the description says, makes
// the layer's top-level components and is the directory through which components find one another by id.
//
// The description (zqr_state_machine.json, parsed) is an object: "machine.initialState", a state name;
// "machine.transitions", state name -> list of {"signal": short name, "newState": state name};
// "components", a list of elements (see ZQRComponent). Construction, in this order: the initial state
// (unknown when missing or no state's name); the transition tables; the components, in list order, each
// kept under its element's "id" (a later one replaces an earlier one). The machine's own subscriptions are
// thus made before any component's.
//
// Transitions: the machine holds exactly one subscription per signal named anywhere in the tables, to that
// signal sent by its map view. A state named "unknown" or by no state's name is ignored, and so is a second
// table of a state already read; in a table, a later transition of the same signal replaces the earlier, and
// one to "unknown" or to no state's name adds nothing (its signal stays subscribed). Malformed parts are
// skipped and the rest kept: a description that is no object, a "transitions" that is no object, a state's
// entry that is no list, a transition that is no map or has no string "signal", an element that is no map
// or has no string "id".
//
// When a subscribed signal is delivered and the current state's table has it, the machine enters the new
// state at once and posts the state signal asynchronously: every other handler of the triggering signal
// runs before any handler of the state signal, and the machine is in the new state when any of those runs.
// Transitions work from construction on; start() only announces the current state (old state unknown).
//
// Ownership and threads: the map view owns the machine and the machine its top-level components; the view is
// held weakly. Without a map view the machine subscribes to nothing. Destruction ends the machine's
// subscriptions, then releases the components. Main thread only.
class ZQRStateMachine
{
public:
    using TransitionTable = std::map<std::string, int64_t>;

    // The component of the element's "class" from the layer's registry (ZQRComponentRegistry), made with the
    // view and the element; null when the element is no map, has no string "class", the class is unknown or
    // its construction fails.
    static std::shared_ptr<ZQRComponent> createComponentWithMapView(ZQRMapView* mapView,
                                                                    const nlohmann::json& element);

    ZQRStateMachine(ZQRMapView* mapView, const nlohmann::json& data);
    ZQRStateMachine(const ZQRStateMachine&) = delete;
    ZQRStateMachine& operator=(const ZQRStateMachine&) = delete;
    virtual ~ZQRStateMachine();

    // Posts the state signal from unknown to the current state.
    void start();
    // The top-level component with that id; null when there is none.
    std::shared_ptr<ZQRComponent> getComponent(const std::string& id) const;
    // The action of every transition subscription.
    void handleNotification(const platform::Notification& notification);
    // The state the notification leads to from the current state; unknown when none.
    int64_t getNextState(const platform::Notification& notification) const;
    // Posts the state signal (asynchronously, the view as sender) and makes `newState` current.
    void postStateChangeFrom(int64_t oldState, int64_t newState);

    ZQRMapView* getMapView() const;
    const nlohmann::json& getStateData() const { return *mStateData; }
    const std::map<std::string, std::shared_ptr<ZQRComponent>>& getComponents() const { return mComponents; }
    const std::map<int64_t, TransitionTable>& getStateRepository() const { return mStateRepository; }
    int64_t getCurrentState() const { return mCurrentState; }

protected:
    // The steps of construction.
    static int64_t startState(const nlohmann::json& data);
    void createStateDefintions(const nlohmann::json& data);
    void forStateStoreTransitions(const std::string& stateName, const nlohmann::json& transitions);
    void createComponents(const nlohmann::json& data);

private:
    std::weak_ptr<ZQRMapView> mMapView;
    // The view's address, the sender of every notification the machine subscribes to; null without a view.
    ZQRMapView* mSender = nullptr;
    std::unique_ptr<const nlohmann::json> mStateData;
    std::map<std::string, std::shared_ptr<ZQRComponent>> mComponents;
    std::map<int64_t, TransitionTable> mStateRepository;
    int64_t mCurrentState;
};
