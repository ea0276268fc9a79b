// Who asks for the search screen and what its answer leads to: the search button over the map and the
// host's search interface each ask under their own id, act only on an answer addressed to them, and turn it
// into a place selection, a return to the map or the host's callback.
#include "framework/ZQRMapView.h"
#include "framework/ZQRSearchViewCallback.h"
#include "platform/controls/Button.h"
#include "platform/controls/TextField.h"
#include "platform/runtime/RunLoop.h"
#include "platform/text/Localization.h"
#include "platform/views/Window.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateMachine.h"
#include "sdk/parameters/ZQRThemeUpdatedSignal.h"
#include "sdk/places/ZQRDidSelectPlaceSignal.h"
#include "sdk/search/ZQRLocatePlaceAPIBridge.h"
#include "sdk/search/ZQRLocatePlaceButtonView.h"
#include "sdk/search/ZQRLocatePlaceFinishSignal.h"
#include "sdk/search/ZQRLocatePlaceRequestSignal.h"
#include "sdk/search/ZQRSearchBar.h"

#include "support/MachineDescription.h"
#include "support/SignalLog.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using nlohmann::json;
using platform::RunLoop;
using Strings = std::vector<std::string>;

namespace {

// The button view and the bridge on a view without the shipped description, with the signals they post
// logged; requests name their requester as "button", "bridge" or the id itself.
class SearchRequesters
{
public:
    SearchRequesters()
        : mMachine(&mView, machineDescription(json::array(
                               {{{"class", "ZQRLocatePlaceButtonView"},
                                 {"id", "locatePlaceButtonView"},
                                 {"handles", {{{"signal", "LocatePlaceFinish"}}, {{"signal", "ThemeUpdated"}}}}},
                                {{"class", "ZQRLocatePlaceAPIBridge"},
                                 {"id", "locatePlaceAPIBridge"},
                                 {"handles", {{{"signal", "LocatePlaceFinish"}}}}}}))),
          mLog(&mView, {"LocatePlaceRequest", "DidSelectPlace", "MapRequest"},
               [this](const ZQRSignal& signal) { return describe(signal); })
    {
        platform::setPreferredLanguages({"en"});
        mButton =
            std::dynamic_pointer_cast<ZQRLocatePlaceButtonView>(mMachine.getComponent("locatePlaceButtonView"));
        mBridge =
            std::dynamic_pointer_cast<ZQRLocatePlaceAPIBridge>(mMachine.getComponent("locatePlaceAPIBridge"));
    }
    ~SearchRequesters()
    {
        platform::setPreferredLanguages({});
        RunLoop::main().runUntilIdle();
    }

    std::string who(const std::string& id) const
    {
        if (mButton && id == mButton->getID())
            return "button";
        if (mBridge && id == mBridge->getID())
            return "bridge";
        return id;
    }

    std::string describe(const ZQRSignal& signal) const
    {
        if (const auto* request = dynamic_cast<const ZQRLocatePlaceRequestSignal*>(&signal))
            return who(request->getMReceiverID()) + " \"" + request->getMTitle() + "\"" +
                   (request->getMStyler() ? " styled" : "");
        if (const auto* selection = dynamic_cast<const ZQRDidSelectPlaceSignal*>(&signal))
            return "\"" + selection->getPlaceID() + "\"";
        return "";
    }

    void finish(std::optional<std::string> receiverID, std::optional<std::string> placeID)
    {
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRLocatePlaceFinishSignal>(std::move(receiverID), std::move(placeID)), &mView);
        RunLoop::main().runUntilIdle();
    }

    ZQRMapView mView{ZQRMapView::WithoutLoad{}};
    ZQRStateMachine mMachine;
    SignalLog mLog;
    std::shared_ptr<ZQRLocatePlaceButtonView> mButton;
    std::shared_ptr<ZQRLocatePlaceAPIBridge> mBridge;
};

// A host's callback recording what it hears; a slot left empty is an operation it does not have.
std::shared_ptr<ZQRSearchViewCallback> recordingCallback(const std::string& name, Strings& heard,
                                                         bool withSelect = true, bool withCancel = true)
{
    auto callback = std::make_shared<ZQRSearchViewCallback>();
    if (withSelect)
        callback->mSearchViewDidSelectPlaceID = [name, &heard](ZQRMapView&, const std::string& placeID) {
            heard.push_back(name + " chose \"" + placeID + "\"");
        };
    if (withCancel)
        callback->mSearchViewDidCancel = [name, &heard](ZQRMapView&) { heard.push_back(name + " cancelled"); };
    return callback;
}

} // namespace

// Each answer addressed to the button, to the bridge, to another requester or to nobody, with a place id,
// an empty one or none: what the button and the bridge post and what the host's callback hears.
TEST(SearchRouting, AnswersLeadToASelectionTheMapOrTheHostsCallbackOnlyForTheirRequester)
{
    const struct
    {
        const char* mName;
        const char* mReceiver; // "button", "bridge", "other" or "" (none)
        std::optional<std::string> mPlaceID;
        Strings mPosted;
        Strings mHeard;
    } cases[] = {
        {"button, a place", "button", "shop.1", {"DidSelectPlace \"shop.1\""}, {}},
        {"button, an empty place id is a choice", "button", "", {"DidSelectPlace \"\""}, {}},
        {"button, back", "button", std::nullopt, {"MapRequest"}, {}},
        {"bridge, a place", "bridge", "shop.1", {"MapRequest"}, {"host chose \"shop.1\""}},
        {"bridge, an empty place id is a cancel", "bridge", "", {"MapRequest"}, {"host cancelled"}},
        {"bridge, back", "bridge", std::nullopt, {"MapRequest"}, {"host cancelled"}},
        {"the route set-up's answer", "other", "shop.1", {}, {}},
        {"an answer to nobody", "", "shop.1", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        SearchRequesters requesters;
        ASSERT_TRUE(requesters.mButton && requesters.mBridge);
        Strings heard;
        const auto callback = recordingCallback("host", heard);
        requesters.mBridge->showSearchViewWithTitle("Where to?", callback);
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(requesters.mLog.take(), (Strings{"LocatePlaceRequest bridge \"Where to?\""}));

        const std::string receiver = std::string(c.mReceiver) == "button"   ? requesters.mButton->getID()
                                     : std::string(c.mReceiver) == "bridge" ? requesters.mBridge->getID()
                                     : std::string(c.mReceiver) == "other"  ? "route-setup-view-id"
                                                                            : "";
        requesters.finish(receiver.empty() ? std::nullopt : std::optional<std::string>(receiver), c.mPlaceID);
        EXPECT_EQ(requesters.mLog.take(), c.mPosted);
        EXPECT_EQ(heard, c.mHeard);
        // The bridge still waits unless the answer was its own.
        EXPECT_EQ(requesters.mBridge->isPending(), std::string(c.mReceiver) != "bridge");
    }
}

// The host's search: the map is asked for before the callback runs (a search the host opens again from its
// callback comes after it), a second search replaces the first one's callback, and a callback hears one
// answer only. A callback the host let go, or one without the operation, hears nothing; the map is still
// asked for.
TEST(SearchRouting, TheHostsSearchCallsBackOnceAfterAskingForTheMap)
{
    SearchRequesters requesters;
    ASSERT_TRUE(requesters.mBridge);
    ZQRLocatePlaceAPIBridge& bridge = *requesters.mBridge;
    const std::string id = bridge.getID();
    Strings heard;

    const auto first = recordingCallback("first", heard);
    const auto second = recordingCallback("second", heard);
    bridge.showSearchViewWithTitle("One", first);
    bridge.showSearchViewWithTitle("Two", second);
    RunLoop::main().runUntilIdle();
    requesters.finish(id, "shop.2");
    requesters.finish(id, "shop.3");
    EXPECT_EQ(heard, (Strings{"second chose \"shop.2\""}));
    EXPECT_EQ(requesters.mLog.take(), (Strings{"LocatePlaceRequest bridge \"One\"",
                                               "LocatePlaceRequest bridge \"Two\"", "MapRequest", "MapRequest"}));
    heard.clear();

    // Searching again from inside the callback: the map request was posted first, so it is handled first.
    auto again = std::make_shared<ZQRSearchViewCallback>();
    const auto followUp = recordingCallback("follow-up", heard);
    again->mSearchViewDidCancel = [&](ZQRMapView&) {
        heard.push_back("again cancelled");
        bridge.showSearchViewWithTitle("Again", followUp);
    };
    bridge.showSearchViewWithTitle("First", again);
    RunLoop::main().runUntilIdle();
    requesters.finish(id, std::nullopt);
    EXPECT_EQ(requesters.mLog.take(), (Strings{"LocatePlaceRequest bridge \"First\"", "MapRequest",
                                               "LocatePlaceRequest bridge \"Again\""}));
    EXPECT_TRUE(bridge.isPending()) << "the search opened from the callback waits for its own answer";
    requesters.finish(id, "shop.4");
    EXPECT_EQ(heard, (Strings{"again cancelled", "follow-up chose \"shop.4\""}));
    requesters.mLog.take();
    heard.clear();

    // Released by the host before the answer, or without the operation the answer calls for.
    auto released = recordingCallback("released", heard);
    bridge.showSearchViewWithTitle("Gone", released);
    released.reset();
    RunLoop::main().runUntilIdle();
    EXPECT_FALSE(bridge.isPending());
    requesters.finish(id, "shop.5");
    const auto onlySelect = recordingCallback("select only", heard, true, false);
    bridge.showSearchViewWithTitle("Partial", onlySelect);
    RunLoop::main().runUntilIdle();
    requesters.finish(id, std::nullopt);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(requesters.mLog.take(), (Strings{"LocatePlaceRequest bridge \"Gone\"", "MapRequest",
                                               "LocatePlaceRequest bridge \"Partial\"", "MapRequest"}));

    // Without a callback at all the request still goes out.
    bridge.showSearchViewWithTitle("Nobody", nullptr);
    RunLoop::main().runUntilIdle();
    requesters.finish(id, "shop.6");
    EXPECT_EQ(requesters.mLog.take(), (Strings{"LocatePlaceRequest bridge \"Nobody\"", "MapRequest"}));
}

// The bar over the map opens the search screen from either of its parts and never keeps the keyboard: a
// tap on the icon and a tap on the text area each ask once, under the button's id with the localised title
// and no styler.
TEST(SearchRouting, TheSearchButtonAsksForTheSearchFromItsIconAndItsTextArea)
{
    SearchRequesters requesters;
    ASSERT_TRUE(requesters.mButton);
    platform::Window window(platform::Rect{{0, 0}, {320, 64}});
    requesters.mButton->addView(&window, [&] {
        platform::View& bar = *requesters.mButton->getView();
        platform::LayoutConstraint::activate({
            bar.topAnchor().constraintEqualTo(window.topAnchor(), 10),
            bar.leadingAnchor().constraintEqualTo(window.leadingAnchor(), 10),
            bar.trailingAnchor().constraintEqualTo(window.trailingAnchor(), -10),
            bar.heightAnchor().constraintEqualToConstant(44),
        });
    });
    window.layoutIfNeeded();
    ASSERT_EQ(requesters.mButton->getView(), requesters.mButton->getMSearchBar());
    const ZQRSearchBar& bar = *requesters.mButton->getMSearchBar();
    EXPECT_EQ(bar.getFrame(), (platform::Rect{{10, 10}, {300, 44}}));
    // A theme update without the theme loader and the resource manager: the bar keeps its colours and gets
    // no icon, but its placeholder, shadow and alpha.
    ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRThemeUpdatedSignal>(),
                                                           &requesters.mView);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(bar.getAlpha(), ZQRLocatePlaceButtonView::mscAlpha);
    EXPECT_GT(bar.getShadowOpacity(), 0.0f);
    EXPECT_EQ(bar.getMSearchField()->getPlaceholder(), "Search");
    EXPECT_EQ(bar.getBackgroundColor().alpha, 0.0);
    EXPECT_TRUE(bar.getMSearchIcon()->getCurrentImage().isEmpty());
    const auto tap = [&](platform::Point point) {
        window.sendTouch(platform::Window::TouchPhase::eBegan, point);
        window.sendTouch(platform::Window::TouchPhase::eEnded, point);
        RunLoop::main().runUntilIdle();
    };

    tap({30, 32});
    EXPECT_EQ(requesters.mLog.take(), (Strings{"LocatePlaceRequest button \"Search\""}));
    tap({150, 32});
    EXPECT_FALSE(bar.getMSearchField()->isFirstResponder()) << "editing on the map ends at once";
    EXPECT_EQ(platform::TextField::getFirstResponder(), nullptr);
    EXPECT_EQ(requesters.mLog.take(), (Strings{"LocatePlaceRequest button \"Search\""}));

    // Taken out and put back, the bar is the same and still asks.
    requesters.mButton->removeView(&window);
    EXPECT_EQ(bar.getSuperview(), nullptr);
    requesters.mButton->addView(&window, {});
    EXPECT_EQ(bar.getSuperview(), &window);
}
