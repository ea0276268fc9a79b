#pragma once

#include "foundation/QxReferenced.h"

#include <string>

namespace QxApplication {
class QxIApplication;
}

namespace QxEngine {
class QxPosition;
}

namespace QxMapModule {

// Hears the map module's place events (QxIMapModule::addPlaceListener): a place the user tapped, and the
// map database being in the scene. Held through QxRefPtr by the module, which calls it on the main thread;
// a listener may add or remove listeners, itself included, while it is called.
class QxIPlaceListener : public QxEngine::QxReferenced
{
public:
    ~QxIPlaceListener() override = default;

    // `position` is where the tap met the place, in the system of the place's layer when it has one, else in
    // scene coordinates.
    virtual void notifyPlaceSelected(QxApplication::QxIApplication& application, const std::string& placeID,
                                     const QxEngine::QxPosition& position) = 0;
    // The map's layers are built from the map database; also told at once to a listener added afterwards.
    virtual void notifyMapDatabaseLoaded(QxApplication::QxIApplication& application) = 0;
};

} // namespace QxMapModule
