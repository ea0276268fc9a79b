#pragma once
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class TableView;
class TableViewCell;
} // namespace platform

// One floor of a building in the venue layout: its texts, the engine layer that draws it, its storey and how
// it stacks. Heights in metres. Built by its building from the layout file (downloaded data: a missing or
// mistyped key, or a height that is not finite, takes its default); not changed after the venue is built.
// Main thread.
class ZQRFloor
{
public:
    static constexpr double mscDefaultMinHeight = 0.0;
    static constexpr double mscDefaultMaxHeight = 3.0;
    static constexpr double mscDefaultStackGap = 0.5;
    // The reuse identifier of the floor selector's rows: the row class's own name.
    static constexpr std::string_view mscCellReuseIdentifier = "ZQRSelectorTableViewCell";

    // `layout` is the floor's object of the layout file ("layer", "levelIndex", "stackHeightMin",
    // "stackHeightMax", "stackGap", "connectedFloors"); `localization` maps identifiers to {"name",
    // "shortName", "description"}. Anything but objects reads as empty ones.
    ZQRFloor(std::string id, const nlohmann::json& layout, const nlohmann::json& localization);

    const std::string& getMId() const { return mId; }
    void setMId(std::string id) { mId = std::move(id); }
    const std::string& getMName() const { return mName; }
    void setMName(std::string name) { mName = std::move(name); }
    const std::string& getMShortName() const { return mShortName; }
    void setMShortName(std::string name) { mShortName = std::move(name); }
    const std::string& getMDescription() const { return mDescription; }
    void setMDescription(std::string description) { mDescription = std::move(description); }
    // None when the layout names no layer (as a string) for the floor.
    const std::optional<std::string>& getMLayer() const { return mLayer; }
    void setMLayer(std::optional<std::string> layer) { mLayer = std::move(layer); }
    // The storey: 0 at street level, negative for basements.
    int64_t getMLevelIndex() const { return mLevelIndex; }
    void setMLevelIndex(int64_t levelIndex) { mLevelIndex = levelIndex; }
    double getMMinHeight() const { return mMinHeight; }
    void setMMinHeight(double height) { mMinHeight = height; }
    double getMMaxHeight() const { return mMaxHeight; }
    void setMMaxHeight(double height) { mMaxHeight = height; }
    double getMStackGap() const { return mStackGap; }
    void setMStackGap(double gap) { mStackGap = gap; }
    // The floor's offset when its building's floors are shown stacked, relative to the ground floor
    // (computed by the building).
    double getMStackHeight() const { return mStackHeight; }
    void setMStackHeight(double height) { mStackHeight = height; }
    // Floors, of this or another building, shown together with this one.
    const std::vector<std::string>& getMConnectedFloors() const { return mConnectedFloors; }
    void setMConnectedFloors(std::vector<std::string> floors) { mConnectedFloors = std::move(floors); }

    // The floor selector's row for this floor, dequeued from the table under mscCellReuseIdentifier (the
    // selector registers its row class there); null when the table has nothing registered under it.
    std::shared_ptr<platform::TableViewCell> cellForEntityForTableView(platform::TableView& table) const;

private:
    std::string mId;
    std::string mName;
    std::string mShortName;
    std::string mDescription;
    std::optional<std::string> mLayer;
    int64_t mLevelIndex;
    double mMinHeight;
    double mMaxHeight;
    double mStackGap;
    double mStackHeight = 0.0;
    std::vector<std::string> mConnectedFloors;
};
