// Places and categories made from their data: what missing or mistyped values become, and when two places
// are the same.
#include "framework/ZQRCategory.h"
#include "framework/ZQRPlace.h"
#include "sdk/places/ZQRPlaceData.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

TEST(PlaceValues, PlacesFromTheirDataTakeWhatIsThereAndEmptyTextsForTheRest)
{
    const std::string id = "shop-1";
    EXPECT_EQ(ZQRPlaceData::placeWithIDAndData(nullptr, json::object()), nullptr);
    EXPECT_EQ(ZQRPlaceData::placeWithIDAndData(&id, json()), nullptr);

    const auto bare = ZQRPlaceData::placeWithIDAndData(&id, json::object());
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getName(), "");
    EXPECT_EQ(bare->getIcon(), "");
    EXPECT_EQ(bare->getHtmlDescription(), "");
    EXPECT_FALSE(bare->getCategories().has_value());
    EXPECT_EQ(bare->description(), "Place id: shop-1");

    const auto mistyped = ZQRPlaceData::placeWithIDAndData(
        &id, json{{"name", 3}, {"icon", json::array()}, {"description", nullptr}, {"categories", "food"}});
    ASSERT_NE(mistyped, nullptr);
    EXPECT_EQ(mistyped->getName(), "");
    EXPECT_EQ(mistyped->getIcon(), "");
    EXPECT_FALSE(mistyped->getCategories().has_value());

    const auto full = ZQRPlaceData::placeWithIDAndData(&id, json{{"name", "Café"},
                                                                 {"icon", "cup"},
                                                                 {"description", "<b>Open</b>"},
                                                                 {"categories", {"food", "drink"}}});
    EXPECT_EQ(full->getName(), "Café");
    EXPECT_EQ(full->getIcon(), "cup");
    EXPECT_EQ(full->getHtmlDescription(), "<b>Open</b>");
    EXPECT_EQ(full->getCategories(), (std::vector<std::string>{"food", "drink"}));

    const auto category = ZQRPlaceData::categoryWithIDAndData(&id, json{{"name", "Food"}});
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->getName(), "Food");
    EXPECT_EQ(category->getIcon(), "");
    EXPECT_EQ(ZQRPlaceData::categoryWithIDAndData(nullptr, json::object()), nullptr);
}

TEST(PlaceValues, PlacesAreEqualByEveryFieldWithCategoriesInOrder)
{
    const ZQRPlace place("a", "Name", "icon", std::vector<std::string>{"x", "y"}, "text");
    struct Case
    {
        const char* mWhat;
        ZQRPlace mOther;
        bool mEqual;
    };
    const Case cases[] = {
        {"same fields", ZQRPlace("a", "Name", "icon", std::vector<std::string>{"x", "y"}, "text"), true},
        {"categories reordered", ZQRPlace("a", "Name", "icon", std::vector<std::string>{"y", "x"}, "text"), false},
        {"other id", ZQRPlace("b", "Name", "icon", std::vector<std::string>{"x", "y"}, "text"), false},
        {"other description", ZQRPlace("a", "Name", "icon", std::vector<std::string>{"x", "y"}, "other"), false},
        {"no categories", ZQRPlace("a", "Name", "icon", std::nullopt, "text"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(place.isEqualToPlace(c.mOther), c.mEqual) << c.mWhat;
    // No categories and an empty list count the same.
    EXPECT_TRUE(ZQRPlace("a", "", "", std::nullopt, "")
                    .isEqualToPlace(ZQRPlace("a", "", "", std::vector<std::string>{}, "")));
    EXPECT_FALSE(place.isEqual(nullptr));
    EXPECT_TRUE(place.isEqual(&place));
}

} // namespace
