// The place-data exchange of loading: the place data source asks, the life-cycle mediator answers, and the
// place-data-loaded signal ends the state with the stores that know nothing yet.
#include "framework/ZQRMapView.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "sdk/framework/ZQRStateClass.h"
#include "sdk/framework/ZQRStateMachine.h"
#include "sdk/placedata/ZQRPlaceDataSource.h"
#include "sdk/places/ZQRCategoryDao.h"
#include "sdk/places/ZQRPlaceDao.h"
#include "sdk/places/ZQRPlaceDataLoadedSignal.h"
#include "sdk/places/ZQRPoiDao.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

using nlohmann::json;
using Strings = std::vector<std::string>;

namespace {

// In nlohmann's brace syntax a list of name and value pairs becomes an object, and the outer pair
// of braces makes handles an array of such objects. The source needs both entries: State to begin
// asking and the reply to finish.
const json mscDataSource = {{"class", "ZQRPlaceDataSource"},
                            {"id", "placeDataSource"},
                            {"handles", {{{"signal", "State"}}, {{"signal", "MapReadyForPlaceUpdateReply"}}}}};
const json mscMediator = {{"class", "ZQRLifeCycleListenerMediator"},
                          {"id", "lifeCycleListenerMediator"},
                          {"handles", {{{"signal", "MapReadyForPlaceUpdate"}}}}};

// Builds a machine of two transitions, loadParameters to loadPlaceData and on to selectDataset.
// The initial state decides how much of the path a test runs through.
json description(const std::string& initialState, const json& components)
{
    return {{"machine",
             {{"initialState", initialState},
              {"transitions",
               {{"loadParameters", {{{"signal", "ParametersLoaded"}, {"newState", "loadPlaceData"}}}},
                {"loadPlaceData", {{{"signal", "PlaceDataLoaded"}, {"newState", "selectDataset"}}}}}}}},
            {"components", components}};
}

} // namespace

TEST(PlaceDataHandshake, TheReplyToTheReadySignalEndsLoadPlaceData)
{
    const struct
    {
        const char* what;
        const char* initialState;
        // The rows use json::array so that one component stays a list of one; bare braces around a
        // single json value can be taken as the value itself.
        json components;
        Strings heard;
        // The second row stays in loadPlaceData because no reply arrives. The third stays in
        // loadParameters because nothing posts ParametersLoaded, and the source must keep silent
        // in that state.
        int64_t finalState;
    } cases[] = {
        {"source and mediator",
         "loadPlaceData",
         json::array({mscDataSource, mscMediator}),
         {"MapReadyForPlaceUpdate", "MapReadyForPlaceUpdateReply", "PlaceDataLoaded"},
         ZQRStateClass::eSelectDataset},
        // Nobody answers: the source waits; it never announces place data without the host's turn.
        {"no mediator",
         "loadPlaceData",
         json::array({mscDataSource}),
         {"MapReadyForPlaceUpdate"},
         ZQRStateClass::eLoadPlaceData},
        {"another state",
         "loadParameters",
         json::array({mscDataSource, mscMediator}),
         {},
         ZQRStateClass::eLoadParameters},
    };
    for (const auto& c : cases) {
        platform::VirtualClock clock;
        ZQRMapView view(ZQRMapView::WithoutLoad{});
        // Declared after the view it points to, so it is destroyed before it.
        ZQRStateMachine machine(&view, description(c.initialState, c.components));
        Strings heard;
        std::shared_ptr<const ZQRPlaceDataLoadedSignal> loaded;
        // The observers are added before start, since signals posted while the machine starts
        // would otherwise be missed.
        for (const char* name : {"MapReadyForPlaceUpdate", "MapReadyForPlaceUpdateReply", "PlaceDataLoaded"})
            platform::NotificationCenter::defaultCenter().addObserver(
                &heard, name, static_cast<const void*>(&view), [&](const platform::Notification& n) {
                    heard.push_back(n.mName);
                    // The cast gives null for the first two signals, so loaded is set by
                    // PlaceDataLoaded alone and stays null in the rows that do not reach it.
                    if (auto signal = std::dynamic_pointer_cast<const ZQRPlaceDataLoadedSignal>(
                            ZQRSignal::getSignal(n.mUserInfo)))
                        loaded = signal;
                });
        machine.start();
        platform::RunLoop::main().runUntilIdle();
        EXPECT_EQ(heard, c.heard) << c.what;
        EXPECT_EQ(machine.getCurrentState(), c.finalState) << c.what;
        // Stands before the continue and the fatal assertions below, so that leaving early cannot
        // keep a callback that refers to the ended heard.
        platform::NotificationCenter::defaultCenter().removeObserver(&heard);
        if (c.finalState != ZQRStateClass::eSelectDataset)
            continue;

        // The announced stores are the source's own, and before the parameters they know nothing.
        const auto source = std::dynamic_pointer_cast<ZQRPlaceDataSource>(machine.getComponent("placeDataSource"));
        ASSERT_TRUE(source && loaded);
        // Compares pointers: the signal has to share the source's stores, so that entries added
        // later are seen by those who received it.
        ASSERT_EQ(loaded->getMPlaceDao(), source->getMPlaceDao());
        ASSERT_EQ(loaded->getMCategoryDao(), source->getMCategoryDao());
        ASSERT_EQ(loaded->getMPoiDao(), source->getMPoiDao());
        ZQRPlaceDao& places = *loaded->getMPlaceDao();
        // Adding null must be ignored. The checks that follow would show a null entry as an
        // identifier in one of the lists.
        places.add(nullptr);
        EXPECT_EQ(places.get("B1"), nullptr);
        EXPECT_FALSE(places.contains("B1"));
        EXPECT_TRUE(places.getAllIDs().empty());
        EXPECT_TRUE(places.getActiveIDs().empty());
        // An unknown identifier gives null from these stores, not an exception.
        EXPECT_EQ(loaded->getMCategoryDao()->get("shops"), nullptr);
        EXPECT_TRUE(loaded->getMCategoryDao()->getAllIDs().empty());
        EXPECT_EQ(loaded->getMPoiDao()->get("B1"), nullptr);
    }
}
