/*
 * Answers map queries from public containers that a test fills beforehand and reads back
 * afterwards. POI lookups go to mPOIs and are tallied in mPOIAsks, place lists come from
 * mPlaceIDs, and added listeners collect in mListeners. Nothing ties the containers together: an
 * id in mPlaceIDs has a descriptor only if the test also puts one in mPOIs. The module calls no
 * listener itself, so a test that wants a notification takes the listener from mListeners and
 * calls it.
 */
#pragma once
// A map module for tests without an engine: it knows the places it is given, lists the place ids it is given,
// counts how often each POI is asked for and keeps every place listener added, in order. Everything else
// answers nothing.
#include "map/QxIMapModule.h"
#include "map/QxIPlaceListener.h"
#include "map/QxPOIDescriptor.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class FakeMapModule : public QxIMapModule
{
public:
    std::map<std::string, QxMapModule::QxPOIDescriptor> mPOIs;
    std::vector<std::string> mPlaceIDs;
    // An id nobody asked for has no entry; find() or count() shows that without inserting a zero
    // as operator[] would.
    std::map<std::string, int> mPOIAsks;
    std::vector<QxEngine::QxRefPtr<QxMapModule::QxIPlaceListener>> mListeners;

    const std::string& getName() const override { return mName; }
    void addPlaceListener(const QxEngine::QxRefPtr<QxMapModule::QxIPlaceListener>& listener) override
    {
        // Duplicates are kept: a listener added twice appears twice.
        mListeners.push_back(listener);
    }
    // Leaves mListeners alone, so that list records additions, not who is still registered.
    void removePlaceListener(const QxEngine::QxRefPtr<QxMapModule::QxIPlaceListener>&) override {}
    void setPlaceName(const std::string&, const std::string&) override {}
    void setPlaceIcon(const std::string&, const QxMapModule::QxPlaceIconDescriptor&) override {}
    bool getPlaceName(const std::string&, std::string&) override { return false; }
    bool getViewPoint(const std::string&, QxMapModule::QxPlaceViewPoint&) override { return false; }
    bool getPOIDescriptor(const std::string& placeID, QxMapModule::QxPOIDescriptor& descriptor) override
    {
        // Counted before the lookup, so misses count too: two requests for an id absent from mPOIs
        // both return false and leave its count at 2.
        ++mPOIAsks[placeID];
        const auto it = mPOIs.find(placeID);
        // On a miss the caller's descriptor stays as it was passed in.
        if (it == mPOIs.end())
            return false;
        descriptor = it->second;
        return true;
    }
    // Replaces whatever the caller's vector held instead of appending to it.
    void getPlaceIDs(std::vector<std::string>& placeIDs) override { placeIDs = mPlaceIDs; }
    void getPOINames(std::map<std::string, std::string>&) override {}
    bool getLevelNameForPosition(const QxEngine::QxPosition&, std::string&) override { return false; }
    bool getHeightRange(const std::string&, float&, float&) override { return false; }
    void setPlaceColor(const std::string&, const QxMapModule::QxPlaceColorDescriptor&) override {}
    void setPlaceColor(const std::vector<std::string>&, const QxMapModule::QxPlaceColorDescriptor&) override {}
    void setPlaceColor(const std::map<std::string, QxMapModule::QxPlaceColorDescriptor>&) override {}
    void resetPlaceColor(const std::string&) override {}
    void resetPlaceColor(const std::vector<std::string>&) override {}
    bool getGeofencePlaceIDs(std::vector<std::string>&) override { return false; }
    bool getGeofencePlaceIDs(std::set<std::string>&) override { return false; }
    bool getGeofencePlacesForPosition(const QxEngine::QxPosition&, std::vector<std::string>&) override
    {
        return false;
    }
    bool getGeofencePlacesForPosition(const QxEngine::QxPosition&, const std::string&,
                                      std::vector<std::string>&) override
    {
        return false;
    }
    void attachLayer(QxEngine::QxLayer*) override {}
    bool getHeightRange(int32_t, float&, float&) override { return false; }
    bool getFloorName(int32_t, std::string&) override { return false; }

private:
    std::string mName = "Map";
};
