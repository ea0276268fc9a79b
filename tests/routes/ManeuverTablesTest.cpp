// The maneuver tables the navigation screens share, and the retyping of an instruction from what changes at
// its end, on navigations whose instructions the test writes.
#include "NavigationFakes.h"
#include "framework/ZQRMapView.h"
#include "routing/QxINavigation.h"
#include "routing/QxINavigationInstruction.h"
#include "routing/QxINavigationRequestParameters.h"
#include "sdk/navigation/ZQRNavigationUtils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// What the correction reads of an instruction.
struct Step
{
    QxManeuverType mType;
    std::string mLayer;
    // Compared with the next step's height to tell going up from going down; equal heights on
    // different layers count as a layer change.
    float mHeight;
    // Modality and destination have defaults, so a case that is not about them can be written with
    // type, layer and height alone.
    std::string mModality = "walk";
    // The leg of the route a step belongs to. A different number on the next step marks a waypoint
    // between them.
    int32_t mDestination = 0;
};

// An instruction that answers type, layer, height, modality and destination from its Step and its
// index from the constructor. The rest of the interface returns fixed zeros or empty values, so a
// test result cannot depend on lengths, times or positions.
class StepInstruction : public QxNavigationModule::QxINavigationInstruction
{
public:
    StepInstruction(uint32_t index, Step step) : mIndex(index), mStep(std::move(step)) {}

    double getLength() const override { return 0.0; }
    QxManeuverType getManeuverType() const override { return mStep.mType; }
    // Returns a reference into the instruction's own copy of the step, valid for as long as the
    // instruction lives.
    const std::string& getLayerName() const override { return mStep.mLayer; }
    float getLayerHeight() const override { return mStep.mHeight; }
    const std::string& getModality() const override { return mStep.mModality; }
    float getTimeFromStart() const override { return 0.0f; }
    float getTotalTime() const override { return 0.0f; }
    float getRemainingTime() const override { return 0.0f; }
    float getDuration() const override { return 0.0f; }
    uint32_t getIndex() const override { return mIndex; }
    const QxEngine::QxPosition& getPosition() const override { return mPosition; }
    std::vector<QxNavigationModule::QxNearPlace> getNearPlaces() const override { return {}; }
    bool isSectionBoundary() const override { return false; }
    const std::vector<QxEngine::QxPosition>& getPositions() const override { return mPositions; }
    const std::set<std::string>& getAttributes() const override { return mAttributes; }
    int32_t getDestinationIndex() const override { return mStep.mDestination; }

private:
    uint32_t mIndex;
    Step mStep;
    // This and the two members below stay at their defaults. They exist because the interface
    // returns references, which need an object to refer to.
    QxEngine::QxPosition mPosition;
    std::vector<QxEngine::QxPosition> mPositions;
    std::set<std::string> mAttributes;
};

// Turns a list of steps into a navigation. Each instruction's index is its place in the list,
// which is how the correction finds the one that follows.
class StepNavigation : public InstructionListNavigation<StepInstruction>
{
public:
    StepNavigation(const std::vector<Step>& steps, bool layerChangeFlag)
    {
        // The parameter the correction depends on: with it off, the engine's types are left as
        // they are.
        mParameters.mSkipTransitionInstructions = layerChangeFlag;
        // The index is read from the list's size before the new element goes in, so the first
        // instruction gets 0.
        for (const Step& step : steps)
            mInstructions.emplace_back(new StepInstruction(uint32_t(mInstructions.size()), step));
    }
};

// The flag defaults to true because most cases need the correction to act. The steps are copied
// into the instructions, so a temporary list may be passed.
QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> navigationOf(const std::vector<Step>& steps,
                                                                   bool layerChangeFlag = true)
{
    return QxEngine::QxRefPtr<QxNavigationModule::QxINavigation>(new StepNavigation(steps, layerChangeFlag));
}

} // namespace

// Walks one table of engine types through the four lookups: action text, icon name, marker name
// and public type. The types are plain integers, so values outside the enumeration can be tried as
// well.
TEST(ManeuverTables, EveryEngineTypeHasItsActionIconMarkerAndPublicType)
{
    struct Row
    {
        int32_t type;
        const char* action;
        // An empty optional means the type has no image, which is different from an empty name.
        std::optional<std::string> icon;
        std::optional<std::string> marker;
        int64_t publicType;
    };
    const std::nullopt_t none = std::nullopt;
    // From type 1 to 16 the public type is one less than the engine type, so 16 becomes 15. Type 0
    // cannot follow that and shares public type 0 with going straight.
    const Row rows[] = {
        {0, "Navigation.Unknown", none, none, 0},
        {1, "Navigation.GoStraight", "icon_instruction_go_straight", "marker_instruction_go_straight", 0},
        {2, "Navigation.TurnGentleRight", "icon_instruction_turn_gentle_right",
         "marker_instruction_turn_gentle_right", 1},
        {3, "Navigation.TurnGentleLeft", "icon_instruction_turn_gentle_left",
         "marker_instruction_turn_gentle_left", 2},
        {4, "Navigation.TurnRight", "icon_instruction_turn_right", "marker_instruction_turn_right", 3},
        {5, "Navigation.TurnLeft", "icon_instruction_turn_left", "marker_instruction_turn_left", 4},
        {6, "Navigation.TurnSharpRight", "icon_instruction_turn_sharp_right",
         "marker_instruction_turn_sharp_right", 5},
        // The sharp-left marker keeps the name its image is shipped under.
        {7, "Navigation.TurnSharpLeft", "icon_instruction_turn_sharp_left", "marker_instruction_turn_shart_left",
         6},
        {8, "Navigation.UTurnRight", "icon_instruction_uturn_right", "marker_instruction_uturn_right", 7},
        {9, "Navigation.UTurnLeft", "icon_instruction_uturn_left", "marker_instruction_uturn_left", 8},
        {10, "Navigation.Start", "icon_instruction_start", "marker_instruction_start", 9},
        {11, "Navigation.End", "icon_instruction_end", "marker_instruction_end", 10},
        {12, "Navigation.GoUp", "icon_instruction_go_up", "marker_instruction_go_up", 11},
        {13, "Navigation.GoDown", "icon_instruction_go_down", "marker_instruction_go_down", 12},
        {14, "Navigation.ChangeModality", "icon_instruction_change_modality", "marker_instruction_change_modality",
         13},
        {15, "Navigation.ChangeLayer", "icon_instruction_change_layer", "marker_instruction_change_layer", 14},
        {16, "Navigation.Waypoint", "icon_instruction_waypoint", "marker_instruction_waypoint", 15},
        // Outside every table: the unknown action, no image, public type 0.
        {17, "Navigation.Unknown", none, none, 0},
        {-1, "Navigation.Unknown", none, none, 0},
        {std::numeric_limits<int32_t>::max(), "Navigation.Unknown", none, none, 0},
        {std::numeric_limits<int32_t>::min(), "Navigation.Unknown", none, none, 0},
    };
    // Collects the translated texts to show that no two types share one by accident. The table has
    // 21 rows, and the four outside the range repeat the text of type 0.
    std::set<std::string> actions;
    for (const Row& row : rows) {
        const std::string action = ZQRNavigationUtils::actionForManeuverType(row.type);
        // Compares with the text looked up under the key, so the test does not depend on the
        // wording or the language.
        EXPECT_EQ(action, ZQRMapView::localizedString(row.action, "")) << row.type;
        // The bundle has a word for every key: a missing one would show as the key.
        EXPECT_NE(action, row.action) << row.type;
        actions.insert(action);
        EXPECT_EQ(ZQRNavigationUtils::imageForManeuverType(row.type), row.icon) << row.type;
        EXPECT_EQ(ZQRNavigationUtils::markerNameForManeuverType(row.type), row.marker) << row.type;
        EXPECT_EQ(ZQRNavigationUtils::maneuverTypeForManeuverType(row.type), row.publicType) << row.type;
    }
    // Seventeen distinct words, some of them shared by the out-of-table types only.
    EXPECT_EQ(actions.size(), 17u);
}

// The attribute has to match a whole name. A capital letter, a trailing space or a related word
// such as "stairs" falls through to kind 4.
TEST(ManeuverTables, FloorTransitionKindsAreExactCaseSensitiveNames)
{
    struct Case
    {
        std::optional<std::string> attribute;
        int64_t kind;
    };
    // The word "unknown" is a name of its own with kind 3. A missing attribute, an empty one and
    // an unrecognised one share kind 4.
    const Case cases[] = {
        {"stairway", 0}, {"lift", 1},   {"escalator", 2}, {"unknown", 3},      {std::nullopt, 4}, {"", 4},
        {"Lift", 4},     {"stairs", 4}, {"lift ", 4},     {"intersection", 4}, {"L2", 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZQRNavigationUtils::getFloorTransitionTypeFromAttribute(c.attribute), c.kind)
            << (c.attribute ? "\"" + *c.attribute + "\"" : std::string("none"));
}

// The cases fix an order of precedence. The last instruction is the end; otherwise a change of
// modality comes first, then a change of destination, then a change of floor or layer; with none
// of these the engine's type stays.
TEST(ManeuverCorrection, WhatChangesAtAnInstructionsEndSetsItsType)
{
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        // Which of the steps is corrected. The others serve as its surroundings.
        uint32_t index;
        int32_t expected;
    };
    // In the waypoint case the destination goes from 0 to 1 while the height rises from 2.0 to
    // 6.0. Both changes apply, and the expected type shows which one wins. The modality case adds
    // a third change on top of those two.
    const Case cases[] = {
        {"the last instruction ends the route whatever the engine said",
         {{eStart, "f1", 2.0f}, {eTurnLeft, "f1", 2.0f}},
         1,
         eEnd},
        {"a single instruction is the last", {{eStart, "f1", 2.0f}}, 0, eEnd},
        {"same floor, modality and leg: the engine's turn stays",
         {{eTurnRight, "f1", 2.0f}, {eEnd, "f1", 2.0f}},
         0,
         eTurnRight},
        {"same floor: the engine's start stays", {{eStart, "f1", 2.0f}, {eEnd, "f1", 2.0f}}, 0, eStart},
        {"a higher next floor goes up", {{eGoStraight, "f1", 2.0f}, {eEnd, "f2", 6.0f}}, 0, eGoUp},
        {"a lower next floor goes down", {{eGoStraight, "f2", 6.0f}, {eEnd, "f1", 2.0f}}, 0, eGoDown},
        {"another layer at the same height changes layer",
         {{eTurnLeft, "f1", 2.0f}, {eEnd, "site", 2.0f}},
         0,
         eChangeLayer},
        {"a waypoint beats a floor change",
         {{eGoStraight, "f1", 2.0f, "walk", 0}, {eEnd, "f2", 6.0f, "walk", 1}},
         0,
         eWaypoint},
        {"a waypoint on one floor",
         {{eTurnLeft, "f1", 2.0f, "walk", 0}, {eEnd, "f1", 2.0f, "walk", 1}},
         0,
         eWaypoint},
        {"a modality change beats a waypoint and a floor change",
         {{eGoStraight, "f1", 2.0f, "walk", 0}, {eEnd, "f2", 6.0f, "shuttle", 1}},
         0,
         eChangeModality},
        {"modality names compare byte-wise",
         {{eGoStraight, "f1", 2.0f, "walk"}, {eEnd, "f1", 2.0f, "Walk"}},
         0,
         eChangeModality},
        {"a middle instruction looks at the next one only",
         {{eStart, "f1", 2.0f}, {eTurnRight, "f1", 2.0f}, {eGoStraight, "f2", 6.0f}, {eEnd, "f2", 6.0f}},
         1,
         eGoUp},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZQRNavigationUtils::correctManeuverType(navigationOf(c.steps), c.index), c.expected) << c.name;
}

// Covers the two ways to skip the correction: the flag is off and the engine's type is returned,
// or there is no instruction to look at and the answer is eUnknown.
TEST(ManeuverCorrection, WithoutTheLayerChangeFlagOrAnInstructionNothingIsRetyped)
{
    // The engine's own types stand when the navigation was made without the flag: a last turn stays a turn
    // and a floor change is not retyped.
    const auto unflagged =
        navigationOf({{eTurnRight, "f1", 2.0f}, {eGoUp, "f2", 6.0f, "walk", 1}, {eTurnLeft, "f2", 6.0f}}, false);
    // The next step has another layer, a greater height and another destination, so with the flag
    // on this turn would become a waypoint.
    EXPECT_EQ(ZQRNavigationUtils::correctManeuverType(unflagged, 0), eTurnRight);
    // Here the destination changes back from 1 to 0, which would also count as a waypoint with the
    // flag on.
    EXPECT_EQ(ZQRNavigationUtils::correctManeuverType(unflagged, 1), eGoUp);
    // The last instruction, which would be retyped to eEnd if the flag were set.
    EXPECT_EQ(ZQRNavigationUtils::correctManeuverType(unflagged, 2), eTurnLeft);

    // No navigation, an index past the end, and the largest index (whose next would wrap to 0): unknown, no
    // crash.
    const auto flagged = navigationOf({{eStart, "f1", 2.0f}, {eEnd, "f1", 2.0f}});
    EXPECT_EQ(ZQRNavigationUtils::correctManeuverType({}, 0), eUnknown);
    // There are two instructions, so 2 is the first index past the end.
    EXPECT_EQ(ZQRNavigationUtils::correctManeuverType(flagged, 2), eUnknown);
    EXPECT_EQ(ZQRNavigationUtils::correctManeuverType(flagged, std::numeric_limits<uint32_t>::max()), eUnknown);
}
