#include "map/QxMapLayerBuilder.h"

#include "map/QxMapDatabases.h"
#include "map/QxPlaceIconDescriptor.h"

struct QxMapLayerBuilder::State
{
};

QxMapLayerBuilder::QxMapLayerBuilder(QxMapDatabases& owner) : mOwner(owner), mState(std::make_unique<State>()) {}

QxMapLayerBuilder::~QxMapLayerBuilder() = default;

void QxMapLayerBuilder::clearIcons() {}

void QxMapLayerBuilder::prepareStatements(QxSQLiteDatabase&, unsigned, unsigned) {}

void QxMapLayerBuilder::releaseStatements() {}

void QxMapLayerBuilder::buildMapLayers()
{
    mLayersBuilt = true;
}

void QxMapLayerBuilder::clearMapLayers()
{
    mLayersBuilt = false;
}

void QxMapLayerBuilder::setPlaceName(const std::string& placeID, const std::string& name)
{
    mNames[placeID] = name;
}

void QxMapLayerBuilder::setPlaceIcon(const std::string&, const QxMapModule::QxPlaceIconDescriptor&) {}

bool QxMapLayerBuilder::getPlaceName(const std::string& placeID, std::string& name) const
{
    auto found = mNames.find(placeID);
    if (found == mNames.end())
        return false;
    name = found->second;
    return true;
}

void QxMapLayerBuilder::rebuildPlaceLabels(const std::string&, const std::string*) {}
