#pragma once

#include "map/SqlImage.h"

#include "application/QxApplicationImpl.h"
#include "application/QxEngineImpl.h"
#include "application/QxViewer.h"
#include "foundation/QxPositionToolbox.h"
#include "map/QxBundleDatabase.h"
#include "map/QxMapDatabases.h"
#include "map/QxMapModuleImpl.h"
#include "support/TempDir.h"
#include "support/TestEngine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

// A no-display application whose configuration names a map database written from SQL text (none for empty
// text) and has one dataset with the layer "ground", so that the application makes its map module. The
// map databases use the bundle's database; tests fill the map data by hand.
class MapModuleFixture
{
public:
    explicit MapModuleFixture(const std::string& sql)
    {
        std::filesystem::create_directories(mDir.file("config/maps"));
        std::filesystem::create_directories(mDir.file("bundle"));
        std::string database;
        if (!sql.empty()) {
            writeSqlDatabase(mDir.file("config/maps/venue.db"), sql);
            database = "<resources><databases><database resource=\"maps/venue.db\"/></databases></resources>";
        }
        mConfig = mDir.write("bundle/qx_config.xml", "<qxconfig>" + database + "<datasets>" +
                                                         datasetsXml({{"venue", {"ground"}}}) +
                                                         "</datasets></qxconfig>");
        mApplication.reset(static_cast<QxApplication::QxApplicationImpl*>(
            QxApplication::QxIApplication::createApplicationNOHEAD()));
        viewer().getArchiveManager()->getLayerRegistry()->registerLoader("QxEmptyLayer", new EmptyLayerLoader());
        configure();
    }

    // Sets the configuration up (again) and has the new map module's databases use the bundle's database.
    void configure()
    {
        testing::internal::CaptureStdout();
        EXPECT_EQ(viewer().setupFromConfiguration(mConfig, 0, ""), 0);
        testing::internal::GetCapturedStdout();
        QxBundleDatabase* bundle = mApplication->getBundleDatabase();
        if (module() && bundle && bundle->getDatabase())
            module()->getMapDatabases().useDatabase(bundle->getDatabase());
    }

    QxEngine::QxViewer& viewer() { return *mApplication->getEngineContext()->getViewer(); }
    QxApplication::QxApplicationImpl& application() { return *mApplication; }
    QxMapModule::QxMapModuleImpl* module()
    {
        return static_cast<QxMapModule::QxMapModuleImpl*>(mApplication->getMapModule());
    }
    QxMapDatabases& mapDatabases() { return module()->getMapDatabases(); }
    QxEngine::QxPosition scene(double x, double y, double z)
    {
        return QxEngine::QxPosition(x, y, z, mApplication->getEngine()->getPositionToolbox()->getSceneSRS());
    }

    TempDir mDir;
    std::string mConfig;
    std::unique_ptr<QxApplication::QxApplicationImpl> mApplication;
};
