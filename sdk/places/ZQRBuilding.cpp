/*
 * Builds a building from its layout and text JSON, and answers floor lookups on it. The
 * constructor reads the floors, picks the ground floor, sorts the floors by level, and only then
 * computes stack heights, which depend on both the order and the ground floor.
 */
#include "sdk/places/ZQRBuilding.h"

#include "camera/ZQRSceneContext.h"
#include "sdk/places/ZQRFloor.h"
#include "sdk/places/ZQRVenueTexts.h"
#include "sdk/utilities/ZQRAccessors.h"

#include <nlohmann/json.hpp>

#include <algorithm>

ZQRBuilding::ZQRBuilding(std::string id, const nlohmann::json& layout, const nlohmann::json& localization)
    : mId(std::move(id)), mDisplayIndex(ZQRAccessors::integerForKey(layout, "displayIndex", 0)),
      mExploreTo(ZQRAccessors::boolForKey(layout, "exploreTo", true)),
      mExploreFrom(ZQRAccessors::boolForKey(layout, "exploreFrom", true))
{
    const std::string defaultFloor = ZQRAccessors::stringForKey(layout, "defaultFloor");
    ZQRVenueTexts texts = ZQRVenueTexts::forIdentifier(localization, mId);
    mName = std::move(texts.mName);
    mShortName = std::move(texts.mShortName);
    mDescription = std::move(texts.mDescription);

    std::shared_ptr<ZQRFloor> ground;
    if (const nlohmann::json* floors = ZQRAccessors::dictionaryForKey(layout, "floors")) {
        for (const auto& [floorId, floorLayout] : floors->items()) {
            auto floor = std::make_shared<ZQRFloor>(floorId, floorLayout, localization);
            // Levels 2, 0 and -1 give 0 as ground, while 1 and -1 give 1. On equal levels the
            // first floor met stays. This has to come before the move below, which empties
            // `floor`.
            if (floor->getMLevelIndex() >= 0 && (!ground || floor->getMLevelIndex() < ground->getMLevelIndex()))
                ground = floor;
            mFloors.push_back(std::move(floor));
        }
    }
    std::stable_sort(mFloors.begin(), mFloors.end(),
                     [](const auto& a, const auto& b) { return a->getMLevelIndex() > b->getMLevelIndex(); });
    if (ground)
        mGroundFloorId = ground->getMId();
    mDefaultFloorId = !defaultFloor.empty() ? defaultFloor : (ground ? ground->getMId() : std::string());
    computeStackHeights();
}

std::shared_ptr<ZQRFloor> ZQRBuilding::getFloorWithId(const std::string& floorId) const
{
    for (const auto& floor : mFloors) {
        if (floor->getMId() == floorId)
            return floor;
    }
    return nullptr;
}

std::shared_ptr<ZQRFloor> ZQRBuilding::getFloorWithLevelIndex(int64_t levelIndex) const
{
    for (const auto& floor : mFloors) {
        if (floor->getMLevelIndex() == levelIndex)
            return floor;
    }
    return nullptr;
}

std::shared_ptr<const ZQRSceneContext> ZQRBuilding::getDefaultScene() const
{
    std::optional<std::string> floorId;
    if (!mDefaultFloorId.empty())
        floorId = mDefaultFloorId;
    else if (const auto street = getFloorWithLevelIndex(0))
        floorId = street->getMId();
    return ZQRSceneContext::initWithBuildingID(mId, std::move(floorId));
}

// Walks from the lowest floor up, then shifts all heights so that the ground floor is at 0.
// Example: a basement with max 3 and gap 1 gets 0, a ground floor with min 0, max 4 and gap 1 gets
// 4, and an upper floor with min -0.5 gets 9.5. After subtracting 4 they are at -4, 0 and 5.5.
void ZQRBuilding::computeStackHeights()
{
    double height = 0.0;
    double groundOffset = 0.0;
    bool lowest = true;
    for (auto floor = mFloors.rbegin(); floor != mFloors.rend(); ++floor) {
        // The lowest floor has nothing beneath it, so its min height is not taken off and it
        // starts at 0.
        if (!lowest)
            height -= (*floor)->getMMinHeight();
        lowest = false;
        (*floor)->setMStackHeight(height);
        // Without a ground floor ID this never matches, the offset stays 0, and the lowest floor
        // remains at 0.
        if ((*floor)->getMId() == mGroundFloorId)
            groundOffset = height;
        height += (*floor)->getMMaxHeight() + (*floor)->getMStackGap();
    }
    for (const auto& floor : mFloors)
        floor->setMStackHeight(floor->getMStackHeight() - groundOffset);
}
