/*
 * Reads a floor of the venue from its object in the layout file. Construction does the parsing:
 * layout values come first, then the texts, looked up by the floor's identifier. Afterwards the
 * object is plain storage, apart from fetching its selector row.
 */
#include "sdk/places/ZQRFloor.h"

#include "platform/tables/TableView.h"
#include "platform/tables/TableViewCell.h"
#include "sdk/places/ZQRVenueTexts.h"
#include "sdk/utilities/ZQRAccessors.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

// A height of the downloaded layout; one that is not finite ("1e999") would carry into every stacked floor.
double heightForKey(const nlohmann::json& layout, const char* key, double fallback)
{
    const double height = ZQRAccessors::doubleForKey(layout, key, fallback);
    return std::isfinite(height) ? height : fallback;
}

} // namespace

ZQRFloor::ZQRFloor(std::string id, const nlohmann::json& layout, const nlohmann::json& localization)
    : mId(std::move(id)), mLevelIndex(ZQRAccessors::integerForKey(layout, "levelIndex", 0)),
      mMinHeight(heightForKey(layout, "stackHeightMin", mscDefaultMinHeight)),
      mMaxHeight(heightForKey(layout, "stackHeightMax", mscDefaultMaxHeight)),
      mStackGap(heightForKey(layout, "stackGap", mscDefaultStackGap)),
      mConnectedFloors(
          ZQRAccessors::stringArrayForKey(layout, "connectedFloors").value_or(std::vector<std::string>()))
{
    // mLayer is filled from a string only, so a number or a missing key leaves it without a value,
    // which differs from a layer named "".
    if (const nlohmann::json* layer = ZQRAccessors::objectOrNilForKey(layout, "layer");
        layer && layer->is_string())
        mLayer = layer->get<std::string>();
    // The lookup uses mId because id was moved from in the initializer list.
    ZQRVenueTexts texts = ZQRVenueTexts::forIdentifier(localization, mId);
    mName = std::move(texts.mName);
    mShortName = std::move(texts.mShortName);
    mDescription = std::move(texts.mDescription);
}

std::shared_ptr<platform::TableViewCell> ZQRFloor::cellForEntityForTableView(platform::TableView& table) const
{
    // The string_view constant has to be copied into a string for this call.
    return table.dequeueReusableCell(std::string(mscCellReuseIdentifier));
}
