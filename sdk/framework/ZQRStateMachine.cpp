/*
 * Reads the description into one transition table per state, subscribes to the signals those
 * tables name and builds the components. A delivered notification goes from handleNotification to
 * getNextState, which looks its name up in the current state's table, and then to
 * postStateChangeFrom, which queues the state signal and switches mCurrentState. The same signal
 * can therefore lead to different states, or to none, depending on what was delivered before it.
 */
#include "sdk/framework/ZQRStateMachine.h"

#include "framework/ZQRMapView.h"
#include "platform/runtime/NotificationCenter.h"
#include "sdk/framework/ZQRComponent.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateClass.h"
#include "sdk/framework/ZQRStateSignal.h"

#include <nlohmann/json.hpp>

namespace {

// The value at "machine.<key>"; null when the description has none.
const nlohmann::json* machineEntry(const nlohmann::json& data, const char* key)
{
    if (!data.is_object())
        return nullptr;
    auto machine = data.find("machine");
    if (machine == data.end() || !machine->is_object())
        return nullptr;
    auto entry = machine->find(key);
    // The pointer leads into `data` itself, so it is valid only while that value lives unchanged.
    return entry == machine->end() ? nullptr : &*entry;
}

} // namespace

std::shared_ptr<ZQRComponent> ZQRStateMachine::createComponentWithMapView(ZQRMapView* mapView,
                                                                          const nlohmann::json& element)
{
    if (!element.is_object())
        return nullptr;
    auto className = element.find("class");
    if (className == element.end() || !className->is_string())
        return nullptr;
    return ZQRComponentRegistry::shared().create(className->get<std::string>(), mapView, element);
}

ZQRStateMachine::ZQRStateMachine(ZQRMapView* mapView, const nlohmann::json& data)
    : mSender(mapView), mStateData(std::make_unique<const nlohmann::json>(data)), mCurrentState(startState(data))
{
    // Must be set before createComponents runs, which takes the view it hands to each component
    // from getMapView().
    if (mapView)
        mMapView = mapView->getWeakReference();
    createStateDefintions(*mStateData);
    createComponents(*mStateData);
}

ZQRStateMachine::~ZQRStateMachine()
{
    // The subscriptions capture `this`, so they have to end before the tables and the current
    // state they read are destroyed.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // The components go with mComponents, each ending its own subscriptions.
}

// Uses no members, so the constructor can call it in its initialiser list.
int64_t ZQRStateMachine::startState(const nlohmann::json& data)
{
    const nlohmann::json* initial = machineEntry(data, "initialState");
    if (!initial || !initial->is_string())
        return ZQRStateClass::eUnknown;
    return ZQRStateClass::toStateForString(initial->get<std::string>());
}

void ZQRStateMachine::createStateDefintions(const nlohmann::json& data)
{
    const nlohmann::json* transitions = machineEntry(data, "transitions");
    if (!transitions || !transitions->is_object())
        return;
    for (const auto& [stateName, list] : transitions->items())
        forStateStoreTransitions(stateName, list);
}

void ZQRStateMachine::forStateStoreTransitions(const std::string& stateName, const nlohmann::json& transitions)
{
    const int64_t state = ZQRStateClass::toStateForString(stateName);
    // Because eUnknown never gets a table, a machine that starts in it finds no transition for any
    // signal and stays there until postStateChangeFrom is called directly with another state.
    if (state == ZQRStateClass::eUnknown || mStateRepository.count(state) || !transitions.is_array())
        return;
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    TransitionTable table;
    for (const nlohmann::json& transition : transitions) {
        if (!transition.is_object())
            continue;
        auto signal = transition.find("signal");
        if (signal == transition.end() || !signal->is_string())
            continue;
        const std::string& name = signal->get_ref<const std::string&>();
        if (mSender) {
            // One subscription per signal name, however many states name it: one posting, one transition.
            center.removeObserver(this, name, mSender);
            // With two subscriptions for one name, a single posting would run handleNotification
            // twice, the second time against the state the first had just entered.
            center.addObserver(this, name, mSender, [this](const platform::Notification& notification) {
                handleNotification(notification);
            });
        }
        // A missing or non-string "newState" counts as no state: the signal is subscribed but gets
        // no row, and a row an earlier transition made for it in this table stays.
        auto newState = transition.find("newState");
        const int64_t next = newState != transition.end() && newState->is_string()
                                 ? ZQRStateClass::toStateForString(newState->get_ref<const std::string&>())
                                 : int64_t(ZQRStateClass::eUnknown);
        if (next != ZQRStateClass::eUnknown)
            table[name] = next;
    }
    mStateRepository[state] = std::move(table);
}

void ZQRStateMachine::createComponents(const nlohmann::json& data)
{
    if (!data.is_object())
        return;
    auto components = data.find("components");
    if (components == data.end() || !components->is_array())
        return;
    ZQRMapView* mapView = getMapView();
    // While this loop runs, getComponent finds only the components made from earlier elements.
    for (const nlohmann::json& element : *components) {
        if (!element.is_object())
            continue;
        auto id = element.find("id");
        if (id == element.end() || !id->is_string())
            continue;
        // An element whose component cannot be made leaves an earlier one with the same id in
        // place. A replacement is fully constructed before the assignment lets go of its
        // predecessor, so both exist for a moment.
        if (std::shared_ptr<ZQRComponent> component = createComponentWithMapView(mapView, element))
            mComponents[id->get<std::string>()] = std::move(component);
    }
}

void ZQRStateMachine::start()
{
    // Leaves mCurrentState as it is, since the state passed as new is already the current one.
    postStateChangeFrom(ZQRStateClass::eUnknown, mCurrentState);
}

std::shared_ptr<ZQRComponent> ZQRStateMachine::getComponent(const std::string& id) const
{
    auto found = mComponents.find(id);
    return found == mComponents.end() ? nullptr : found->second;
}

void ZQRStateMachine::handleNotification(const platform::Notification& notification)
{
    const int64_t next = getNextState(notification);
    if (next == ZQRStateClass::eUnknown)
        return;
    postStateChangeFrom(mCurrentState, next);
}

int64_t ZQRStateMachine::getNextState(const platform::Notification& notification) const
{
    auto table = mStateRepository.find(mCurrentState);
    if (table == mStateRepository.end())
        return ZQRStateClass::eUnknown;
    // If the table of state 5 holds {"MapTapGesture": 6}, that notification gives 6 in state 5 and
    // 11 (eUnknown) in a state whose table lacks the name.
    auto transition = table->second.find(notification.mName);
    return transition == table->second.end() ? int64_t(ZQRStateClass::eUnknown) : transition->second;
}

void ZQRStateMachine::postStateChangeFrom(int64_t oldState, int64_t newState)
{
    // This only queues the signal, so the assignment below is done before a handler hears of the
    // change. A synchronous posting would run the handlers while mCurrentState still held the old
    // state.
    ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRStateSignal>(oldState, newState),
                                                           getMapView());
    mCurrentState = newState;
}

ZQRMapView* ZQRStateMachine::getMapView() const
{
    // The temporary shared pointer ends with this statement, so the result does not keep the view
    // alive: use it at once and do not store it. It is null without a view or once the view is
    // gone.
    return mMapView.lock().get();
}
