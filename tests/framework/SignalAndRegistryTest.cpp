// Signal short names and the form a signal travels in; the registry of component classes and handlers.
#include "ProbeComponents.h"

#include "framework/ZQRMapView.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateMachine.h"
#include "sdk/framework/ZQRStateSignal.h"

#include <gtest/gtest.h>

#include <any>
#include <stdexcept>
#include <string>
#include <vector>

using nlohmann::json;

// The cut takes three characters from the front and six from the back without looking at them.
// "ZQRFrameDrawnSignals" therefore loses "ZQR" and "ignals" and keeps "FrameDrawnS". Names of nine
// characters or fewer, the empty one included, give an empty short name.
TEST(SignalNames, TheShortNameCutsPrefixAndSuffixByPosition)
{
    struct Case
    {
        const char* mClassName;
        const char* mShortName;
    };
    const Case cases[] = {
        {"ZQRStateSignal", "State"},
        {"ZQRMapReadyForPlaceUpdateReplySignal", "MapReadyForPlaceUpdateReply"},
        {"ZQRMapTapGestureSignal", "MapTapGesture"},
        {"ZQRSignal", ""},
        {"Signal", ""},
        {"", ""},
        {"ZQRXSignal", "X"},
        // Named against the rule: the cut shows it.
        {"ZQRFrameDrawnSignals", "FrameDrawnS"},
        {"ABCFrameDrawnEvent", "FrameDraw"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZQRSignal::getSignalName(c.mClassName), c.mShortName) << c.mClassName;
    // The name taken from the type and the one asked of an instance must agree, or a signal would
    // be posted under a different name than the one looked up for its class.
    EXPECT_EQ(ZQRSignal::getSignalName<ZQRStateSignal>(), "State");
    EXPECT_EQ(ZQRStateSignal(1, 2).getName(), "State");
}

// Packs a signal into its dictionary and reads it back. The comparison is of shared pointers, so
// the very same object must come out, not an equal copy.
TEST(SignalNames, ASignalTravelsUnderItsKeyAndOnlyASignalIsFoundThere)
{
    auto signal = std::make_shared<ZQRStateSignal>(3, 4);
    std::map<std::string, std::any> dictionary = signal->getDictionary();
    ASSERT_EQ(dictionary.size(), 1u);
    EXPECT_EQ(dictionary.count("ZQRSignalKey"), 1u);
    EXPECT_EQ(ZQRSignal::getSignal(dictionary), signal);

    EXPECT_FALSE(ZQRSignal::getSignal({}));
    // A foreign value under the right key must read as no signal rather than throw, and a real
    // signal under another key is not searched for.
    EXPECT_FALSE(ZQRSignal::getSignal({{"ZQRSignalKey", std::any(42)}}));
    EXPECT_FALSE(ZQRSignal::getSignal({{"OtherKey", dictionary["ZQRSignalKey"]}}));
    // Not owned by a shared pointer: it cannot travel.
    EXPECT_TRUE(ZQRStateSignal(1, 2).getDictionary().empty());
}

namespace {

// Its constructor fails unless the element has a number under "required". The base constructor has
// finished by then, so a failure also exercises the undoing of what the base set up. It declares
// no handlers, which the test below relies on for the empty list.
class ZQRThrowingComponent : public ZQRComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRThrowingComponent";
    ZQRThrowingComponent(ZQRMapView* mapView, const json& element) : ZQRComponent(mapView, element)
    {
        // As a subclass reading a key of the wrong type would.
        (void)element.at("required").get<int>();
    }
    std::string_view getClassName() const override { return mscClassName; }
};

} // namespace

// Goes from elements that give a component, through those that must give null, to the handler
// lists. The registry is shared, so classes added here are not confined to this test's own
// objects.
TEST(ComponentRegistry, MakesOnlyKnownClassesAndListsTheirHandlersWithTheirBases)
{
    registerProbeClasses();
    ZQRComponentRegistry& registry = ZQRComponentRegistry::shared();
    registry.add<ZQRThrowingComponent>();
    ZQRMapView view{ZQRMapView::WithoutLoad{}};

    EXPECT_TRUE(ZQRStateMachine::createComponentWithMapView(&view, {{"class", "ZQRProbeComponent"}}));
    EXPECT_TRUE(
        ZQRStateMachine::createComponentWithMapView(&view, {{"class", "ZQRThrowingComponent"}, {"required", 1}}));
    // In turn: an unknown class, a known one in the wrong case, a class that is not a string, no
    // class at all, an array instead of an object, and a constructor that throws. The caller gets
    // null for each, and no exception.
    const json unusable[] = {
        {{"class", "ZQRNoSuchComponent"}},
        {{"class", "zqrprobecomponent"}},
        {{"class", 5}},
        {{"id", "x"}},
        json::array({"ZQRProbeComponent"}),
        // Construction fails: no component, no lasting subscription.
        {{"class", "ZQRThrowingComponent"}, {"handles", {{{"signal", "Probe"}}}}},
    };
    for (const json& element : unusable)
        EXPECT_FALSE(ZQRStateMachine::createComponentWithMapView(&view, element)) << element.dump();
    // The failed component's subscription went with it (AddressSanitizer would catch a call into it).
    ZQRNotificationCenter::postSyncNotificationWithSignal(std::make_shared<ZQRProbeSignal>(1), &view);

    // Without a view a component would hear every view's signals: it subscribes to nothing.
    auto viewless = ZQRStateMachine::createComponentWithMapView(
        nullptr, {{"class", "ZQRProbeComponent"}, {"label", "viewless"}, {"handles", {{{"signal", "Probe"}}}}});
    // A missing view does not prevent creation; only the subscription is left out, although the
    // element asks for "Probe".
    ASSERT_TRUE(viewless);
    EXPECT_EQ(viewless->getMapView(), nullptr);
    ZQRNotificationCenter::postSyncNotificationWithSignal(std::make_shared<ZQRProbeSignal>(2), &view);
    // Posted without a view as well, so that a null sender does not match the component's null
    // view.
    ZQRNotificationCenter::postSyncNotificationWithSignal(std::make_shared<ZQRProbeSignal>(3), nullptr);
    EXPECT_TRUE(ProbeLog::take().empty());

    // The lists are in alphabetical order. The child class reports its base's signals too, each
    // once.
    EXPECT_EQ(registry.getHandledSignals("ZQRProbeComponent"), (std::vector<std::string>{"Go", "Probe", "State"}));
    EXPECT_EQ(registry.getHandledSignals("ZQRProbeChildComponent"),
              (std::vector<std::string>{"Go", "Probe", "State"}));
    EXPECT_TRUE(registry.getHandledSignals("ZQRThrowingComponent").empty());
    EXPECT_TRUE(registry.findHandler("ZQRProbeChildComponent", "State"));
    // Signal names are matched with their case, and an unknown class yields no handler rather than
    // an error.
    EXPECT_FALSE(registry.findHandler("ZQRProbeChildComponent", "state"));
    EXPECT_FALSE(registry.findHandler("ZQRNoSuchComponent", "State"));
    EXPECT_TRUE(registry.hasClass("ZQRProbeChildComponent"));
}

// A component and a machine deliberately outlive their view. Both must then return null from
// getMapView instead of a dangling pointer.
TEST(MapViewReference, ComponentsAndTheMachineReadTheViewAsGoneOnceItIsDestroyed)
{
    registerProbeClasses();
    const json description = {{"components", {{{"class", "ZQRProbeComponent"}, {"id", "p"}}}}};
    // The host may keep the view on the stack or in a shared pointer; the reference works for both.
    std::shared_ptr<ZQRComponent> kept;
    // Declared outside the block, so the machine is also destroyed after its view, which its
    // destructor has to cope with.
    std::unique_ptr<ZQRStateMachine> keptMachine;
    {
        // No shared pointer owns this view, so the reference cannot depend on one.
        ZQRMapView onStack{ZQRMapView::WithoutLoad{}};
        keptMachine = std::make_unique<ZQRStateMachine>(&onStack, description);
        kept = keptMachine->getComponent("p");
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->getMapView(), &onStack);
        EXPECT_EQ(keptMachine->getMapView(), &onStack);
    }
    EXPECT_EQ(kept->getMapView(), nullptr);
    EXPECT_EQ(keptMachine->getMapView(), nullptr);

    std::shared_ptr<ZQRMapView> shared = ZQRMapView::initWithoutLoad();
    auto component = ZQRStateMachine::createComponentWithMapView(shared.get(), {{"class", "ZQRProbeComponent"}});
    EXPECT_EQ(component->getMapView(), shared.get());
    // This was the test's only owning pointer. The null that follows shows that the component does
    // not keep its view alive.
    shared.reset();
    EXPECT_EQ(component->getMapView(), nullptr);
}
