#pragma once
#include <memory>
#include <optional>
#include <string>

// Which building and floor a view or a position belongs to; outside when either identifier is absent.
// Immutable: shared freely between positions, signals and the host (std::shared_ptr<const ZQRSceneContext>).
class ZQRSceneContext
{
public:
    // Outside: both identifiers absent.
    ZQRSceneContext() = default;
    ZQRSceneContext(std::optional<std::string> buildingID, std::optional<std::string> floorID);
    static std::shared_ptr<const ZQRSceneContext> initOutside();
    static std::shared_ptr<const ZQRSceneContext> initWithBuildingID(std::optional<std::string> buildingID,
                                                                     std::optional<std::string> floorID);

    const std::optional<std::string>& getBuildingID() const { return mBuildingID; }
    const std::optional<std::string>& getFloorID() const { return mFloorID; }
    // True when the building or the floor is absent: a building without a floor is outside.
    bool isOutside() const;

    // Both identifiers equal: both absent, or both present with the same text. Exact, case-sensitive.
    bool isEqualToSceneContext(const ZQRSceneContext& other) const;
    // False for null; true for the same object; otherwise isEqualToSceneContext.
    bool isEqual(const ZQRSceneContext* other) const;

    // An outside context copies as one with both identifiers absent (a building without floor loses its
    // building); otherwise both identifiers are copied.
    std::shared_ptr<const ZQRSceneContext> copy() const;
    // "{Outside}", or "{Building ID:<building>, Floor ID:<floor>}".
    std::string description() const;

private:
    std::optional<std::string> mBuildingID;
    std::optional<std::string> mFloorID;
};
