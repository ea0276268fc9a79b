// The state machine over small descriptions: initial state, transitions and their announcement, the order
// of handlers around a transition, malformed descriptions, and the component tree it makes.
#include "ProbeComponents.h"

#include "framework/ZQRMapView.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateClass.h"
#include "sdk/framework/ZQRStateMachine.h"
#include "sdk/framework/ZQRStateSignal.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

using nlohmann::json;
using platform::RunLoop;

namespace {

class StateMachine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerProbeClasses();
        // The shared loop is emptied before the log is, so lines from work that an earlier test
        // left behind are thrown away too.
        RunLoop::main().runUntilIdle();
        ProbeLog::take();
    }
    void TearDown() override
    {
        // The machine was a local of the test body and is gone by now. Probes read its state
        // through this pointer, so it has to be cleared before the loop runs what is left.
        ProbeLog::msMachine = nullptr;
        RunLoop::main().runUntilIdle();
    }

    platform::VirtualClock mClock;
    ZQRMapView mView{ZQRMapView::WithoutLoad{}};
};

// A description with `machine` and one probe, "p", that hears the state signal and "Go".
json describe(const std::string& machine, json components = nullptr)
{
    // Null, and not an empty list, stands for the default probe, so a caller can still ask for a
    // machine without components by passing [].
    if (components.is_null())
        components = json::parse(R"([{"class": "ZQRProbeComponent", "id": "p", "label": "p",
                                      "handles": [{"signal": "State"}, {"signal": "Go"}]}])");
    // The text is a whole JSON object with the key "machine" in it, not just that key's value; the
    // components are added beside it.
    json description = json::parse(machine);
    description["components"] = components;
    return description;
}

// Runs the steps on a machine made from the description: "start", "post <signal>" or "post twice <signal>"
// (asynchronous, with the machine's view as sender). The main loop runs after each step.
void runSteps(ZQRStateMachine& machine, ZQRMapView& view, const std::vector<std::string>& steps)
{
    // The loop is emptied after each step, so a step sees all effects of the one before, including
    // the state signal. "post twice" is the exception by design: both signals are queued before
    // the loop runs.
    for (const std::string& step : steps) {
        // rfind with position 0 tests for a prefix. "post twice " has to be tried before "post ",
        // which it also starts with; otherwise the signal's name would come out as "twice Go". The
        // offsets 11 and 5 are the lengths of the two prefixes.
        if (step == "start")
            machine.start();
        else if (step.rfind("post twice ", 0) == 0)
            for (int i = 0; i < 2; ++i)
                ZQRNotificationCenter::postAsyncNotificationWithSignal(
                    std::make_shared<ZQRNamedProbeSignal>(step.substr(11)), &view);
        else if (step.rfind("post ", 0) == 0)
            ZQRNotificationCenter::postAsyncNotificationWithSignal(
                std::make_shared<ZQRNamedProbeSignal>(step.substr(5)), &view);
        RunLoop::main().runUntilIdle();
    }
}

} // namespace

// Each case builds its own machine, runs its steps and compares the probes' log. The log shows
// both what was announced and what the machine's state was when each handler ran, so it pins the
// order of the two.
TEST_F(StateMachine, AnnouncesEachTransitionOnceAfterEnteringTheNewState)
{
    struct Case
    {
        const char* mBehaviour;
        // Complete JSON text of an object with the key "machine"; `describe` adds the components
        // to it.
        std::string mMachine;
        std::vector<std::string> mSteps;
        // A line reads label, signal, for a state signal the old and new state, then after @ the
        // machine's state while the handler runs. The last can be ahead of the signal: after two
        // queued Go, the first announcement reads "p State 5->6 @7", because the second trigger
        // had already moved the machine to 7.
        std::vector<std::string> mExpected;
        // The components; empty: the probe "p" alone.
        std::string mComponents = {};
    };
    // The numbers are those of ZQRStateClass: 0 updateBundle, 1 loadMap, 5 map, 6 placeInfo, 7
    // locatePlace, 9 route, 11 unknown. "p Go @9" on a move from map to route shows that the
    // machine handles the trigger before its components do, while the announcement is posted and
    // comes after all handlers of the trigger.
    const Case cases[] = {
        {"the initial state is announced from unknown by start",
         R"({"machine": {"initialState": "map"}})",
         {"start"},
         {"p State 11->5 @5"}},
        {"start after moving announces the state the machine is in, again from unknown",
         R"({"machine": {"initialState": "map", "transitions": {"map": [{"signal": "Go", "newState": "route"}]}}})",
         {"start", "post Go", "start"},
         {"p State 11->5 @5", "p Go @9", "p State 5->9 @9", "p State 11->9 @9"}},
        {"a signal named by two states is subscribed once: one posting, one transition",
         R"({"machine": {"initialState": "map", "transitions": {
               "map": [{"signal": "MapRequest", "newState": "route"}],
               "route": [{"signal": "MapRequest", "newState": "placeInfo"}]}}})",
         {"post MapRequest"},
         {"p State 5->9 @9"}},
        {"a transition to \"unknown\", to no state's name or to a name in another case moves nothing",
         R"({"machine": {"initialState": "map", "transitions": {"map": [
               {"signal": "ToUnknown", "newState": "unknown"}, {"signal": "ToNowhere", "newState": "nowhere"},
               {"signal": "ToCapital", "newState": "Route"}, {"signal": "NoTarget"}]}}})",
         {"post ToUnknown", "post ToNowhere", "post ToCapital", "post NoTarget"},
         {}},
        {"transitions of a state named \"unknown\" or by no state's name are ignored",
         R"({"machine": {"transitions": {"unknown": [{"signal": "Go", "newState": "map"}],
                                          "Map": [{"signal": "Go", "newState": "route"}]}}})",
         {"post Go", "start"},
         {"p Go @11", "p State 11->11 @11"}},
        {"an initial state in another case is unknown",
         R"({"machine": {"initialState": "Map"}})",
         {"start"},
         {"p State 11->11 @11"}},
        {"a transition to the state the machine is in is announced",
         R"({"machine": {"initialState": "map", "transitions": {"map": [{"signal": "MapRequest", "newState": "map"}]}}})",
         {"post MapRequest"},
         {"p State 5->5 @5"}},
        {"a later transition of the same signal in one state replaces the earlier",
         R"({"machine": {"initialState": "map", "transitions": {"map": [
               {"signal": "Go", "newState": "route"}, {"signal": "Go", "newState": "placeInfo"}]}}})",
         {"post Go"},
         {"p Go @6", "p State 5->6 @6"}},
        {"a transition before start already moves the machine; start then announces where it is",
         R"({"machine": {"initialState": "updateBundle",
                         "transitions": {"updateBundle": [{"signal": "BundleReady", "newState": "loadMap"}]}}})",
         {"post BundleReady", "start"},
         {"p State 0->1 @1", "p State 11->1 @1"}},
        {"a further trigger before the state signal is judged against the new state",
         R"({"machine": {"initialState": "map", "transitions": {
               "map": [{"signal": "Go", "newState": "placeInfo"}],
               "placeInfo": [{"signal": "Go", "newState": "locatePlace"}]}}})",
         {"post twice Go"},
         {"p Go @6", "p Go @7", "p State 5->6 @7", "p State 6->7 @7"}},
        {"every handler of the trigger runs before any handler of the state signal, the machine's first",
         R"({"machine": {"initialState": "map", "transitions": {"map": [{"signal": "Go", "newState": "route"}]}}})",
         {"post Go"},
         {"a Go @9", "b Go @9", "a State 5->9 @9", "b State 5->9 @9"},
         R"([{"class": "ZQRProbeComponent", "id": "a", "label": "a", "handles": [{"signal": "Go"}, {"signal": "State"}]},
             {"class": "ZQRProbeComponent", "id": "b", "label": "b", "handles": [{"signal": "Go"}, {"signal": "State"}]}])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mBehaviour);
        // An empty component text becomes a null json, which makes `describe` use the single probe
        // "p".
        ZQRStateMachine machine(&mView,
                                describe(c.mMachine, c.mComponents.empty() ? json() : json::parse(c.mComponents)));
        // Set only once the machine exists, so what probes log during construction cannot read a
        // half-made machine.
        ProbeLog::msMachine = &machine;
        runSteps(machine, mView, c.mSteps);
        EXPECT_EQ(ProbeLog::take(), c.mExpected);
        // Cleared before the machine ends with this turn of the loop, so the pointer never
        // outlives it.
        ProbeLog::msMachine = nullptr;
    }
}

TEST_F(StateMachine, SkipsWhatIsMalformedAndKeepsTheRest)
{
    // Each bad entry sits beside good ones: the good ones must still work.
    const json description = json::parse(R"({
        "machine": {"initialState": "route", "transitions": {
            "map": "not a list",
            "placeInfo": {"signal": "Go", "newState": "map"},
            "route": ["not a map", {"newState": "map"}, {"signal": 7, "newState": "map"},
                      {"signal": "Go", "newState": "placeInfo"}]}},
        "components": [
            {"class": "ZQRProbeComponent", "label": "without id", "handles": [{"signal": "State"}]},
            "not a map",
            {"id": "no class", "label": "no class", "handles": [{"signal": "State"}]},
            {"class": "ZQRUnknownComponent", "id": "unknown", "handles": [{"signal": "State"}]},
            {"class": "ZQRProbeComponent", "id": "p", "label": "p", "handles":
                ["not a map", {"no signal": "State"}, {"signal": 3}, {"signal": "State"}],
             "components": "not a list"},
            {"class": "ZQRProbeComponent", "id": "q", "label": "q", "handles": "State"}]})");
    // Building must not throw, although nearly each level of the description holds an entry of the
    // wrong type.
    ZQRStateMachine machine(&mView, description);
    ProbeLog::msMachine = &machine;
    // The machine is never started, so there is no announcement from unknown: the single State
    // line comes from the first Go. "p" does not list Go, so it logs nothing for the triggers
    // themselves.
    runSteps(machine, mView, {"post Go", "post Go"});
    // Go leads from route to placeInfo; placeInfo's entry is no list, so the second Go moves nothing.
    EXPECT_EQ(ProbeLog::take(), (std::vector<std::string>{"p State 9->6 @6"}));
    // Only "route" is left. The entries of "map" and "placeInfo" are no lists and leave no table
    // behind.
    EXPECT_EQ(machine.getStateRepository().size(), 1u);
    // "p" and "q" are kept, although the children of one and the handles of the other are
    // unusable. The entries without an id, without a class, with an unknown class and the plain
    // text are dropped.
    EXPECT_EQ(machine.getComponents().size(), 2u);
    EXPECT_TRUE(machine.getComponent("p"));
    EXPECT_FALSE(machine.getComponent("unknown"));
    EXPECT_FALSE(machine.getComponent("no class"));
}

TEST_F(StateMachine, AnUnusableDescriptionGivesAMachineInTheUnknownStateWithNothingInIt)
{
    // All of these are valid JSON, so parsing succeeds and the machine itself has to cope: first
    // with a root that is no object, then with members of the wrong type.
    const char* descriptions[] = {"null", "[1, 2]", R"("text")", R"({"machine": 5, "components": {"a": 1}})",
                                  R"({"machine": {"initialState": 0, "transitions": []}})"};
    for (const char* text : descriptions) {
        SCOPED_TRACE(text);
        ZQRStateMachine machine(&mView, json::parse(text));
        EXPECT_EQ(machine.getCurrentState(), ZQRStateClass::eUnknown);
        EXPECT_TRUE(machine.getStateRepository().empty());
        EXPECT_TRUE(machine.getComponents().empty());
        // Starting must be harmless as well: with no known initial state the machine stays in
        // unknown.
        machine.start();
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(machine.getCurrentState(), ZQRStateClass::eUnknown);
    }
}

// The tree holds an unknown class and two pairs of equal ids, one among the children and one at
// the top level, so that making, replacing, lookup and delivery are all checked on one
// description.
TEST_F(StateMachine, MakesTheComponentTreeChildrenFirstAndFindsComponentsById)
{
    // The parent hears its children made (they log first) and is subscribed before them.
    const json description = json::parse(R"({"components": [
        {"class": "ZQRProbeComponent", "id": "parent", "label": "parent", "logMade": true,
         "handles": [{"signal": "Probe"}],
         "components": [
            {"class": "ZQRProbeChildComponent", "id": "first", "label": "first", "logMade": true,
             "handles": [{"signal": "Probe"}]},
            {"class": "ZQRUnknownComponent", "id": "missing"},
            {"class": "ZQRProbeComponent", "id": "second", "label": "replaced", "logMade": true},
            {"class": "ZQRProbeComponent", "id": "second", "label": "second", "logMade": true,
             "handles": [{"signal": "Probe"}]}]},
        {"class": "ZQRProbeComponent", "id": "top", "label": "replaced top"},
        {"class": "ZQRProbeComponent", "id": "top", "label": "top", "handles": [{"signal": "Probe"}]}]})");
    {
        // The inner scope ends the machine before the last signal is posted. The shared pointer to
        // the parent is declared after the machine and released before it, so it does not keep the
        // tree alive.
        ZQRStateMachine machine(&mView, description);
        std::shared_ptr<ZQRComponent> parent = machine.getComponent("parent");
        ASSERT_TRUE(parent);
        // "first" is a child of "parent", and the machine's lookup does not go down the tree.
        EXPECT_FALSE(machine.getComponent("first"));
        // Four entries give two children: "missing" has an unknown class and is left out, and the
        // second "second" replaces the one before it.
        EXPECT_EQ(parent->getComponents().size(), 2u);
        ASSERT_TRUE(parent->getComponent("first"));
        EXPECT_EQ(parent->getComponent("first")->getClassName(), "ZQRProbeChildComponent");
        EXPECT_FALSE(parent->getComponent("missing"));
        EXPECT_EQ(parent->getMapView(), &mView);
        // This is a generated identity of 36 characters, different for each component, and not the
        // id "parent" from the description. Lookup uses the latter.
        EXPECT_EQ(parent->getID().size(), 36u);
        EXPECT_NE(parent->getID(), parent->getComponent("first")->getID());
        // Posted synchronously on the main thread, so all handlers have run when the log is read
        // in the next statement, without running the loop.
        ZQRNotificationCenter::postSyncNotificationWithSignal(std::make_shared<ZQRProbeSignal>(1), &mView);
        // The component labelled "replaced" was really made before its successor took its id, so
        // it logs too. The parent logs last and already sees both children, yet on delivery it
        // comes first, then its children, then "top".
        EXPECT_EQ(ProbeLog::take(),
                  (std::vector<std::string>{"first made, children:", "replaced made, children:",
                                            "second made, children:", "parent made, children: first second",
                                            "parent Probe 1", "first Probe 1", "second Probe 1", "top Probe 1"}));
    }
    // Gone with the machine: nobody hears it any more.
    ZQRNotificationCenter::postSyncNotificationWithSignal(std::make_shared<ZQRProbeSignal>(2), &mView);
    // The view is still there as the sender, so silence here shows that the components'
    // subscriptions ended with them.
    EXPECT_TRUE(ProbeLog::take().empty());
}

TEST(StateNames, NamesAndNumbersMatchExactly)
{
    // An empty name marks a number that is no state, where the conversion to text must give no
    // value.
    struct Case
    {
        int64_t mState;
        std::optional<std::string> mName;
    };
    // Covers every number from 0 to 11 and one on each side of the range. The numbers are part of
    // what is checked, so inserting a state in the middle fails here.
    const Case cases[] = {{0, "updateBundle"},  {1, "loadMap"},    {2, "loadParameters"}, {3, "loadPlaceData"},
                          {4, "selectDataset"}, {5, "map"},        {6, "placeInfo"},      {7, "locatePlace"},
                          {8, "routeSetup"},    {9, "route"},      {10, "error"},         {11, "unknown"},
                          {12, std::nullopt},   {-1, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mState);
        EXPECT_EQ(ZQRStateClass::toStringForState(c.mState), c.mName);
        // The way back is checked only where there is a name to convert.
        if (c.mName) {
            EXPECT_EQ(ZQRStateClass::toStateForString(*c.mName), c.mState);
        }
    }
    // Twelve entries for the numbers 0 to 11, so "unknown" has a display name like the others.
    EXPECT_EQ(ZQRStateClass::stateDisplayNames().size(), 12u);
    // The match is exact in case and blanks. As "unknown" is also a state's proper name, the
    // result eUnknown alone does not tell a caller whether the text was misspelt.
    for (const char* name : {"Map", "MAP", "map ", "", "unknown"})
        EXPECT_EQ(ZQRStateClass::toStateForString(name), ZQRStateClass::eUnknown) << name;
}

TEST_F(StateMachine, AHandlerThatReplacesTheMachineEndsTheOldTreeSafely)
{
    // As unloading the map does from a handler: the old machine and its components go in the middle of a
    // delivery, and the components after the handler's own are not called. The state signal the old machine
    // had posted is the view's like any other: the new tree hears it.
    const json description = describe(
        R"({"machine": {"initialState": "map", "transitions": {"map": [{"signal": "Go", "newState": "route"}]}}})",
        json::parse(R"([{"class": "ZQRProbeComponent", "id": "a", "label": "a", "handles": [{"signal": "Go"}]},
                        {"class": "ZQRProbeComponent", "id": "b", "label": "b",
                         "handles": [{"signal": "Go"}, {"signal": "State"}]}])"));
    // Held by a unique_ptr so that the handler below can replace it while one of its signals is
    // being delivered.
    auto machine = std::make_unique<ZQRStateMachine>(&mView, description);
    // Runs inside the Go handler of "a". The new machine is fully made before the assignment
    // destroys the old one, so for a moment both exist on the same view, and "a" is destroyed
    // while its own handler is still on the stack.
    ProbeLog::msOnGo = [&](const std::string& label) {
        if (label == "a")
            machine = std::make_unique<ZQRStateMachine>(&mView, description);
    };
    // The reference passed here dies during the step. That is allowed only because a "post" step
    // does not use the machine; a "start" step after it would reach the destroyed one.
    runSteps(*machine, mView, {"post Go"});
    // The hook refers to locals of this test and the fixture does not clear it, so it must be
    // reset here. It also lets the second Go below run without another replacement.
    ProbeLog::msOnGo = nullptr;
    // The old machine moved from 5 to 9 and posted its announcement, then "a" replaced it. The old
    // "b" never hears Go, and the "b" that logs the state signal belongs to the new tree. The
    // lines have no @ part because no machine is set for the probes.
    EXPECT_EQ(ProbeLog::take(), (std::vector<std::string>{"a Go", "b State 5->9"}));
    // Hearing the old machine's announcement does not move the new one: it stays in its own
    // initial state.
    EXPECT_EQ(machine->getCurrentState(), ZQRStateClass::eMap);
    runSteps(*machine, mView, {"post Go"});
    // The new tree works in full: both probes hear Go, and the machine moves from map to route and
    // announces it once.
    EXPECT_EQ(ProbeLog::take(), (std::vector<std::string>{"a Go", "b Go", "b State 5->9"}));
}
