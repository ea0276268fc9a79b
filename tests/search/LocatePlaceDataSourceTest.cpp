// The search model: the merged, sorted list of places and categories, its filtering for the user's text and
// category, and the order in which overlapping filter runs reach the list.
#include "framework/ZQRCategory.h"
#include "framework/ZQRPlace.h"
#include "platform/runtime/RunLoop.h"
#include "sdk/placedata/ZQRCategoryDaoCore.h"
#include "sdk/placedata/ZQRPlaceDaoCore.h"
#include "sdk/search/ZQRLocatePlaceDataSource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Strings = std::vector<std::string>;
using Groups = std::map<std::string, std::string>;

// "Café" with the precomposed "é", and the category "Cafés" with a combining accent: canonically equivalent
// forms meet in one search.
const std::string mscCafeName = "Caf\xC3\xA9";
const std::string mscCafesName = "Cafe\xCC\x81s";

std::shared_ptr<ZQRPlace> listedPlace(const std::string& id, const std::string& name, Strings categories)
{
    return std::make_shared<ZQRPlace>(id, name, "", std::optional<Strings>(std::move(categories)), "");
}

// A row as text: "c:<id>" for a category, "p:<id>" for a place.
std::string listedRow(const ZQRLocatePlaceItem& item)
{
    if (const auto* p = std::get_if<std::shared_ptr<ZQRPlace>>(&item))
        return "p:" + (*p)->getID();
    return "c:" + std::get<std::shared_ptr<ZQRCategory>>(item)->getID();
}

Strings listedRows(const ZQRLocatePlaceDataSource& source)
{
    Strings out;
    for (size_t i = 0; i < source.getItemCount(); ++i)
        out.push_back(listedRow(source.getItem(i)));
    return out;
}

// Runs the work at once and the completion on the main loop: one filtering, start to end, in the test.
void runFilteringAtOnce(std::function<void()> work, std::function<void()> completion)
{
    work();
    platform::RunLoop::main().post(std::move(completion));
}

class LocatePlaceDataSource : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const auto& [id, name] : std::vector<std::pair<std::string, std::string>>{
                 {"food", "Food"}, {"cafes", mscCafesName}, {"books", "Books"}, {"misc", ""}})
            mCategories->add(std::make_shared<ZQRCategory>(id, name, ""));
        mPlaces->add(listedPlace("cafe", mscCafeName, {"food", "cafes"}));
        mPlaces->add(listedPlace("cafeteria", "cafeteria", {"food"}));
        mPlaces->add(listedPlace("tab", "Bar\tcafe", {}));
        mPlaces->add(listedPlace("zoo", "Zoo", {}));
        mPlaces->add(listedPlace("apple", "apple", {"food"}));
        // Listed once in its category however often the data names it.
        mPlaces->add(listedPlace("book.shop", "Bookshop", {"books", "food", "books"}));
        mPlaces->add(listedPlace("baker", "Baker", {"food"}));
        mPlaces->add(listedPlace("unnamed", "", {"food", "books"}));
    }
    void TearDown() override { platform::RunLoop::main().runUntilIdle(); }

    // Filters and waits for the completion.
    Strings filter(ZQRLocatePlaceDataSource& source, const std::string& text, const std::string& category)
    {
        bool done = false;
        source.performFiltering(text, {{"category", category}}, [&] { done = true; });
        EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return done; }, std::chrono::seconds(20)));
        return listedRows(source);
    }

    std::shared_ptr<ZQRPlaceDaoCore> mPlaces = std::make_shared<ZQRPlaceDaoCore>(nullptr);
    std::shared_ptr<ZQRCategoryDaoCore> mCategories = std::make_shared<ZQRCategoryDaoCore>();
};

TEST_F(LocatePlaceDataSource, FiltersForTheTextAndTheCategory)
{
    ZQRLocatePlaceDataSource source(mPlaces, mCategories, runFilteringAtOnce);
    EXPECT_EQ(source.getItemCount(), 0u) << "nothing before the first filtering";
    const Strings allFood = {"p:baker", "p:book.shop", "p:cafe", "p:apple", "p:cafeteria"};
    const struct
    {
        const char* text;
        const char* category;
        Strings expected;
    } cases[] = {
        // Only the categories, sorted by name (the one without a name first), when nothing is asked.
        {"", "", {"c:misc", "c:books", "c:cafes", "c:food"}},
        {"   ", "", {"c:misc", "c:books", "c:cafes", "c:food"}},
        // Spaces at both ends go; a tab stays part of the text.
        {"  cafe ", "", {"p:tab", "p:cafeteria"}},
        {"\tcafe", "", {"p:tab"}},
        // Case is ignored, accents are not: "cafe" is not in "Café" or "Cafés".
        {"CAF", "", {"c:cafes", "p:tab", "p:cafe", "p:cafeteria"}},
        {"caf\xC3\xA9", "", {"c:cafes", "p:cafe"}},
        {"oo", "", {"c:books", "c:food", "p:book.shop", "p:zoo"}},
        // A chosen category lists its places only, the text narrowing them (in either case).
        {"b", "food", {"p:baker", "p:book.shop"}},
        {"", "food", allFood},
        {" ", "books", {"p:book.shop"}},
        {"", "nowhere", {}},
        {"xyz", "", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filter(source, c.text, c.category), c.expected)
            << "[" << c.text << "] in [" << c.category << "]";
    // Without a groups map entry the category is none.
    bool done = false;
    source.performFiltering("zoo", {}, [&] { done = true; });
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return done; }, std::chrono::seconds(20)));
    EXPECT_EQ(listedRows(source), Strings{"p:zoo"});
}

TEST_F(LocatePlaceDataSource, CountsPerCategoryHoldWhateverTheText)
{
    ZQRLocatePlaceDataSource source(mPlaces, mCategories, runFilteringAtOnce);
    const std::map<std::string, size_t> expected = {
        {"food", 5}, {"books", 1}, {"cafes", 1}, {"misc", 0}, {"nowhere", 0}};
    for (const char* text : {"", "b", "zzz", "CAF"}) {
        filter(source, text, "");
        for (const auto& [category, count] : expected)
            EXPECT_EQ(source.getPlaceCountForCategory(category), count) << category << " after [" << text << "]";
    }
}

TEST_F(LocatePlaceDataSource, WithoutCategoriesEveryNamedPlaceIsListedInCodePointOrder)
{
    std::weak_ptr<ZQRCategoryDaoCore> categories = mCategories;
    ZQRLocatePlaceDataSource source(mPlaces, mCategories, runFilteringAtOnce);
    // The category store goes away (the source holds it weakly): it contributes nothing any more.
    mCategories.reset();
    ASSERT_TRUE(categories.expired());
    source.placeUpdated();
    // Upper-case before lower-case, no locale rule: "Zoo" before "apple".
    const Strings places = {"p:baker", "p:tab", "p:book.shop", "p:cafe", "p:zoo", "p:apple", "p:cafeteria"};
    EXPECT_EQ(filter(source, "", ""), places);

    // A place added and one removed reach the list with the next update.
    mPlaces->add(listedPlace("aa", "Aardvark", {}));
    mPlaces->remove("zoo");
    EXPECT_EQ(listedRows(source), places) << "the filtered list changes only through filtering";
    source.placeUpdated();
    EXPECT_EQ(filter(source, "", "").front(), "p:aa");
    EXPECT_EQ(filter(source, "zoo", ""), Strings{});

    // Both stores gone: an empty list.
    mPlaces.reset();
    source.placeUpdated();
    EXPECT_EQ(filter(source, "", ""), Strings{});
}

// A filtering's work and completion, held by the test to run them in any order.
struct HeldFilterRun
{
    std::function<void()> mWork;
    std::function<void()> mCompletion;
};

TEST_F(LocatePlaceDataSource, ASlowRunStartedBeforeAFastOneNeverReplacesItsResult)
{
    std::deque<HeldFilterRun> held;
    ZQRLocatePlaceDataSource source(mPlaces, mCategories,
                                    [&](std::function<void()> work, std::function<void()> done) {
                                        held.push_back({std::move(work), std::move(done)});
                                    });
    Strings completions;
    source.performFiltering("zoo", {}, [&] { completions.push_back("zoo"); });
    held.front().mWork();
    held.front().mCompletion();
    held.pop_front();
    ASSERT_EQ(listedRows(source), Strings{"p:zoo"});

    // The slow run has done its work, finding "apple" and "cafeteria", but not yet come back; meanwhile the user
    // typed on and a fast run ends first.
    source.performFiltering("p", {}, [&] { completions.push_back("p"); });
    HeldFilterRun slow = std::move(held.front());
    held.pop_front();
    slow.mWork();
    // A third run that has not begun when a fourth is asked for.
    source.performFiltering("b", {}, [&] { completions.push_back("b"); });
    HeldFilterRun unstarted = std::move(held.front());
    held.pop_front();
    source.performFiltering("baker", {}, [&] { completions.push_back("baker"); });
    HeldFilterRun fast = std::move(held.front());
    held.pop_front();

    fast.mWork();
    // Done but not yet back on the main loop: a table that counted the list still reads that list.
    EXPECT_EQ(listedRows(source), Strings{"p:zoo"});
    fast.mCompletion();
    EXPECT_EQ(listedRows(source), Strings{"p:baker"});

    slow.mCompletion();
    unstarted.mWork();
    unstarted.mCompletion();
    EXPECT_EQ(listedRows(source), Strings{"p:baker"});
    // Every caller hears back once.
    EXPECT_EQ(completions, (Strings{"zoo", "baker", "p", "b"}));
}

TEST_F(LocatePlaceDataSource, RunsThatOutliveTheSourceEndUnheard)
{
    std::deque<HeldFilterRun> held;
    bool heard = false;
    {
        ZQRLocatePlaceDataSource source(mPlaces, mCategories,
                                        [&](std::function<void()> work, std::function<void()> done) {
                                            held.push_back({std::move(work), std::move(done)});
                                        });
        source.performFiltering("zoo", {}, [&] { heard = true; });
    }
    held.front().mWork();
    held.front().mCompletion();
    EXPECT_FALSE(heard);
}

// Many overlapping runs on the shared worker queue: the list ends as the last text's, and every completion
// finds a list the main thread alone has changed.
TEST_F(LocatePlaceDataSource, OverlappingRunsOnTheWorkerQueueEndWithTheNewestText)
{
    for (int i = 0; i < 3000; ++i)
        mPlaces->add(listedPlace("gen" + std::to_string(i), "Shop " + std::to_string(i), {"food"}));
    auto source = std::make_unique<ZQRLocatePlaceDataSource>(mPlaces, mCategories);
    const Strings texts = {"s", "sh", "sho", "shop", "shop 1", "shop 12", "shop 123", "shop 12", "shop 1", "z"};
    size_t completions = 0;
    for (int round = 0; round < 5; ++round) {
        for (const std::string& text : texts) {
            source->performFiltering(text, {}, [&] { ++completions; });
            // Some results land between the requests.
            platform::RunLoop::main().runOnce();
        }
    }
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return completions == 5 * texts.size(); },
                                                   std::chrono::seconds(60)));
    EXPECT_EQ(listedRows(*source), Strings{"p:zoo"});

    // Destroyed with runs under way: they end unheard, and nothing touches the source after it went.
    bool heard = false;
    for (const std::string& text : texts)
        source->performFiltering(text, {}, [&] { heard = true; });
    source.reset();
    platform::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_FALSE(heard);
}

} // namespace
