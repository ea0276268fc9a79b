#pragma once

#include "SqlImage.h"

#include "application/QxApplicationImpl.h"
#include "application/QxViewer.h"
#include "archivemanager/QxArchiveManager.h"
#include "layers/QxLayerRegistry.h"
#include "map/QxMapDatabases.h"
#include "support/TempDir.h"
#include "support/TestEngine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The map databases of a no-display application whose viewer loads configurations written for the test:
// the flags given, a map database written from SQL text (none when the text is empty), and the datasets
// given, whose layers of type "QxEmptyLayer" load without archives.
class ConfiguredMap
{
public:
    ConfiguredMap()
    {
        mApplication.reset(static_cast<QxApplication::QxApplicationImpl*>(
            QxApplication::QxIApplication::createApplicationNOHEAD()));
        viewer().getArchiveManager()->getLayerRegistry()->registerLoader("QxEmptyLayer", new EmptyLayerLoader());
        mMapDatabases = std::make_unique<QxMapDatabases>(mApplication.get());
    }
    ~ConfiguredMap()
    {
        mMapDatabases.reset();
        viewer().unloadConfiguration();
    }

    // Replaces the configuration; the map databases hear that it is loaded.
    void load(const std::string& sql, const std::string& flags = "", const std::string& datasets = "")
    {
        if (mLoaded) {
            // As the map module goes with its configuration: nothing may read the old bundle's database.
            mMapDatabases->unloadMapData();
            viewer().unloadConfiguration();
        }
        mDirs.push_back(std::make_unique<TempDir>());
        const TempDir& dir = *mDirs.back();
        std::filesystem::create_directories(dir.file("config"));
        std::filesystem::create_directories(dir.file("bundle"));
        std::string resources;
        if (!sql.empty()) {
            EXPECT_TRUE(writeSqlDatabase(dir.file("config/map.db"), sql));
            resources = "<resources><databases><database resource=\"map.db\"/></databases></resources>";
        }
        const std::string config =
            dir.write("bundle/qx_config.xml", "<qxconfig><flags>" + flags + "</flags><datasets>" + datasets +
                                                  "</datasets>" + resources + "</qxconfig>");
        testing::internal::CaptureStdout();
        EXPECT_EQ(viewer().setupFromConfiguration(config, 0, ""), 0);
        testing::internal::GetCapturedStdout();
        mLoaded = true;
        mMapDatabases->notify(QxEngine::QxSceneHost::eConfigurationLoaded, &viewer());
    }

    QxEngine::QxViewer& viewer() { return *mApplication->getEngineContext()->getViewer(); }
    QxApplication::QxApplicationImpl& application() { return *mApplication; }
    QxMapDatabases& mapDatabases() { return *mMapDatabases; }

private:
    std::unique_ptr<QxApplication::QxApplicationImpl> mApplication;
    std::unique_ptr<QxMapDatabases> mMapDatabases;
    std::vector<std::unique_ptr<TempDir>> mDirs;
    bool mLoaded = false;
};
