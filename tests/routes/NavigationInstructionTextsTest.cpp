// The instruction texts of routes of the sample venue, computed by the shipped route computer and displayed
// through the shipped state machine. The instruction source looks its words up in a table that answers each
// key with itself, so an expected text is the sequence of keys and names it is made of. Changes of layer at
// equal heights, which the sample's passage (lower than both ground floors) never makes, are played on a
// navigation of the test's own over the sample's buildings.
#include "NavigationFakes.h"
#include "support/SampleVenueMap.h"

#include "framework/ZQRPosition.h"
#include "platform/runtime/NotificationCenter.h"
#include "routes/ZQRRouteRequest.h"
#include "routing/QxINavigation.h"
#include "routing/QxINavigationInstruction.h"
#include "routing/QxINavigationRequestParameters.h"
#include "sdk/framework/ZQRMapRequestSignal.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRSignal.h"
#include "sdk/navigation/ZQRInstructionsGeneratedSignal.h"
#include "sdk/navigation/ZQRNavigationDisplayRequestSignal.h"
#include "sdk/navigation/ZQRNavigationInstructionSource.h"
#include "sdk/positions/ZQRPositionUtils.h"
#include "sdk/positions/ZQRUtilsController.h"
#include "sdk/routes/ZQRComputeRouteFinishSignal.h"
#include "sdk/routes/ZQRComputeRouteRequestSignal.h"

#include <gtest/gtest.h>

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;
using Navigation = QxEngine::QxRefPtr<QxNavigationModule::QxINavigation>;

// What the texts read of an instruction.
struct TextStep
{
    QxManeuverType mType;
    std::string mLayer;
    float mHeight = 0.0f;
    int32_t mDestination = 0;
    std::vector<std::string> mNearPlaces = {};
};

class TextStepInstruction : public QxNavigationModule::QxINavigationInstruction
{
public:
    TextStepInstruction(uint32_t index, TextStep step) : mIndex(index), mStep(std::move(step)) {}

    double getLength() const override { return 0.0; }
    QxManeuverType getManeuverType() const override { return mStep.mType; }
    const std::string& getLayerName() const override { return mStep.mLayer; }
    float getLayerHeight() const override { return mStep.mHeight; }
    const std::string& getModality() const override { return mModality; }
    float getTimeFromStart() const override { return 0.0f; }
    float getTotalTime() const override { return 0.0f; }
    float getRemainingTime() const override { return 0.0f; }
    float getDuration() const override { return 0.0f; }
    uint32_t getIndex() const override { return mIndex; }
    const QxEngine::QxPosition& getPosition() const override { return mPosition; }
    std::vector<QxNavigationModule::QxNearPlace> getNearPlaces() const override
    {
        std::vector<QxNavigationModule::QxNearPlace> places;
        for (const std::string& id : mStep.mNearPlaces)
            places.push_back({id, 1.0, 0.0});
        return places;
    }
    bool isSectionBoundary() const override { return false; }
    const std::vector<QxEngine::QxPosition>& getPositions() const override { return mPositions; }
    const std::set<std::string>& getAttributes() const override { return mAttributes; }
    int32_t getDestinationIndex() const override { return mStep.mDestination; }

private:
    uint32_t mIndex;
    TextStep mStep;
    std::string mModality = "walk";
    QxEngine::QxPosition mPosition;
    std::vector<QxEngine::QxPosition> mPositions;
    std::set<std::string> mAttributes;
};

// Made as the route computer makes its navigations: the maneuvers are corrected from what changes.
class TextStepNavigation : public InstructionListNavigation<TextStepInstruction>
{
public:
    explicit TextStepNavigation(const std::vector<TextStep>& steps)
    {
        mParameters.mSkipTransitionInstructions = true;
        for (const TextStep& step : steps)
            mInstructions.emplace_back(new TextStepInstruction(uint32_t(mInstructions.size()), step));
    }
};

ZQRRouteRequest requestOf(const std::any& origin, const std::vector<std::any>& destinations)
{
    ZQRRouteRequest request;
    request.setOrigin(origin);
    EXPECT_TRUE(request.addDestinations(destinations));
    return request;
}

} // namespace

class InstructionTexts : public ::testing::Test
{
protected:
    static constexpr const char* mscReceiver = "instruction-texts-test";

    void SetUp() override
    {
        ASSERT_TRUE(mMap.load());
        mMap.advance(2.0);
        mSource = mMap.component<ZQRNavigationInstructionSource>();
        ASSERT_NE(mSource, nullptr);
        mSource->setStringLookup([this](const std::string& key) {
            const auto found = mWords.find(key);
            return found != mWords.end() ? found->second : key;
        });
        platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
        center.addObserver(this, "ComputeRouteFinish", &mMap.view(), [this](const platform::Notification& n) {
            auto finish =
                std::dynamic_pointer_cast<const ZQRComputeRouteFinishSignal>(ZQRSignal::getSignal(n.mUserInfo));
            if (finish && finish->getMReceiverID() == mscReceiver)
                mFinish = std::move(finish);
        });
        center.addObserver(this, "InstructionsGenerated", &mMap.view(), [this](const platform::Notification& n) {
            if (const auto generated = std::dynamic_pointer_cast<const ZQRInstructionsGeneratedSignal>(
                    ZQRSignal::getSignal(n.mUserInfo)))
                mGenerated.push_back(generated->getMInstructions());
        });
    }
    void TearDown() override { platform::NotificationCenter::defaultCenter().removeObserver(this); }

    // The route computer's answer to the request; null when it gave none.
    std::shared_ptr<const ZQRComputeRouteFinishSignal> compute(const ZQRRouteRequest& request)
    {
        mFinish.reset();
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRComputeRouteRequestSignal>(mscReceiver, &request), &mMap.view());
        mMap.advance(0.0);
        return mFinish;
    }

    // The instruction lists the source answered the display request with (one per answer).
    std::vector<std::vector<ZQRInstruction>> display(const Navigation& navigation, const ZQRRouteRequest* request,
                                                     const std::vector<ZQRRouteRequest::Stop>& kept)
    {
        mGenerated.clear();
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRNavigationDisplayRequestSignal>(navigation, 0, request, kept), &mMap.view());
        mMap.advance(0.0);
        return std::move(mGenerated);
    }

    static Strings textsOf(const std::vector<std::vector<ZQRInstruction>>& answers)
    {
        Strings texts;
        if (answers.size() != 1) {
            ADD_FAILURE() << answers.size() << " answers";
            return texts;
        }
        for (const ZQRInstruction& instruction : answers.front())
            texts.push_back(instruction.getMText());
        return texts;
    }

    // The route's texts as the route computer's finish would have them displayed.
    Strings textsOfRoute(const ZQRRouteRequest& request)
    {
        const auto finish = compute(request);
        if (!finish || !finish->getMQxNavigation()) {
            ADD_FAILURE() << "no route" << (finish && finish->getMError() ? ": " + *finish->getMError() : "");
            return {};
        }
        return textsOf(display(finish->getMQxNavigation(), &request, finish->getMKeptDestinations()));
    }

    // Where instruction `index` of the navigation starts, as a position of the map.
    ZQRPosition startOf(const Navigation& navigation, uint32_t index)
    {
        const auto utilities = mMap.component<ZQRUtilsController>();
        const auto instruction = navigation->getInstruction(index);
        ZQRPosition position(0.0, 0.0, 0.0);
        EXPECT_TRUE(utilities && utilities->getMPositionUtils() && instruction &&
                    !instruction->getPositions().empty() &&
                    utilities->getMPositionUtils()->convertQxPosition(instruction->getPositions().front(),
                                                                      instruction->getLayerName(), position));
        return position;
    }

    SampleVenueMap mMap;
    std::shared_ptr<ZQRNavigationInstructionSource> mSource;
    // Words the table has; every other key answers itself.
    std::map<std::string, std::string> mWords;
    std::shared_ptr<const ZQRComputeRouteFinishSignal> mFinish;
    std::vector<std::vector<ZQRInstruction>> mGenerated;
};

// Places of the sample: main-0.9 "Le Grand Magasin", main-0.11 "Cash Point", main-0.12 "Page et Plume", the
// toilets main-0.14 (a place without a name), annex-0.3 "Pavilion Cafe", annex-1.4 "Kids Corner".
TEST_F(InstructionTexts, RoutesOfTheSampleVenueReadAsTheKeysAndNamesTheyAreMadeOf)
{
    // From the cash point to the toilets, by four turns: the engine lists places near most of them.
    const auto turns = compute(requestOf(std::string("main-0.11"), {std::string("main-0.14")}));
    ASSERT_TRUE(turns && turns->getMQxNavigation());
    ASSERT_EQ(turns->getMQxNavigation()->getNumberOfInstructions(), 5u);
    ASSERT_FALSE(turns->getMQxNavigation()->getInstruction(0)->getNearPlaces().empty());
    const ZQRPosition secondTurn = startOf(turns->getMQxNavigation(), 1);
    const ZQRPosition thirdTurn = startOf(turns->getMQxNavigation(), 2);
    const ZQRPosition fourthTurn = startOf(turns->getMQxNavigation(), 3);

    struct Case
    {
        const char* what;
        std::any origin;
        std::vector<std::any> destinations;
        Strings expected;
    };
    const Case cases[] = {
        {"place to place: no hint at the first turn, the engine's first near place at the next ones, the "
         "unnamed place by its identifier",
         std::string("main-0.11"),
         {std::string("main-0.14")},
         {"Navigation.Exit: Cash Point Navigation.Then Navigation.TurnRight",
          "Navigation.TurnRight Navigation.Near: Cash Point", "Navigation.TurnLeft",
          "Navigation.TurnRight Navigation.Near: Or et Argent", "Navigation.ArriveAt Navigation.End: main-0.14"}},
        {"from a position: the first maneuver alone, without the near places the engine lists",
         secondTurn,
         {std::string("main-0.14")},
         {"Navigation.TurnRight", "Navigation.TurnLeft", "Navigation.TurnRight Navigation.Near: Or et Argent",
          "Navigation.ArriveAt Navigation.End: main-0.14"}},
        {"up a floor by the stairs: the arrival floor named, then once at it, no hint",
         std::string("annex-0.3"),
         {std::string("annex-1.4")},
         {"Navigation.Exit: Pavilion Cafe Navigation.Then Navigation.TurnGentleRight", "Navigation.GoUp: Gallery",
          "Navigation.OnceAt Gallery, Navigation.TurnLeft", "Navigation.ArriveAt Navigation.End: Kids Corner"}},
        // The passage over the site lies lower than both ground floors: down to it and up from it.
        {"out of the centre over the site into the pavilion",
         std::string("main-0.11"),
         {std::string("annex-0.3")},
         {"Navigation.Exit: Cash Point Navigation.Then Navigation.TurnLeft", "Navigation.GoDown: site",
          "Navigation.OnceAt site, Navigation.GoUp: Ground floor",
          "Navigation.OnceAt Ground floor, Navigation.TurnRight",
          "Navigation.TurnGentleLeft Navigation.Near: Pavilion Lift",
          "Navigation.ArriveAt Navigation.End: Pavilion Cafe"}},
        {"by the lift: each change of modality names the next one",
         std::string("main-0.2"),
         {std::string("main-1.5")},
         {"Navigation.Exit: Lift Navigation.Then Navigation.ChangeModality: lift",
          "Navigation.ChangeModality: walk", "Navigation.TurnRight Navigation.Near: Lift", "Navigation.TurnLeft",
          "Navigation.TurnRight", "Navigation.TurnLeft Navigation.Near: Jouets Magiques",
          "Navigation.ArriveAt Navigation.End: Jouets Magiques"}},
        {"a place as waypoint: arrived at it by name, then left by name",
         std::string("main-0.11"),
         {std::string("main-0.12"), std::string("main-0.14")},
         {"Navigation.Exit: Cash Point Navigation.Then Navigation.TurnRight",
          "Navigation.TurnRight Navigation.Near: Cash Point", "Navigation.TurnLeft",
          "Navigation.TurnRight Navigation.Near: Page et Plume",
          "Navigation.ArriveAt Navigation.Waypoint: Page et Plume",
          "Navigation.Exit: Page et Plume Navigation.Then Navigation.TurnLeft",
          "Navigation.TurnLeft Navigation.Near: main-0.14", "Navigation.ArriveAt Navigation.End: main-0.14"}},
        {"a position as waypoint: arrived at and left as a waypoint",
         std::string("main-0.11"),
         {thirdTurn, std::string("main-0.14")},
         {"Navigation.Exit: Cash Point Navigation.Then Navigation.TurnRight",
          "Navigation.ArriveAt Navigation.Waypoint",
          "Navigation.Leave Navigation.Waypoint Navigation.Then Navigation.TurnLeft",
          "Navigation.TurnRight Navigation.Near: Or et Argent", "Navigation.ArriveAt Navigation.End: main-0.14"}},
        {"ending at a position: arrived, without a name",
         std::string("main-0.11"),
         {std::string("main-0.9"), fourthTurn},
         {"Navigation.Exit: Cash Point Navigation.Then Navigation.TurnRight",
          "Navigation.TurnLeft Navigation.Near: Post Office",
          "Navigation.TurnLeft Navigation.Near: Le Grand Magasin",
          "Navigation.ArriveAt Navigation.Waypoint: Le Grand Magasin",
          "Navigation.Exit: Le Grand Magasin Navigation.Then Navigation.TurnLeft",
          "Navigation.TurnRight Navigation.Near: Page et Plume", "Navigation.ArriveAt Navigation.End"}},
        // The engine counts its destinations in the kept list: read in the request's own list, the first
        // waypoint would be the dropped place and the end the waypoint.
        {"a destination the route computer dropped does not shift the names of the others",
         std::string("main-0.11"),
         {std::string("no-such-place"), std::string("main-0.12"), std::string("main-0.14")},
         {"Navigation.Exit: Cash Point Navigation.Then Navigation.TurnRight",
          "Navigation.TurnRight Navigation.Near: Cash Point", "Navigation.TurnLeft",
          "Navigation.TurnRight Navigation.Near: Page et Plume",
          "Navigation.ArriveAt Navigation.Waypoint: Page et Plume",
          "Navigation.Exit: Page et Plume Navigation.Then Navigation.TurnLeft",
          "Navigation.TurnLeft Navigation.Near: main-0.14", "Navigation.ArriveAt Navigation.End: main-0.14"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(textsOfRoute(requestOf(c.origin, c.destinations)), c.expected);
    }
    ASSERT_TRUE(mFinish);
    EXPECT_EQ(mFinish->getMKeptDestinations().size(), 2u);

    // Each entry carries the icon of its corrected maneuver: the last one is the end whatever the engine said.
    const auto answers =
        display(turns->getMQxNavigation(), turns->getMOriginalRouteRequest().get(), turns->getMKeptDestinations());
    ASSERT_EQ(answers.size(), 1u);
    std::vector<std::optional<std::string>> icons;
    for (const ZQRInstruction& instruction : answers.front())
        icons.push_back(instruction.getMIconResourcePath());
    EXPECT_EQ(icons, (std::vector<std::optional<std::string>>{
                         "icon_instruction_turn_right", "icon_instruction_turn_right",
                         "icon_instruction_turn_left", "icon_instruction_turn_right", "icon_instruction_end"}));
}

// Layers of equal height: out of a building, across the outdoors and into another, or straight from one
// building into the next. The instruction after a change of layer gets no near hint even where the engine
// lists places.
TEST_F(InstructionTexts, ChangesOfLayerNameTheBuildingsLeftAndEntered)
{
    const ZQRRouteRequest request = requestOf(std::string("main-0.3"), {std::string("annex-0.3")});
    const std::vector<ZQRRouteRequest::Stop> kept = {std::string("annex-0.3")};
    struct Case
    {
        const char* what;
        std::vector<TextStep> steps;
        Strings expected;
    };
    const Case cases[] = {
        {"through the outdoors",
         {{eTurnRight, "main-0"},
          {eGoStraight, "main-0"},
          {eTurnLeft, "site", 0.0f, 0, {"main-0.9"}},
          {eTurnLeft, "annex-0", 0.0f, 0, {"annex-0.4"}},
          {eGoStraight, "annex-0"}},
         {"Navigation.Exit: Fresh Market Navigation.Then Navigation.TurnRight", "Navigation.Exit: Lakeside Centre",
          "Navigation.OnceOutside, Navigation.Enter: Arts Pavilion", "Navigation.OnceInside, Navigation.TurnLeft",
          "Navigation.ArriveAt Navigation.End: Pavilion Cafe"}},
        {"from building to building",
         {{eTurnRight, "main-0"},
          {eGoStraight, "main-0"},
          {eTurnLeft, "annex-0", 0.0f, 0, {"annex-0.4"}},
          {eGoStraight, "annex-0"}},
         {"Navigation.Exit: Fresh Market Navigation.Then Navigation.TurnRight",
          "Navigation.Exit: Lakeside Centre Navigation.And Navigation.Enter: Arts Pavilion",
          "Navigation.OnceInside, Navigation.TurnLeft", "Navigation.ArriveAt Navigation.End: Pavilion Cafe"}},
        // A layer no building has reads as its own name.
        {"into a layer the venue does not know",
         {{eGoStraight, "main-0"}, {eTurnLeft, "annex-9"}, {eGoStraight, "annex-9"}},
         {"Navigation.Exit: Fresh Market Navigation.Then Navigation.Exit: Lakeside Centre Navigation.And "
          "Navigation.Enter: annex-9",
          "Navigation.OnceInside, Navigation.TurnLeft", "Navigation.ArriveAt Navigation.End: Pavilion Cafe"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(textsOf(display(Navigation(new TextStepNavigation(c.steps)), &request, kept)), c.expected);
    }
}

// A text starting with blanks or a lower-case word from the table is shown trimmed and capitalised (blanks
// inside stay); a place the place data no longer knows is named as not available.
TEST_F(InstructionTexts, TextsAreTrimmedAndCapitalisedAndAnUnknownPlaceIsNamedAsNotAvailable)
{
    mWords = {
        {"Navigation.TurnRight", " \t turn right\n"},
        {"Navigation.TurnLeft", "\xC2\xA0\xC3\xA9"
                                "cart \xC3\xA0 gauche"},
        {"Navigation.ArriveAt", "\n"},
        {"Navigation.End", "arrived"},
        {"RouteSetupView.PlaceNotAvailable", "gone"},
    };
    const ZQRRouteRequest request = requestOf(std::string("main-0.11"), {std::string("main-0.14")});
    const auto finish = compute(request);
    ASSERT_TRUE(finish && finish->getMQxNavigation());
    // As when the host removed its origin after the route was computed.
    const ZQRRouteRequest stale = requestOf(std::string("closed-shop"), {std::string("main-0.14")});
    EXPECT_EQ(textsOf(display(finish->getMQxNavigation(), &stale, finish->getMKeptDestinations())),
              (Strings{"Navigation.Exit: gone Navigation.Then  \t turn right",
                       "Turn right\n Navigation.Near: Cash Point",
                       "\xC3\x89"
                       "cart \xC3\xA0 gauche",
                       "Turn right\n Navigation.Near: Or et Argent", "Arrived: main-0.14"}));
}

// Every display request replaces the list whole, also with an empty one when it comes without a navigation,
// and a request for the map forgets the displayed route.
TEST_F(InstructionTexts, EachDisplayReplacesTheListAndTheMapForgetsIt)
{
    const ZQRRouteRequest longer =
        requestOf(std::string("main-0.11"), {std::string("main-0.12"), std::string("main-0.14")});
    const auto first = compute(longer);
    ASSERT_TRUE(first && first->getMQxNavigation());
    const ZQRRouteRequest shorter = requestOf(std::string("main-0.3"), {std::string("main-0.9")});
    const auto second = compute(shorter);
    ASSERT_TRUE(second && second->getMQxNavigation());

    ASSERT_EQ(textsOf(display(first->getMQxNavigation(), &longer, first->getMKeptDestinations())).size(), 8u);
    EXPECT_EQ(textsOf(display(second->getMQxNavigation(), &shorter, second->getMKeptDestinations())),
              (Strings{"Navigation.Exit: Fresh Market Navigation.Then Navigation.TurnLeft",
                       "Navigation.ArriveAt Navigation.End: Le Grand Magasin"}));
    EXPECT_EQ(mSource->getMNavigationInstructions().size(), 2u);
    EXPECT_EQ(mSource->getMQxNavigation(), second->getMQxNavigation());

    EXPECT_EQ(textsOf(display(Navigation(), nullptr, {})), Strings{});

    display(second->getMQxNavigation(), &shorter, second->getMKeptDestinations());
    ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRMapRequestSignal>(), &mMap.view());
    mMap.advance(0.0);
    EXPECT_TRUE(mSource->getMNavigationInstructions().empty());
    EXPECT_FALSE(mSource->getMQxNavigation());
    EXPECT_EQ(mSource->getMRouteRequest(), nullptr);
    EXPECT_TRUE(mSource->getMKeptDestinations().empty());
}
