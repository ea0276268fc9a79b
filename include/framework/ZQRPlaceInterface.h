#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ZQRCategory;
class ZQRPlace;
class ZQRPlaceFilter;
class ZQRPlaceFilterCallback;
class ZQRPlaceOrientation;
class ZQRPlaceSize;
class ZQRPlaceVisibilityRamp;
class ZQRPosition;
namespace platform {
struct Color;
}

// Places and categories the host reads and changes through the map view. Place data are JSON texts of
// objects (a place's "name", "description", "icon", "categories"; an empty text is no data); identifiers are
// the map's place and category ids.
// Each operation answering a flag answers whether it was done. Main thread only.
class ZQRPlaceInterface
{
public:
    virtual ~ZQRPlaceInterface() = default;

    // Raw place data ({"places": ..., "categories": ...}) added before place data is completed.
    virtual void updatePlaceData(const std::string& placeData) = 0;
    virtual bool setPlaceID(const std::string& placeID, const std::string& data) = 0;
    virtual bool setPlaceID(const std::string& placeID, const platform::Color& color) = 0;
    virtual bool resetPlaceIDColor(const std::string& placeID) = 0;
    virtual bool setPlaceColor(const std::map<std::string, platform::Color>& colors) = 0;
    virtual bool resetPlaceColor(const std::vector<std::string>& placeIDs) = 0;
    virtual bool addPlaceID(const std::string& placeID, const std::string& imageURL, const std::string& data,
                            const ZQRPosition& position) = 0;
    virtual bool addPlaceID(const std::string& placeID, const std::string& imageURL, const std::string& data,
                            const ZQRPosition& position, const ZQRPlaceSize& size, int64_t anchorMode,
                            int64_t altitudeMode, int64_t displayMode, const ZQRPlaceOrientation& orientation,
                            const ZQRPlaceVisibilityRamp& visibilityRamp) = 0;
    virtual bool removePlaceID(const std::string& placeID) = 0;
    virtual bool setPlaceID(const std::string& placeID, const ZQRPosition& position, bool animated) = 0;
    virtual bool setPlaceID(const std::string& placeID, const ZQRPlaceSize& size, bool animated) = 0;
    virtual std::vector<std::string> queryAllPlaceIDs() = 0;
    // The answer reaches the callback later, on the main thread.
    virtual void queryPlacesWithFilter(std::shared_ptr<const ZQRPlaceFilter> filter,
                                       std::shared_ptr<ZQRPlaceFilterCallback> callback) = 0;
    // Null when there is no such place.
    virtual std::shared_ptr<ZQRPlace> getPlace(const std::string& placeID) = 0;
    virtual std::vector<std::string> queryAllCategoryIDs() = 0;
    virtual std::shared_ptr<ZQRCategory> getCategory(const std::string& categoryID) = 0;
    // The centre of the place's point of interest; null without one.
    virtual std::shared_ptr<ZQRPosition> getPlacePosition(const std::string& placeID) = 0;
    virtual std::vector<ZQRPosition> getPlaceBoundingPositions(const std::string& placeID) = 0;
};
