/*
 * Names the focused building and floor, or the outside. Both identifiers are optional, and a
 * context counts as outside as soon as one is missing; copying and the text form follow that rule,
 * while equality looks at the identifiers themselves.
 */
#include "camera/ZQRSceneContext.h"

ZQRSceneContext::ZQRSceneContext(std::optional<std::string> buildingID, std::optional<std::string> floorID)
    : mBuildingID(std::move(buildingID)), mFloorID(std::move(floorID))
{}

std::shared_ptr<const ZQRSceneContext> ZQRSceneContext::initOutside()
{
    return std::make_shared<const ZQRSceneContext>();
}

std::shared_ptr<const ZQRSceneContext> ZQRSceneContext::initWithBuildingID(std::optional<std::string> buildingID,
                                                                           std::optional<std::string> floorID)
{
    return std::make_shared<const ZQRSceneContext>(std::move(buildingID), std::move(floorID));
}

bool ZQRSceneContext::isOutside() const
{
    return !mBuildingID || !mFloorID;
}

bool ZQRSceneContext::isEqualToSceneContext(const ZQRSceneContext& other) const
{
    // Two empty identifiers match; an empty one never matches a present one, even if that one
    // holds an empty text.
    return mBuildingID == other.mBuildingID && mFloorID == other.mFloorID;
}

bool ZQRSceneContext::isEqual(const ZQRSceneContext* other) const
{
    if (!other)
        return false;
    return other == this || isEqualToSceneContext(*other);
}

std::shared_ptr<const ZQRSceneContext> ZQRSceneContext::copy() const
{
    // An outside context copies to one with neither identifier.
    if (isOutside())
        return initOutside();
    return initWithBuildingID(mBuildingID, mFloorID);
}

std::string ZQRSceneContext::description() const
{
    if (isOutside())
        return "{Outside}";
    // Both identifiers can be dereferenced because isOutside has ruled out an empty one.
    return "{Building ID:" + *mBuildingID + ", Floor ID:" + *mFloorID + "}";
}
