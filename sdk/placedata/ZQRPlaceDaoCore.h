#pragma once
#include "sdk/places/ZQRPlaceDao.h"

#include <map>
#include <unordered_set>

class QxIMapModule;
class ZQRPlaceDynamic;

// The place store of a loaded map: the places that have place data and the host's run-time places, by
// identifier, beside the list of every place the map database knows, read once when the store is made
// (places added to the database later are not seen). Made by the place data source when the parameters are
// loaded. Main thread only.
class ZQRPlaceDaoCore : public ZQRPlaceDao
{
public:
    // Reads the map's place identifiers from the module; without one the store knows only run-time places.
    explicit ZQRPlaceDaoCore(QxIMapModule* mapModule);

    // A place with place data before a run-time place of the same identifier.
    std::shared_ptr<ZQRPlace> get(const std::string& placeId) const override;
    // A run-time place (ZQRPlaceDynamic) goes to the run-time table, any other to the places; either replaces
    // an entry of the same identifier in its table.
    void add(std::shared_ptr<ZQRPlace> place) override;
    // From both tables: the identifier stays a place of the map when the map database lists it.
    void remove(const std::string& placeId) override;
    // A place of the map database or a run-time place; one hash lookup each, as population asks for every
    // place of the data.
    bool contains(const std::string& placeId) const override;
    // The places, sorted, then the run-time places, sorted.
    std::vector<std::string> getActiveIDs() const override;
    // The map database's order, then the run-time places, sorted.
    std::vector<std::string> getAllIDs() const override;

private:
    // Not owned; the application's, valid while the map is loaded.
    QxIMapModule* mQxMapModule;
    std::map<std::string, std::shared_ptr<ZQRPlace>> mPlaces;
    std::map<std::string, std::shared_ptr<ZQRPlaceDynamic>> mDynamicPlaces;
    // The map database's order.
    std::vector<std::string> mAllPlaceIDs;
    // The same identifiers, for contains().
    std::unordered_set<std::string> mAllPlaceIDSet;
};
