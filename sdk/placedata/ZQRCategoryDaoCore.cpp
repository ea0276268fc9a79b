/*
 * Keeps shared categories in an ordered map keyed by identifier, so a lookup of an unknown one
 * answers null and the listing comes out sorted.
 */
#include "sdk/placedata/ZQRCategoryDaoCore.h"

#include "framework/ZQRCategory.h"

std::shared_ptr<ZQRCategory> ZQRCategoryDaoCore::get(const std::string& categoryId) const
{
    const auto it = mCategories.find(categoryId);
    return it != mCategories.end() ? it->second : nullptr;
}

void ZQRCategoryDaoCore::add(std::shared_ptr<ZQRCategory> category)
{
    if (!category)
        return;
    // The key is copied while the pointer still holds the category; the next line moves it away.
    const std::string id = category->getID();
    mCategories[id] = std::move(category);
}

void ZQRCategoryDaoCore::remove(const std::string& categoryId)
{
    mCategories.erase(categoryId);
}

std::vector<std::string> ZQRCategoryDaoCore::getAllIDs() const
{
    std::vector<std::string> ids;
    ids.reserve(mCategories.size());
    for (const auto& [id, category] : mCategories)
        ids.push_back(id);
    return ids;
}
