#pragma once
// What the statistics tests share: the loops' wall clock in Unix seconds, a transport that holds uploads
// unanswered, and a place table.
#include "framework/ZQRPlace.h"
#include "platform/network/HttpTransport.h"
#include "platform/runtime/VirtualClock.h"
#include "sdk/places/ZQRPlaceDao.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

inline std::int64_t wallSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(platform::VirtualClock::wallNow().time_since_epoch())
        .count();
}

// Takes requests and never answers: the records stay in the store for the test to read.
class HeldTransport : public platform::HttpTransport
{
public:
    void send(platform::HttpRequest request, Completion) override { mRequests.push_back(std::move(request)); }
    std::vector<platform::HttpRequest> mRequests;
};

class PlaceTable : public ZQRPlaceDao
{
public:
    std::shared_ptr<ZQRPlace> get(const std::string& placeId) const override
    {
        const auto found = mPlaces.find(placeId);
        return found == mPlaces.end() ? nullptr : found->second;
    }
    void add(std::shared_ptr<ZQRPlace> place) override { mPlaces[place->getID()] = place; }
    void remove(const std::string& placeId) override { mPlaces.erase(placeId); }
    bool contains(const std::string& placeId) const override { return mPlaces.count(placeId) > 0; }
    std::vector<std::string> getActiveIDs() const override { return getAllIDs(); }
    std::vector<std::string> getAllIDs() const override
    {
        std::vector<std::string> ids;
        for (const auto& [id, place] : mPlaces)
            ids.push_back(id);
        return ids;
    }

    std::map<std::string, std::shared_ptr<ZQRPlace>> mPlaces;
};

inline std::shared_ptr<ZQRPlace> makeStatisticsPlace(const std::string& id, const std::string& name)
{
    return std::make_shared<ZQRPlace>(id, name, "", std::nullopt, "");
}
