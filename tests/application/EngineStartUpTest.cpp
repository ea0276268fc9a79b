#include "application/QxEngineStartUp.h"
#include "application/QxGlobalSettings.h"
#include "foundation/QxApplicationPaths.h"
#include "threads/QxMutex.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

// Start-up makes the process-wide services, with the debug drawing of visuals and world bounds off and that
// of update bounds on, and registers the in-memory database file system; shut-down takes them all away
// again, and a second start works like the first.
TEST(EngineStartUp, MakesAndReleasesTheProcessWideServices)
{
    for (int round = 0; round < 2; ++round) {
        qxEngineStartUp();
        QxGlobalSettings* settings = QxGlobalSettings::instance();
        ASSERT_NE(settings, nullptr);
        struct Case
        {
            int index;
            bool enabled;
        };
        const Case cases[] = {{QxGlobalSettings::eDrawDebugVisuals, false},
                              {QxGlobalSettings::eDrawDebugUpdateVisuals, true},
                              {QxGlobalSettings::eDrawDebugWorldBoundVisuals, false},
                              {QxGlobalSettings::eDraw, true},
                              {QxGlobalSettings::eRendererSampleState, true}};
        for (const Case& c : cases)
            EXPECT_EQ(settings->isEnabled(c.index), c.enabled) << QxGlobalSettings::getSwitchName(c.index);
        EXPECT_NE(QxMutex::getGlobal(), nullptr);
        EXPECT_NE(sqlite3_vfs_find("spmemvfs"), nullptr);
        qxEngineShutDown();
        EXPECT_EQ(QxGlobalSettings::instance(), nullptr);
        EXPECT_EQ(QxMutex::getGlobal(), nullptr);
        EXPECT_EQ(sqlite3_vfs_find("spmemvfs"), nullptr);
    }
}
