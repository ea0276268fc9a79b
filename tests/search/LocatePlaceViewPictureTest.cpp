// The search screen over the sample venue, opened through the host's search and typed into, against its
// expected pictures in both layout directions.
#include "support/EglDevice.h"
#include "support/ImageCompare.h"
#include "support/SampleVenueMap.h"
#include "support/TestFiles.h"

#include "framework/ZQRLoadReport.h"
#include "framework/ZQRSearchViewCallback.h"
#include "platform/controls/TextField.h"
#include "platform/drawing/Snapshot.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Error.h"
#include "platform/tables/TableView.h"
#include "platform/text/Localization.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Text edges move by a grey step where a library's rounding differs; nothing else may.
constexpr int scSearchViewThreshold = 8;
constexpr double scSearchViewFraction = 0.003;
constexpr int64_t scLocatePlaceState = 7;

// Leaves the languages and the layout direction as every other test expects them.
struct EnglishLeftToRightAfterwards
{
    EnglishLeftToRightAfterwards() { platform::setPreferredLanguages({"en"}); }
    ~EnglishLeftToRightAfterwards()
    {
        platform::Application::sharedApplication().setUserInterfaceLayoutDirection(
            platform::Application::LayoutDirection::eLeftToRight);
        platform::setPreferredLanguages({});
        platform::RunLoop::main().runUntilIdle();
    }
};

} // namespace

TEST(LocatePlaceViewPicture, TheResultsOverTheSampleVenueMatchTheirPictures)
{
    REQUIRE_EGL_DEVICE();
    const struct
    {
        const char* mName;
        platform::Application::LayoutDirection mDirection;
    } cases[] = {
        {"search-view", platform::Application::LayoutDirection::eLeftToRight},
        {"search-view-rtl", platform::Application::LayoutDirection::eRightToLeft},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        EnglishLeftToRightAfterwards restore;
        platform::Application::sharedApplication().setUserInterfaceLayoutDirection(c.mDirection);
        SampleVenueMap map({320, 480});
        ASSERT_TRUE(map.load());
        const auto callback = std::make_shared<ZQRSearchViewCallback>();
        map.view().showSearchViewWithTitle("Where to?", callback);
        ASSERT_TRUE(map.waitForState(scLocatePlaceState));
        platform::TextField* field = platform::TextField::getFirstResponder();
        ASSERT_NE(field, nullptr) << "the keyboard is up";
        field->insertText("ma");
        auto* table = dynamic_cast<platform::TableView*>(
            map.window().viewWithAccessibilityIdentifier("zqr.locatePlace.table"));
        ASSERT_NE(table, nullptr);
        // The categories first ("Supermarket"), then the places ("Fresh Market", "Jouets Magiques" ...).
        ASSERT_TRUE(map.waitUntil([&] { return table->numberOfRowsInSection(0) > 3; }));
        map.advance(0.5);

        platform::Image expected;
        platform::Error error;
        EXPECT_TRUE(platform::readPng(testDataPath(std::string("search/") + c.mName + ".png"), expected, &error))
            << error.mReason;
        EXPECT_TRUE(matchesPicture(platform::Snapshot::capture(map.window()), expected, scSearchViewThreshold,
                                   scSearchViewFraction, c.mName));
    }
}
