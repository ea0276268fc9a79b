#pragma once

#include "objects/QxIGeometryEvent.h"

// The event a geometry builds for its listeners; it keeps the geometry alive while it exists.
class QxGeometryEvent : public Qx3DModule::QxIGeometryEvent
{
public:
    QxGeometryEvent(int type, Qx3DModule::QxIGeometry* geometry);
    ~QxGeometryEvent() override;

    int getType() const override { return mType; }
    QxEngine::QxRefPtr<Qx3DModule::QxIGeometry> getGeometry() const override;

private:
    int mType;
    QxEngine::QxRefPtr<Qx3DModule::QxIGeometry> mGeometry;
};
