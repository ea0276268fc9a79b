#pragma once
// Small stand-ins for what place selection reads from other components (the map module is
// support/FakeMapModule.h): POI and place stores of a few entries, and a place data source that serves the
// map view's place operations from them. The data source replaces the layer's own class of that name in the
// registry while a PlaceDataSourceStandIn lives, so that a map view made from the shipped description makes it.
#include "support/FakeMapModule.h"

#include "framework/ZQRPlace.h"
#include "framework/ZQRPlaceInterface.h"
#include "framework/ZQRPosition.h"
#include "sdk/framework/ZQRComponent.h"
#include "sdk/places/ZQRPoi.h"
#include "sdk/places/ZQRPoiDao.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// POIs looked up by a function (the map module's descriptors on a loaded map, a table in a unit test).
class FunctionPoiDao : public ZQRPoiDao
{
public:
    explicit FunctionPoiDao(std::function<std::shared_ptr<ZQRPoi>(const std::string&)> lookup)
        : mLookup(std::move(lookup))
    {}
    std::shared_ptr<ZQRPoi> get(const std::string& placeId) const override { return mLookup(placeId); }
    void remove(const std::string&) override {}

private:
    std::function<std::shared_ptr<ZQRPoi>(const std::string&)> mLookup;
};

// What the stand-in knows: the places it has data for and where they are.
struct PlaceTable
{
    std::map<std::string, std::shared_ptr<ZQRPlace>> mPlaces;
    std::map<std::string, ZQRPosition> mPositions;
    // Handed out in ZQRPlaceDataLoadedSignal when the state machine asks for place data; may be null.
    std::shared_ptr<ZQRPoiDao> mPoiDao;
};

// Serves getPlace and getPlacePosition from the table, and ends the place data state with the table's POI
// access, as the real data source does with its stores.
class StandInPlaceDataSource : public ZQRComponent, public ZQRPlaceInterface
{
public:
    static constexpr std::string_view mscClassName = "ZQRPlaceDataSource";
    StandInPlaceDataSource(ZQRMapView* mapView, const nlohmann::json& element, std::shared_ptr<PlaceTable> table);
    std::string_view getClassName() const override { return mscClassName; }

    void updatePlaceData(const std::string&) override {}
    bool setPlaceID(const std::string&, const std::string&) override { return false; }
    bool setPlaceID(const std::string&, const platform::Color&) override { return false; }
    bool resetPlaceIDColor(const std::string&) override { return false; }
    bool setPlaceColor(const std::map<std::string, platform::Color>&) override { return false; }
    bool resetPlaceColor(const std::vector<std::string>&) override { return false; }
    bool addPlaceID(const std::string&, const std::string&, const std::string&, const ZQRPosition&) override
    {
        return false;
    }
    bool addPlaceID(const std::string&, const std::string&, const std::string&, const ZQRPosition&,
                    const ZQRPlaceSize&, int64_t, int64_t, int64_t, const ZQRPlaceOrientation&,
                    const ZQRPlaceVisibilityRamp&) override
    {
        return false;
    }
    bool removePlaceID(const std::string&) override { return false; }
    bool setPlaceID(const std::string&, const ZQRPosition&, bool) override { return false; }
    bool setPlaceID(const std::string&, const ZQRPlaceSize&, bool) override { return false; }
    std::vector<std::string> queryAllPlaceIDs() override { return {}; }
    void queryPlacesWithFilter(std::shared_ptr<const ZQRPlaceFilter>,
                               std::shared_ptr<ZQRPlaceFilterCallback>) override
    {}
    std::shared_ptr<ZQRPlace> getPlace(const std::string& placeID) override;
    std::vector<std::string> queryAllCategoryIDs() override { return {}; }
    std::shared_ptr<ZQRCategory> getCategory(const std::string&) override { return nullptr; }
    std::shared_ptr<ZQRPosition> getPlacePosition(const std::string& placeID) override;
    std::vector<ZQRPosition> getPlaceBoundingPositions(const std::string&) override { return {}; }

private:
    std::shared_ptr<PlaceTable> mTable;
};

// While it lives, the registry makes the stand-in, over `table`, wherever the description names the place
// data source; afterwards the layer's own class again.
class PlaceDataSourceStandIn
{
public:
    explicit PlaceDataSourceStandIn(std::shared_ptr<PlaceTable> table);
    ~PlaceDataSourceStandIn();
};

std::shared_ptr<ZQRPlace> makePlace(const std::string& id, const std::string& name);
