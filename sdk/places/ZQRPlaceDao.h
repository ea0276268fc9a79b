#pragma once
#include <memory>
#include <string>
#include <vector>

class ZQRPlace;

// Access to the places of a loaded map, by place identifier: the places that have place data (from the map
// bundle or the host) and the places made at run time. Components get it with ZQRPlaceDataLoadedSignal and
// keep it without owning it; the place data source owns it. Main thread only.
class ZQRPlaceDao
{
public:
    virtual ~ZQRPlaceDao() = default;

    // The place; null when the identifier has no place data.
    virtual std::shared_ptr<ZQRPlace> get(const std::string& placeId) const = 0;
    virtual void add(std::shared_ptr<ZQRPlace> place) = 0;
    virtual void remove(const std::string& placeId) = 0;
    // Whether the identifier is a place of the map or a run-time place, with or without place data.
    virtual bool contains(const std::string& placeId) const = 0;
    // The identifiers of the places that have place data, run-time places included; no defined order.
    virtual std::vector<std::string> getActiveIDs() const = 0;
    // Every place of the map, in the map's order, then the run-time places.
    virtual std::vector<std::string> getAllIDs() const = 0;
};
