#pragma once
#include "sdk/places/ZQRCategoryDao.h"

#include <map>

// The category store of a loaded map, by identifier. Made by the place data source when the parameters are
// loaded. Main thread only.
class ZQRCategoryDaoCore : public ZQRCategoryDao
{
public:
    std::shared_ptr<ZQRCategory> get(const std::string& categoryId) const override;
    // Replaces a category of the same identifier.
    void add(std::shared_ptr<ZQRCategory> category) override;
    void remove(const std::string& categoryId) override;
    // Sorted.
    std::vector<std::string> getAllIDs() const override;

private:
    std::map<std::string, std::shared_ptr<ZQRCategory>> mCategories;
};
