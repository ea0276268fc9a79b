/*
 * Gives the application its routing: queries about modalities, attributes and nearby places are
 * forwarded to a single solver, built from the bundle's database when first needed. Any of these
 * calls can therefore be the one that loads the graph and reports damaged tables to the viewer.
 * The module owns the solver and the converter factory, so the pointers it hands out must not be
 * used after it is gone.
 */
#include "routing/QxRoutingModuleImpl.h"

#include "application/QxApplicationImpl.h"
#include "application/QxEngineContextImpl.h"
#include "application/QxEngineImpl.h"
#include "application/QxViewer.h"
#include "map/QxBundleDatabase.h"
#include "routing/QxRouteConverterFactory.h"
#include "routing/QxRoutingSolver.h"

namespace QxRoutingModule {

QxRoutingModuleImpl::QxRoutingModuleImpl(QxApplication::QxApplicationImpl* application) : mApplication(application)
{}

// Defined here, where both held types are complete, because unique_ptr needs the full type to
// delete its object.
QxRoutingModuleImpl::~QxRoutingModuleImpl()
{
    mConverterFactory.reset();
    mSolver.reset();
}

const std::string& QxRoutingModuleImpl::getName() const
{
    static const std::string msName = "Routing";
    return msName;
}

QxRoutingSolver* QxRoutingModuleImpl::solver()
{
    if (!mSolver) {
        // Each missing link in the chain becomes a null argument, so a solver is made even without
        // an engine or a bundle.
        QxEngine::QxPositionToolbox* toolbox =
            mApplication && mApplication->getEngine() ? mApplication->getEngine()->getPositionToolbox() : nullptr;
        QxBundleDatabase* bundle = mApplication ? mApplication->getBundleDatabase() : nullptr;
        mSolver = std::make_unique<QxRoutingSolver>(toolbox, bundle ? bundle->getDatabase() : nullptr,
                                                    bundle ? bundle->getFloorDAO() : nullptr);
        // Damaged routing tables leave a map without routes: a failure of the bundle, not a route not found.
        const std::string& problem = mSolver->getGraph().getLoadProblem();
        QxEngine::QxViewer* viewer = mApplication && mApplication->getEngineContext()
                                         ? mApplication->getEngineContext()->getViewer()
                                         : nullptr;
        // Runs only when the solver is made, so one damaged graph is reported once. A problem text
        // comes only from a database that was read, hence the bundle is not null here.
        if (!problem.empty() && viewer)
            viewer->reportLoadFailure("the routing graph of the map database " + bundle->getLocation() +
                                      " does not load: " + problem);
    }
    return mSolver.get();
}

QxIRoutingSolver* QxRoutingModuleImpl::getRoutingSolver()
{
    return solver();
}

QxRouteConverterFactory* QxRoutingModuleImpl::getRouteConverterFactory()
{
    if (!mConverterFactory)
        mConverterFactory = std::make_unique<QxRouteConverterFactory>(mApplication);
    return mConverterFactory.get();
}

int QxRoutingModuleImpl::setModalityTimeForAttribute(const std::string& attribute, const std::string& modality,
                                                     float time)
{
    return solver()->setModalityTimeForAttribute(attribute, modality, time);
}

void QxRoutingModuleImpl::getModalities(std::list<std::string>& names)
{
    solver()->getModalities(names);
}

void QxRoutingModuleImpl::getAttributes(std::list<std::string>& names)
{
    solver()->getAttributes(names);
}

bool QxRoutingModuleImpl::getPlacesNearPosition(float x, float y, float z, int floorID, double radius,
                                                std::vector<QxPlaceNearPosition>& places)
{
    return solver()->getPlacesNearPosition(x, y, z, floorID, radius, places);
}

} // namespace QxRoutingModule
