#pragma once
#include "sdk/places/ZQRPlaceDao.h"

// The place access of a map whose place data is not loaded yet: knows no place and keeps nothing.
class ZQRPlaceDaoNull : public ZQRPlaceDao
{
public:
    std::shared_ptr<ZQRPlace> get(const std::string&) const override { return nullptr; }
    void add(std::shared_ptr<ZQRPlace>) override {}
    void remove(const std::string&) override {}
    bool contains(const std::string&) const override { return false; }
    std::vector<std::string> getActiveIDs() const override { return {}; }
    std::vector<std::string> getAllIDs() const override { return {}; }
};
