#pragma once
#include "sdk/places/ZQRCategoryDao.h"

// The category access before place data is loaded: knows no category and keeps nothing.
class ZQRCategoryDaoNull : public ZQRCategoryDao
{
public:
    std::shared_ptr<ZQRCategory> get(const std::string&) const override { return nullptr; }
    void add(std::shared_ptr<ZQRCategory>) override {}
    void remove(const std::string&) override {}
    std::vector<std::string> getAllIDs() const override { return {}; }
};
