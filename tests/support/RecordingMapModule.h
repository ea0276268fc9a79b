/*
 * Keeps a list of the changes asked of a map module while leaving their effect to that module.
 * Setters and resets append a Call to mCalls, then hand their arguments unchanged to the same
 * overload of the wrapped module; queries, listener registration and layer attachment pass through
 * without an entry. No map state is held here, so a query answers from the wrapped module, with
 * the changes forwarded so far. Calls made on the wrapped module directly, or by it on itself,
 * leave no entry.
 */
#pragma once
// A map module in front of the loaded map's own: every call goes on to it, and the calls that change place
// names, icons and colours are written down first, in order, so that a test sees what a component asked of the
// map as well as what the map then shows.
#include "map/QxIMapModule.h"
#include "map/QxPlaceColorDescriptor.h"
#include "map/QxPlaceIconDescriptor.h"
#include "renderer/QxITexture.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class RecordingMapModule : public QxIMapModule
{
public:
    // One recorded call; mOperation decides which of the other fields carry data, and the rest
    // stay empty or default.
    struct Call
    {
        // "setPlaceName", "setPlaceIcon", "setPlaceColor", "setPlaceColors", "resetPlaceColor",
        // "resetPlaceColors".
        std::string mOperation;
        // The place ids in the call's order (a map's in key order).
        std::vector<std::string> mPlaceIDs;
        // The colours given, one per id (none for resets).
        std::vector<QxMapModule::QxPlaceColorDescriptor> mColors;
        // Filled by setPlaceName alone.
        std::string mName;
        // Filled by setPlaceIcon alone.
        QxMapModule::QxPlaceIconDescriptor mIcon;
    };

    // Keeps a reference without owning it, so the wrapped module must outlive this object.
    explicit RecordingMapModule(QxIMapModule& module) : mModule(module) {}

    // Oldest first. Nothing here empties it, so a test that checks one step at a time clears it in
    // between.
    std::vector<Call> mCalls;

    const std::string& getName() const override { return mModule.getName(); }
    void addPlaceListener(const QxEngine::QxRefPtr<QxMapModule::QxIPlaceListener>& listener) override
    {
        // The listener is registered with the wrapped module itself, so its notifications do not
        // pass through this object.
        mModule.addPlaceListener(listener);
    }
    void removePlaceListener(const QxEngine::QxRefPtr<QxMapModule::QxIPlaceListener>& listener) override
    {
        mModule.removePlaceListener(listener);
    }
    void setPlaceName(const std::string& placeID, const std::string& name) override
    {
        // The initialisers follow the order of Call's fields (operation, ids, colours, name,
        // icon); moving a field means changing each of these lists.
        Call call{"setPlaceName", {placeID}, {}, name, {}};
        mCalls.push_back(call);
        mModule.setPlaceName(placeID, name);
    }
    void setPlaceIcon(const std::string& placeID, const QxMapModule::QxPlaceIconDescriptor& icon) override
    {
        mCalls.push_back(Call{"setPlaceIcon", {placeID}, {}, {}, icon});
        mModule.setPlaceIcon(placeID, icon);
    }
    bool getPlaceName(const std::string& placeID, std::string& name) override
    {
        return mModule.getPlaceName(placeID, name);
    }
    bool getViewPoint(const std::string& placeID, QxMapModule::QxPlaceViewPoint& viewPoint) override
    {
        return mModule.getViewPoint(placeID, viewPoint);
    }
    bool getPOIDescriptor(const std::string& placeID, QxMapModule::QxPOIDescriptor& descriptor) override
    {
        return mModule.getPOIDescriptor(placeID, descriptor);
    }
    void getPlaceIDs(std::vector<std::string>& placeIDs) override { mModule.getPlaceIDs(placeIDs); }
    void getPOINames(std::map<std::string, std::string>& names) override { mModule.getPOINames(names); }
    bool getLevelNameForPosition(const QxEngine::QxPosition& position, std::string& name) override
    {
        return mModule.getLevelNameForPosition(position, name);
    }
    bool getHeightRange(const std::string& levelName, float& zmin, float& zmax) override
    {
        return mModule.getHeightRange(levelName, zmin, zmax);
    }
    void setPlaceColor(const std::string& placeID, const QxMapModule::QxPlaceColorDescriptor& color) override
    {
        mCalls.push_back(Call{"setPlaceColor", {placeID}, {color}, {}, {}});
        mModule.setPlaceColor(placeID, color);
    }
    void setPlaceColor(const std::vector<std::string>& placeIDs,
                       const QxMapModule::QxPlaceColorDescriptor& color) override
    {
        // Repeats the colour for each id, keeping mColors parallel to mPlaceIDs: ids {a, b} with
        // one colour c give {c, c}. The operation has the same name as for a single place, so a
        // list of one id records the same entry as that overload.
        mCalls.push_back(Call{"setPlaceColor", placeIDs, std::vector(placeIDs.size(), color), {}, {}});
        mModule.setPlaceColor(placeIDs, color);
    }
    void setPlaceColor(const std::map<std::string, QxMapModule::QxPlaceColorDescriptor>& colors) override
    {
        Call call{"setPlaceColors", {}, {}, {}, {}};
        for (const auto& [placeID, color] : colors) {
            // Id and colour are appended together, so mColors[i] belongs to mPlaceIDs[i]; an empty
            // map still leaves an entry, with both lists empty.
            call.mPlaceIDs.push_back(placeID);
            call.mColors.push_back(color);
        }
        mCalls.push_back(call);
        mModule.setPlaceColor(colors);
    }
    void resetPlaceColor(const std::string& placeID) override
    {
        mCalls.push_back(Call{"resetPlaceColor", {placeID}, {}, {}, {}});
        mModule.resetPlaceColor(placeID);
    }
    void resetPlaceColor(const std::vector<std::string>& placeIDs) override
    {
        // The plural marks the list overload, even when the list holds one id.
        mCalls.push_back(Call{"resetPlaceColors", placeIDs, {}, {}, {}});
        mModule.resetPlaceColor(placeIDs);
    }
    bool getGeofencePlaceIDs(std::vector<std::string>& placeIDs) override
    {
        return mModule.getGeofencePlaceIDs(placeIDs);
    }
    bool getGeofencePlaceIDs(std::set<std::string>& placeIDs) override
    {
        return mModule.getGeofencePlaceIDs(placeIDs);
    }
    bool getGeofencePlacesForPosition(const QxEngine::QxPosition& position,
                                      std::vector<std::string>& places) override
    {
        return mModule.getGeofencePlacesForPosition(position, places);
    }
    bool getGeofencePlacesForPosition(const QxEngine::QxPosition& position, const std::string& floorName,
                                      std::vector<std::string>& places) override
    {
        return mModule.getGeofencePlacesForPosition(position, floorName, places);
    }
    void attachLayer(QxEngine::QxLayer* layer) override { mModule.attachLayer(layer); }
    bool getHeightRange(int32_t floorID, float& zmin, float& zmax) override
    {
        return mModule.getHeightRange(floorID, zmin, zmax);
    }
    bool getFloorName(int32_t floorID, std::string& name) override { return mModule.getFloorName(floorID, name); }

private:
    QxIMapModule& mModule;
};
