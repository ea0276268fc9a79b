#pragma once

#include "scene/QxIViewPoint.h"

#include <string>

namespace QxMapModule {

// Where to place the camera to show a place (QxIMapModule::getViewPoint), and the level it is on: a map of
// floors names the floor, a map of datasets the dataset.
struct QxPlaceViewPoint
{
    std::string mDatasetName;
    std::string mFloorName;
    QxEngine::QxIViewPoint mViewPoint;
};

} // namespace QxMapModule
