#pragma once

#include "archivemanager/QxArchiveManagerHost.h"

#include <memory>
#include <string>

class QxArchiveManager;
class QxRenderer;
class QxSpatialTagMap;

// The viewer as the readers of bundle data see it, made afresh for every input so that nothing one input
// leaves behind (tags, layers, queued requests) changes how the next one reads: the scene's tag map, the
// configuration with its resource folders under `bundleFolder` (a configuration file there that nobody
// reads), a texture library, the viewer's render bins, a model manager, a camera, a load queue that no
// thread serves (requests put in it are dropped with the host), and the archive manager built on them, at
// the viewer's level. Shared by all hosts, as they never change: the built-in OpenGL ES 2 techniques and a
// null renderer, which draws nothing but realises what it is given and outlives all of it. One thread.
class FuzzArchiveHost : public QxArchiveManagerHost
{
public:
    explicit FuzzArchiveHost(const std::string& bundleFolder = std::string());
    ~FuzzArchiveHost() override;
    FuzzArchiveHost(const FuzzArchiveHost&) = delete;
    FuzzArchiveHost& operator=(const FuzzArchiveHost&) = delete;

    QxCamera2* getCamera() override;
    void requestRedraw(bool) override {}
    QxLoadQueue* getLoadQueue() override;
    QxRenderingTechniqueLibrary* getTechniqueLibrary() override;
    QxConfig* getConfig() override;
    QxTextureLibrary* getTextureLibrary() override;
    QxRenderBinRegistry* getRenderBinRegistry() override;
    QxModelManager* getModelManager() override;

    QxArchiveManager& getArchiveManager();
    QxSpatialTagMap& getTagMap();
    QxRenderer& getRenderer();

private:
    struct Parts;
    std::unique_ptr<Parts> mParts;
};
