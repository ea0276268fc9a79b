/*
 * Holds a place's identifier, texts and categories and compares places by value. The pointer form
 * adds a null check and leaves the rest to isEqualToPlace.
 */
#include "framework/ZQRPlace.h"

ZQRPlace::ZQRPlace(std::string id, std::string name, std::string icon,
                   std::optional<std::vector<std::string>> categories, std::string htmlDescription)
    : mID(std::move(id)), mName(std::move(name)), mIcon(std::move(icon)), mCategories(std::move(categories)),
      mHtmlDescription(std::move(htmlDescription))
{}

bool ZQRPlace::isEqualToPlace(const ZQRPlace& other) const
{
    if (this == &other)
        return true;
    if (mID != other.mID || mIcon != other.mIcon || mName != other.mName)
        return false;
    // Absent categories compare equal to an empty list. Otherwise order counts: {"a", "b"} differs
    // from {"b", "a"}.
    static const std::vector<std::string> none;
    const auto& mine = mCategories ? *mCategories : none;
    const auto& theirs = other.mCategories ? *other.mCategories : none;
    return mine == theirs && mHtmlDescription == other.mHtmlDescription;
}

bool ZQRPlace::isEqual(const ZQRPlace* other) const
{
    // Null equals no place.
    return other && isEqualToPlace(*other);
}

std::string ZQRPlace::description() const
{
    return "Place id: " + mID;
}
