/*
 * Builds and destroys markers where the engine types they refer to are complete.
 */
#include "sdk/floors/ZQRBuildingMarker.h"

#include "objects/QxIGeometryCallback.h"
#include "objects/QxPoint.h"
#include "scene/QxEngineLayer.h"

ZQRBuildingMarker::ZQRBuildingMarker(std::string buildingId) : mId(std::move(buildingId)) {}

ZQRBuildingMarker::~ZQRBuildingMarker() = default;
