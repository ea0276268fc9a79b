#pragma once

#include "support/TempDir.h"

#include "application/loading/QxConfig.h"
#include "application/loading/QxResourceAccessHolder.h"
#include "application/loading/QxResourceAccessRegistry.h"
#include "xml/QxXmlNode.h"

#include <filesystem>
#include <string>

// A bundle folder with its configuration, loaded through the local-file accessor.
struct Bundle
{
    TempDir mDir;
    std::string mFolder;
    QxResourceAccessRegistry mRegistry;
    QxResourceAccessHolder mHolder;
    QxConfig mConfig;

    // "{}" in the textures' XML stands for the bundle's folder, known only at run time.
    explicit Bundle(std::string texturesXml)
    {
        std::filesystem::create_directories(mDir.file("bundle/images"));
        mFolder = mDir.file("bundle/");
        for (size_t found; (found = texturesXml.find("{}")) != std::string::npos;)
            texturesXml.replace(found, 2, mFolder);
        mDir.write("bundle/qx_config.xml",
                   "<qxconfig><resources><textures>" + texturesXml + "</textures></resources></qxconfig>");
        mHolder.setRegistry(&mRegistry);
        EXPECT_EQ(mConfig.load(mFolder + "qx_config.xml", &mHolder), QxConfig::eNoError);
    }

    QxXmlNode textures() const
    {
        QxXmlNode found = mConfig.getRootNode()->select("/qxconfig/resources/textures");
        found.next();
        return found;
    }
};
