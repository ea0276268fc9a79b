#pragma once

#include "picking/QxPickCallback.h"

namespace Qx3DModule {
class QxIGeometry;
}

// Carries a tap on one of a geometry's nodes to the geometry's listeners: the pick handler finds it in the
// node's pickable context and calls it. One per geometry, shared by all its nodes. Main thread only.
class QxGeometryListenerDispatcher : public QxPickCallback
{
public:
    // Not counted: the geometry's implementation holds the dispatcher and clears the pointer when it goes.
    explicit QxGeometryListenerDispatcher(Qx3DModule::QxIGeometry* geometry);
    ~QxGeometryListenerDispatcher() override;

    // Builds an event of type 0 (a tap) for the geometry, which it keeps alive meanwhile, and calls every
    // listener in order over a copy of the list: a listener may add or remove listeners, or take the
    // geometry out of its layer. Nothing once the geometry or its implementation is gone.
    virtual void notify();
    void notifyPicked() override { notify(); }

    Qx3DModule::QxIGeometry* getGeometry() const { return mGeometry; }
    void clearGeometry() { mGeometry = nullptr; }

private:
    Qx3DModule::QxIGeometry* mGeometry;
};
