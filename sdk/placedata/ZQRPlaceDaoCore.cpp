/*
 * Combines a fixed list of the map's place identifiers, read in the constructor, with two tables
 * that add fills afterwards. An identifier can therefore be known to contains while get still
 * answers null, which is how the data source finds the places that have no data yet.
 */
#include "sdk/placedata/ZQRPlaceDaoCore.h"

#include "framework/ZQRPlace.h"
#include "framework/ZQRPlaceDynamic.h"
#include "map/QxIMapModule.h"

ZQRPlaceDaoCore::ZQRPlaceDaoCore(QxIMapModule* mapModule) : mQxMapModule(mapModule)
{
    if (mQxMapModule)
        mQxMapModule->getPlaceIDs(mAllPlaceIDs);
    mAllPlaceIDSet.insert(mAllPlaceIDs.begin(), mAllPlaceIDs.end());
}

std::shared_ptr<ZQRPlace> ZQRPlaceDaoCore::get(const std::string& placeId) const
{
    if (const auto it = mPlaces.find(placeId); it != mPlaces.end())
        return it->second;
    if (const auto it = mDynamicPlaces.find(placeId); it != mDynamicPlaces.end())
        return it->second;
    return nullptr;
}

void ZQRPlaceDaoCore::add(std::shared_ptr<ZQRPlace> place)
{
    if (!place)
        return;
    const std::string id = place->getID();
    // The cast leaves place untouched when it fails, so the else branch can still move it.
    if (auto dynamic = std::dynamic_pointer_cast<ZQRPlaceDynamic>(place))
        mDynamicPlaces[id] = std::move(dynamic);
    else
        mPlaces[id] = std::move(place);
}

void ZQRPlaceDaoCore::remove(const std::string& placeId)
{
    mPlaces.erase(placeId);
    mDynamicPlaces.erase(placeId);
}

bool ZQRPlaceDaoCore::contains(const std::string& placeId) const
{
    return mAllPlaceIDSet.count(placeId) != 0 || mDynamicPlaces.count(placeId) != 0;
}

std::vector<std::string> ZQRPlaceDaoCore::getActiveIDs() const
{
    std::vector<std::string> ids;
    ids.reserve(mPlaces.size() + mDynamicPlaces.size());
    for (const auto& [id, place] : mPlaces)
        ids.push_back(id);
    for (const auto& [id, place] : mDynamicPlaces)
        ids.push_back(id);
    return ids;
}

std::vector<std::string> ZQRPlaceDaoCore::getAllIDs() const
{
    // mPlaces is not read here: a place filled in by population is already in the map's list.
    std::vector<std::string> ids = mAllPlaceIDs;
    ids.reserve(ids.size() + mDynamicPlaces.size());
    for (const auto& [id, place] : mDynamicPlaces)
        ids.push_back(id);
    return ids;
}
