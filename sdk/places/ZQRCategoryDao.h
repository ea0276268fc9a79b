#pragma once
#include <memory>
#include <string>
#include <vector>

class ZQRCategory;

// Access to the place categories of a loaded map, by category identifier. Handed out and owned like the
// place access (ZQRPlaceDao). Main thread only.
class ZQRCategoryDao
{
public:
    virtual ~ZQRCategoryDao() = default;

    // The category; null when the identifier is unknown.
    virtual std::shared_ptr<ZQRCategory> get(const std::string& categoryId) const = 0;
    virtual void add(std::shared_ptr<ZQRCategory> category) = 0;
    virtual void remove(const std::string& categoryId) = 0;
    // Every category identifier; no defined order.
    virtual std::vector<std::string> getAllIDs() const = 0;
};
