#pragma once

#include <string>

namespace QxEngine {
class QxPosition;
}

namespace QxMapModule {

class QxMapModuleImpl;

// How the map databases report a place picked by a tap: the map module's callback tells the module, which
// tells its place listeners. Called at most once per tap, on the main thread.
class QxPlaceCallback
{
public:
    // The module (borrowed) outlives the callback; null only for callbacks that override onPlaceSelected.
    explicit QxPlaceCallback(QxMapModuleImpl* module) : mModule(module) {}
    QxPlaceCallback(const QxPlaceCallback&) = delete;
    QxPlaceCallback& operator=(const QxPlaceCallback&) = delete;
    virtual ~QxPlaceCallback() = default;

    // Calls the module's notifyPlaceSelected with both arguments.
    virtual void onPlaceSelected(const std::string& placeID, const QxEngine::QxPosition& position);

protected:
    QxMapModuleImpl* mModule;
};

} // namespace QxMapModule
