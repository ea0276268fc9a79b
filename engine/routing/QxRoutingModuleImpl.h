#pragma once

#include "routing/QxIRoutingModule.h"

#include <memory>

class QxRoutingSolver;

namespace QxApplication {
class QxApplicationImpl;
}

namespace QxRoutingModule {

// The application's routing module, made while a configuration is loaded. The solver, and with it the
// routing graph of the bundle's database, is made on first demand; so is the route converter factory.
class QxRoutingModuleImpl : public QxIRoutingModule
{
public:
    // The application is borrowed and outlives the module.
    explicit QxRoutingModuleImpl(QxApplication::QxApplicationImpl* application);
    QxRoutingModuleImpl(const QxRoutingModuleImpl&) = delete;
    QxRoutingModuleImpl& operator=(const QxRoutingModuleImpl&) = delete;
    ~QxRoutingModuleImpl() override;

    const std::string& getName() const override;
    QxIRoutingSolver* getRoutingSolver() override;
    QxRouteConverterFactory* getRouteConverterFactory() override;
    int setModalityTimeForAttribute(const std::string& attribute, const std::string& modality,
                                    float time) override;
    void getModalities(std::list<std::string>& names) override;
    void getAttributes(std::list<std::string>& names) override;
    bool getPlacesNearPosition(float x, float y, float z, int floorID, double radius,
                               std::vector<QxPlaceNearPosition>& places) override;

private:
    QxRoutingSolver* solver();

    std::unique_ptr<QxRoutingSolver> mSolver;
    std::unique_ptr<QxRouteConverterFactory> mConverterFactory;
    QxApplication::QxApplicationImpl* mApplication;
};

} // namespace QxRoutingModule
