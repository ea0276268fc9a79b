/*
 * Drives the engine's database interface against a small configuration written to a temporary
 * directory, and checks the descriptors, the selection and the error codes that follow. A
 * configuration has to be loaded before a dataset can be selected, and unloading it takes the
 * descriptors and the selection away again. Results are read from three places that have to agree:
 * the database, the engine's last error and the viewer's configuration. The tests build their own
 * fixtures, so no selection or error code passes from one to another.
 */
#include "application/loading/QxConfig.h"
#include "map/QxIDatabase.h"
#include "support/TestEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// An engine without a configuration, and a configuration file whose datasets are "main" (with limits),
// "main" again (without) and "annex".
class DatabaseFixture
{
public:
    // The layer loader is registered before any test loads the configuration, so the layers of
    // type "QxEmptyLayer" have their loader by the time a dataset is selected. The file is only
    // written here; a test that wants it loaded does so itself.
    DatabaseFixture()
    {
        mContext = std::make_unique<QxEngine::QxEngineContextImpl>();
        mContext->getViewer()->getArchiveManager()->getLayerRegistry()->registerLoader("QxEmptyLayer",
                                                                                       new EmptyLayerLoader());
        mEngine = std::make_unique<QxEngine::QxEngineImpl>(mContext.get());
        mConfig = mDir.write("qx_config.xml",
                             "<qxconfig><datasets>"
                             "<dataset name=\"main\"><layer name=\"floors\" type=\"QxEmptyLayer\"/>"
                             "<limits><min lat=\"46.5\" lon=\"6.25\" height=\"-2\"/>"
                             "<max lat=\"46.75\" lon=\"6.5\" height=\"30.5\"/></limits></dataset>"
                             "<dataset name=\"main\"><layer name=\"roofs\" type=\"QxEmptyLayer\"/></dataset>"
                             "<dataset name=\"annex\"><layer name=\"floors\" type=\"QxEmptyLayer\"/></dataset>"
                             "</datasets></qxconfig>");
    }
    ~DatabaseFixture()
    {
        // Left to the members, destruction would run against the order of declaration and take the
        // engine first. The explicit resets make the context go while the engine still exists.
        mContext.reset();
        mEngine.reset();
    }

    QxEngine::QxIDatabase& database() { return *mEngine->getDatabase(); }
    QxEngine::QxViewer& viewer() { return *mContext->getViewer(); }
    int lastError() { return mEngine->getLastError(); }
    const std::string& config() const { return mConfig; }

private:
    // Declared first and so destroyed last: the directory outlasts the context and the engine that
    // read from it.
    TempDir mDir;
    std::string mConfig;
    std::unique_ptr<QxEngine::QxEngineContextImpl> mContext;
    std::unique_ptr<QxEngine::QxEngineImpl> mEngine;
};

} // namespace

TEST(SceneDatabase, SelectingWithoutAConfigurationFailsWith201WhateverTheIndex)
{
    DatabaseFixture fixture;
    EXPECT_FALSE(fixture.database().selectDataset("main"));
    EXPECT_EQ(fixture.lastError(), 201);
    // Index 5 gives 101 once a configuration is loaded; here it gives 201, so the missing
    // configuration is noticed before the index is looked at.
    EXPECT_FALSE(fixture.database().selectDataset(5u));
    EXPECT_EQ(fixture.lastError(), 201);
    EXPECT_EQ(fixture.database().getSelectedDataset(), nullptr);
}

TEST(SceneDatabase, AConfigurationGivesOneDescriptorPerDatasetWithItsLimits)
{
    DatabaseFixture fixture;
    ASSERT_TRUE(fixture.database().loadConfiguration(fixture.config(), 7, ""));
    const auto& descriptors = fixture.database().getDatasetDescriptors();
    // The two datasets named "main" have a descriptor each: the list follows the dataset nodes,
    // not the distinct names.
    ASSERT_EQ(descriptors.size(), 3u);
    EXPECT_EQ(descriptors[0].mName, "main");
    EXPECT_EQ(descriptors[2].mName, "annex");
    // x is the longitude, y the latitude, z the height; no reference system.
    EXPECT_DOUBLE_EQ(descriptors[0].mMinLimit.mXOrLongitude, 6.25);
    EXPECT_DOUBLE_EQ(descriptors[0].mMinLimit.mYOrLatitude, 46.5);
    EXPECT_DOUBLE_EQ(descriptors[0].mMinLimit.mZOrAltitude, -2.0);
    EXPECT_DOUBLE_EQ(descriptors[0].mMaxLimit.mXOrLongitude, 6.5);
    EXPECT_DOUBLE_EQ(descriptors[0].mMaxLimit.mYOrLatitude, 46.75);
    EXPECT_DOUBLE_EQ(descriptors[0].mMaxLimit.mZOrAltitude, 30.5);
    EXPECT_FALSE(descriptors[0].mMinLimit.mSRS);
    // Missing limits are the configuration's defaults.
    EXPECT_DOUBLE_EQ(descriptors[1].mMaxLimit.mYOrLatitude, 0.0);
    // Loaded, but nothing selected yet.
    EXPECT_EQ(fixture.database().getSelectedDataset(), nullptr);
}

TEST(SceneDatabase, DatasetsAreSelectedByNameOrIndexAndFailuresLeaveTheirCode)
{
    struct Case
    {
        const char* what;
        // Picks the overload: the name is used when true, the index when false, and the other
        // field is ignored.
        bool byName;
        std::string name;
        unsigned index;
        bool loaded;
        int error;
        // Position in the descriptor list, or -1 when nothing may be selected.
        int selected;
    };
    const Case cases[] = {
        {"a name", true, "annex", 0, true, 0, 2},
        {"a name given twice takes the first", true, "main", 0, true, 0, 0},
        {"an index of a shared name takes the first of that name", false, "", 1, true, 0, 0},
        {"an unknown name", true, "garage", 0, false, 202, -1},
        {"an index past the datasets", false, "", 5, false, 101, -1},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, so a failing selection starts with nothing selected and has
        // to leave it so.
        DatabaseFixture fixture;
        ASSERT_TRUE(fixture.database().loadConfiguration(fixture.config(), 0, "")) << c.what;
        const bool loaded =
            c.byName ? fixture.database().selectDataset(c.name) : fixture.database().selectDataset(c.index);
        EXPECT_EQ(loaded, c.loaded) << c.what;
        EXPECT_EQ(fixture.lastError(), c.error) << c.what;
        EXPECT_EQ(fixture.viewer().getConfig()->getSelectedDatasetIndex(), c.selected) << c.what;
        // Compared by address below: the selection points into the descriptor list itself. That
        // also tells the two "main" entries apart, so index 1 is seen to end at descriptor 0.
        const QxEngine::QxIDatabaseDatasetDescriptor* selected = fixture.database().getSelectedDataset();
        if (c.selected < 0)
            EXPECT_EQ(selected, nullptr) << c.what;
        else
            EXPECT_EQ(selected, &fixture.database().getDatasetDescriptors()[size_t(c.selected)]) << c.what;
    }
}

TEST(SceneDatabase, AFailedConfigurationKeepsTheDescriptorsAndUnloadingEmptiesThem)
{
    DatabaseFixture fixture;
    ASSERT_TRUE(fixture.database().loadConfiguration(fixture.config(), 0, ""));
    // No file has this name, so loading fails with 8, and the three descriptors counted below are
    // still those of the first load.
    EXPECT_FALSE(fixture.database().loadConfiguration(fixture.config() + ".missing", 0, ""));
    EXPECT_EQ(fixture.lastError(), 8);
    EXPECT_EQ(fixture.database().getDatasetDescriptors().size(), 3u);

    ASSERT_TRUE(fixture.database().loadConfiguration(fixture.config(), 0, ""));
    // Something has to be selected here, or the null selection after unloading would prove
    // nothing.
    ASSERT_TRUE(fixture.database().selectDataset(0u));
    fixture.database().unloadConfiguration();
    EXPECT_TRUE(fixture.database().getDatasetDescriptors().empty());
    EXPECT_EQ(fixture.database().getSelectedDataset(), nullptr);
    EXPECT_EQ(fixture.viewer().getConfig(), nullptr);
    // Back to the state before any configuration: even a name that was valid a moment ago gives
    // 201.
    EXPECT_FALSE(fixture.database().selectDataset("main"));
    EXPECT_EQ(fixture.lastError(), 201);
}
