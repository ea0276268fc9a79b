#pragma once
// POI access for tests of components that read places: it answers from the loaded map's map module, as the
// layer's stores do, less the places a test hides.
#include "application/QxIApplication.h"
#include "map/QxIMapModule.h"
#include "map/QxPOIDescriptor.h"
#include "sdk/places/ZQRPoi.h"
#include "sdk/places/ZQRPoiDao.h"

#include <map>
#include <memory>
#include <set>
#include <string>

class MapModulePoiDao : public ZQRPoiDao
{
public:
    explicit MapModulePoiDao(QxApplication::QxIApplication* application) : mApplication(application) {}

    std::shared_ptr<ZQRPoi> get(const std::string& placeId) const override
    {
        QxIMapModule* module = mApplication ? mApplication->getMapModule() : nullptr;
        if (!module || mHidden.count(placeId))
            return nullptr;
        QxMapModule::QxPOIDescriptor descriptor;
        if (!module->getPOIDescriptor(placeId, descriptor))
            return nullptr;
        return std::make_shared<ZQRPoi>(descriptor);
    }
    // Nothing is cached: every get() reads the map module again.
    void remove(const std::string&) override {}
    // From now on the place has no POI.
    void hide(const std::string& placeId) { mHidden.insert(placeId); }

    // The identifier of the first place of that name; empty when none has it.
    std::string placeNamed(const std::string& name) const
    {
        QxIMapModule* module = mApplication ? mApplication->getMapModule() : nullptr;
        std::map<std::string, std::string> names;
        if (module)
            module->getPOINames(names);
        for (const auto& [id, placeName] : names)
            if (placeName == name)
                return id;
        return {};
    }

private:
    QxApplication::QxIApplication* mApplication;
    std::set<std::string> mHidden;
};
