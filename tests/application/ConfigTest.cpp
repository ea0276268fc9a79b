#include "TempDir.h"

#include "application/QxConfig.h"
#include "application/QxResourceAccessHolder.h"
#include "application/QxResourceAccessRegistry.h"
#include "application/QxXmlNode.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(Config, LoadFindsParsesAndResolvesTheResourceFolders)
{
    TempDir dir;
    std::filesystem::create_directories(dir.file("site/a"));
    const std::string folder = dir.file("site/a/");
    dir.write("site/a/good.xml", "<qxconfig><init mode=\"map\"/></qxconfig>");
    dir.write("site/a/empty.xml", "");
    dir.write("site/a/broken.xml", "<qxconfig><init></qxconfig>");
    QxResourceAccessRegistry registry;
    QxResourceAccessHolder holder;
    holder.setRegistry(&registry);

    struct Case
    {
        std::string path;
        int result;
    };
    const Case cases[] = {
        {folder + "good.xml", QxConfig::eNoError},
        {folder + "missing.xml", QxConfig::eFileNotFound},
        {folder + "empty.xml", QxConfig::eFileNotFound},
        {folder + "broken.xml", QxConfig::eBadXml},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        QxConfig config;
        EXPECT_EQ(config.load(c.path, &holder), c.result);
        EXPECT_EQ(config.getRootNode() != nullptr, c.result == QxConfig::eNoError);
    }

    QxConfig config;
    ASSERT_EQ(config.load(folder + "good.xml", &holder), QxConfig::eNoError);
    std::string mode;
    EXPECT_TRUE(config.getRootNode()->getString("/qxconfig/init/@mode", mode, ""));
    EXPECT_EQ(mode, "map");
    const std::string site = dir.file("site/");
    const std::string expected[] = {site + "config/",    folder + "data/", folder + "images/",
                                    folder + "shaders/", folder,           folder};
    for (int kind = 0; kind < 6; ++kind)
        EXPECT_EQ(config.getResourcePath(kind), expected[kind]) << kind;
    EXPECT_EQ(config.getResourcePath(7), expected[0]);
    EXPECT_EQ(config.getConfigFolder(), folder);

    EXPECT_EQ(qxErrorCodeToString(8), "Could not find configuration file or it is empty");
    EXPECT_EQ(qxErrorCodeToString(3), "Unknown error code");
}
