#pragma once
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZQRFloor;
class ZQRSceneContext;

// One building of the venue layout: its texts, its floors (highest storey first) stacked relative to the
// ground floor, the floor it opens on, and whether the camera-driven explorer may enter and leave it on its
// own. Built by the venue from the layout file (downloaded data: a missing or mistyped key takes its
// default). A copy has equal fields and shares the floor objects. Main thread.
class ZQRBuilding
{
public:
    // `layout` is the building's object of the layout file ("displayIndex", "defaultFloor", "exploreTo",
    // "exploreFrom", "floors"); `localization` maps identifiers to their texts. Anything but objects reads as
    // empty ones. Computes the stack heights.
    ZQRBuilding(std::string id, const nlohmann::json& layout, const nlohmann::json& localization);

    std::shared_ptr<ZQRBuilding> copy() const { return std::make_shared<ZQRBuilding>(*this); }

    // The first floor (in getMFloors() order) with that identifier or level index; null when none has it.
    std::shared_ptr<ZQRFloor> getFloorWithId(const std::string& floorId) const;
    std::shared_ptr<ZQRFloor> getFloorWithLevelIndex(int64_t levelIndex) const;
    // The building with its default floor: getMDefaultFloorId() when set, else the floor of level index 0;
    // without either, no floor (an outside context that still names the building).
    std::shared_ptr<const ZQRSceneContext> getDefaultScene() const;
    // Each floor's stack height, in metres: every floor after the lowest starts one stack gap above the top
    // of the floor below it (its bottom at stack height + min height), and the ground floor is at 0.
    void computeStackHeights();

    const std::string& getMId() const { return mId; }
    void setMId(std::string id) { mId = std::move(id); }
    const std::string& getMName() const { return mName; }
    void setMName(std::string name) { mName = std::move(name); }
    const std::string& getMShortName() const { return mShortName; }
    void setMShortName(std::string name) { mShortName = std::move(name); }
    const std::string& getMDescription() const { return mDescription; }
    void setMDescription(std::string description) { mDescription = std::move(description); }
    // "defaultFloor" when given (even naming no floor), else the ground floor's; "" when neither exists.
    const std::string& getMDefaultFloorId() const { return mDefaultFloorId; }
    void setMDefaultFloorId(std::string floorId) { mDefaultFloorId = std::move(floorId); }
    // The floor of the smallest level index that is 0 or more; none when every floor is a basement.
    const std::optional<std::string>& getMGroundFloorId() const { return mGroundFloorId; }
    void setMGroundFloorId(std::optional<std::string> floorId) { mGroundFloorId = std::move(floorId); }
    int64_t getMDisplayIndex() const { return mDisplayIndex; }
    void setMDisplayIndex(int64_t displayIndex) { mDisplayIndex = displayIndex; }
    bool getMExploreTo() const { return mExploreTo; }
    void setMExploreTo(bool exploreTo) { mExploreTo = exploreTo; }
    bool getMExploreFrom() const { return mExploreFrom; }
    void setMExploreFrom(bool exploreFrom) { mExploreFrom = exploreFrom; }
    // Highest level index first; equal level indexes keep the layout file's key order.
    const std::vector<std::shared_ptr<ZQRFloor>>& getMFloors() const { return mFloors; }
    void setMFloors(std::vector<std::shared_ptr<ZQRFloor>> floors) { mFloors = std::move(floors); }

private:
    std::string mId;
    std::string mName;
    std::string mShortName;
    std::string mDescription;
    std::string mDefaultFloorId;
    std::optional<std::string> mGroundFloorId;
    int64_t mDisplayIndex;
    bool mExploreTo;
    bool mExploreFrom;
    std::vector<std::shared_ptr<ZQRFloor>> mFloors;
};
