#pragma once

#include "routing/QxINavigationModule.h"

#include <memory>

class QxBundleDatabase;
class QxIRoutingModule;

namespace QxApplication {
class QxIApplication;
}

namespace QxEngine {
class QxPositionToolbox;
}

namespace QxNavigationModule {

// The engine's navigation module. The routing module, the position toolbox and the bundle database are
// found at construction; whether the routing graph marks intersections (an attribute named
// "intersection") is found on the first navigation request and kept. The navigations it makes borrow the
// application and its modules only while this module lives: deleting it, at the unload of the
// configuration, cuts them off.
class QxNavigationModuleImpl : public QxINavigationModule
{
public:
    // Both borrowed and may be null; the application outlives the module.
    QxNavigationModuleImpl(QxApplication::QxIApplication* application, QxBundleDatabase* bundleDatabase);
    QxNavigationModuleImpl(const QxNavigationModuleImpl&) = delete;
    QxNavigationModuleImpl& operator=(const QxNavigationModuleImpl&) = delete;
    ~QxNavigationModuleImpl() override;

    const std::string& getName() const override;
    bool computeNavigation(const QxINavigationRequestParameters* request) override;
    QxEngine::QxRefPtr<QxINavigation> computeNavigation(const QxINavigationRequestParameters& request) override;
    std::vector<QxNearPlace> getNearPlaces(const QxEngine::QxPosition& position,
                                           const QxNearPlacesParameters& parameters) override;

private:
    void initialise();

    QxApplication::QxIApplication* mApplication;
    bool mInitialised = false;
    bool mIntersections = false;
    QxIRoutingModule* mRoutingModule = nullptr;
    QxEngine::QxPositionToolbox* mPositionToolbox = nullptr;
    QxBundleDatabase* mBundleDatabase;
    // Held only by the module: the navigations' weak copies expire with it.
    std::shared_ptr<const int> mAlive;
};

} // namespace QxNavigationModule
