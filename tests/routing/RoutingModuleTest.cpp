/*
 * Loads a small venue into an application from files in a temporary directory and uses the routing
 * module that the application then hands out. A database and a configuration naming it are written
 * first, the viewer reads them, and the module's solver looks up nodes and computes routes. The
 * order matters: the module is there after the configuration is loaded and gone once it is
 * unloaded. Looked-up nodes carry state too, so an origin on an edge has to be looked up afresh
 * for each computation.
 */
#include "routing/SnapVenue.h"

#include "application/QxApplicationImpl.h"
#include "application/QxViewer.h"
#include "routing/QxIRoutingModule.h"
#include "support/TestEngine.h"

#include <gtest/gtest.h>

#include <filesystem>

// The application makes the routing module with a configuration; its solver reads the bundle's routing graph.
TEST(RoutingModule, TheApplicationMakesItWithTheConfiguration)
{
    TempDir dir;
    std::filesystem::create_directories(dir.file("config/maps"));
    std::filesystem::create_directories(dir.file("bundle"));
    writeSqlDatabase(dir.file("config/maps/venue.db"), venue());
    // The resource reads maps/venue.db while the database lies in config/maps, beside the bundle
    // directory that holds this file, so the directory names above and this path must change
    // together.
    const std::string config =
        dir.write("bundle/qx_config.xml", "<qxconfig><resources><databases><database "
                                          "resource=\"maps/venue.db\"/></databases></resources></qxconfig>");
    std::unique_ptr<QxApplication::QxApplicationImpl> application(
        static_cast<QxApplication::QxApplicationImpl*>(QxApplication::QxIApplication::createApplicationNOHEAD()));
    QxEngine::QxViewer& viewer = *application->getEngineContext()->getViewer();
    EXPECT_EQ(application->getRoutingModule(), nullptr);
    testing::internal::CaptureStdout();
    ASSERT_EQ(viewer.setupFromConfiguration(config, 0, ""), 0);
    testing::internal::GetCapturedStdout();
    QxIRoutingModule* module = application->getRoutingModule();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(application->getModule("Routing"), module);
    EXPECT_EQ(module->getName(), "Routing");
    ASSERT_NE(module->getRouteConverterFactory(), nullptr);
    QxIRoutingSolver* solver = module->getRoutingSolver();
    ASSERT_NE(solver, nullptr);
    // A second call gives the same pointer, so the solver held here can serve all requests below.
    EXPECT_EQ(module->getRoutingSolver(), solver);
    std::list<std::string> modalities;
    module->getModalities(modalities);
    EXPECT_EQ(modalities, std::list<std::string>({"ride", "walk"}));

    QxRoutingModule::QxIRouteRequestParameters request;
    request.mOrigin = solver->getRoutingNodeForPosition(
        QxEngine::QxPosition(0, 0, 0, application->getEngine()->getPositionToolbox()->getSceneSRS()));
    // The hall is virtual node 4, joined by edges to node 3 at (30,0) alone; nothing leads there
    // from A or B.
    request.mDestinations.push_back(solver->getRoutingNodeForPlaceID("hall"));
    // Every destination but the last must be a graph node.
    QxRoutingNodeSearchOptions nodeOnly;
    nodeOnly.mMode = QxRoutingNodeSearchOptions::eNode;
    request.mDestinations.push_front(solver->getRoutingNodeForPosition(
        QxEngine::QxPosition(10, 0, 0, application->getEngine()->getPositionToolbox()->getSceneSRS()), nodeOnly));
    request.mDestinationsOrder = 0;
    // B is reached; the hall is not (no edge joins the two parts).
    EXPECT_FALSE(solver->computeRoute(request));
    // The origin on an edge served that computation and is refused now; a fresh one routes.
    request.mDestinations.pop_back();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(solver->computeRoute(request));
    testing::internal::GetCapturedStdout();
    request.mOrigin = solver->getRoutingNodeForPosition(
        QxEngine::QxPosition(0, 0, 0, application->getEngine()->getPositionToolbox()->getSceneSRS()));
    EXPECT_TRUE(solver->computeRoute(request));

    testing::internal::CaptureStdout();
    // The module and solver pointers are not used after this call.
    viewer.unloadConfiguration();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(application->getRoutingModule(), nullptr);
}
