/*
 * Keeps place data in a sorted map, apart from the identifier list taken from the map module at
 * construction. Adding or removing data leaves that list as it was.
 */
#include "sdk/places/ZQRPlaceDaoCore.h"

#include "framework/ZQRPlace.h"
#include "map/QxIMapModule.h"

ZQRPlaceDaoCore::ZQRPlaceDaoCore(QxIMapModule* mapModule) : mQxMapModule(mapModule)
{
    if (mQxMapModule)
        mQxMapModule->getPlaceIDs(mAllPlaceIDs);
    mAllPlaceIDSet.insert(mAllPlaceIDs.begin(), mAllPlaceIDs.end());
}

std::shared_ptr<ZQRPlace> ZQRPlaceDaoCore::get(const std::string& placeId) const
{
    const auto it = mPlaces.find(placeId);
    return it != mPlaces.end() ? it->second : nullptr;
}

void ZQRPlaceDaoCore::add(std::shared_ptr<ZQRPlace> place)
{
    if (!place)
        return;
    // The key is the place's own identifier, unchecked against the map's list: for an unlisted one
    // get() finds the place while contains() stays false.
    const std::string id = place->getID();
    mPlaces[id] = std::move(place);
}

void ZQRPlaceDaoCore::remove(const std::string& placeId)
{
    mPlaces.erase(placeId);
}

bool ZQRPlaceDaoCore::contains(const std::string& placeId) const
{
    return mAllPlaceIDSet.count(placeId) != 0;
}

std::vector<std::string> ZQRPlaceDaoCore::getActiveIDs() const
{
    std::vector<std::string> ids;
    ids.reserve(mPlaces.size());
    // Walking the std::map in key order is what makes the result sorted.
    for (const auto& [id, place] : mPlaces)
        ids.push_back(id);
    return ids;
}

std::vector<std::string> ZQRPlaceDaoCore::getAllIDs() const
{
    return mAllPlaceIDs;
}
