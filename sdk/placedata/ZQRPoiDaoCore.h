#pragma once
#include "sdk/places/ZQRPoiDao.h"

#include <map>

class QxIMapModule;

// The POIs of places as the map module describes them. Each POI found is kept for the store's life, so the
// module is asked once per place; a place the module does not know is not kept, and is asked for again next
// time. Main thread only.
class ZQRPoiDaoCore : public ZQRPoiDao
{
public:
    // Not owned; the application's, valid while the map is loaded. Null: no POI is found.
    explicit ZQRPoiDaoCore(QxIMapModule* mapModule) : mQxMapModule(mapModule) {}

    std::shared_ptr<ZQRPoi> get(const std::string& placeId) const override;
    void remove(const std::string& placeId) override;

private:
    QxIMapModule* mQxMapModule;
    mutable std::map<std::string, std::shared_ptr<ZQRPoi>> mPOIs;
};
