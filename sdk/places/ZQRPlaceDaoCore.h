#pragma once
#include "sdk/places/ZQRPlaceDao.h"

#include <map>
#include <unordered_set>

class QxIMapModule;

// The place store of a loaded map: the places that have place data, by identifier, beside the list of every
// place the map database knows, read once when the store is made (places added to the database later are
// not seen). Made by the place data source when the parameters are loaded. Main thread only.
class ZQRPlaceDaoCore : public ZQRPlaceDao
{
public:
    // Reads the map's place identifiers from the module; without one the store knows no place of the map.
    explicit ZQRPlaceDaoCore(QxIMapModule* mapModule);

    std::shared_ptr<ZQRPlace> get(const std::string& placeId) const override;
    // Replaces a place of the same identifier.
    void add(std::shared_ptr<ZQRPlace> place) override;
    // The place data only: the identifier stays a place of the map.
    void remove(const std::string& placeId) override;
    bool contains(const std::string& placeId) const override;
    // Sorted.
    std::vector<std::string> getActiveIDs() const override;
    std::vector<std::string> getAllIDs() const override;

private:
    // Not owned; the application's, valid while the map is loaded.
    QxIMapModule* mQxMapModule;
    std::map<std::string, std::shared_ptr<ZQRPlace>> mPlaces;
    // The map database's order.
    std::vector<std::string> mAllPlaceIDs;
    // The same identifiers, for contains(): population asks once for every place of the map.
    std::unordered_set<std::string> mAllPlaceIDSet;
};
