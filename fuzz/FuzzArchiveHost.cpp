/*
 * Assembles the surroundings an archive manager reads from and hands them out through getters.
 * Each host owns one Parts, filled in the constructor from the tags and configuration up to the
 * managers that depend on them, and taken down in the opposite direction. The techniques and the
 * renderer come from Shared instead, which is made on first use and serves every host. Pointers
 * from the other getters are borrowed and end with the host.
 */
#include "FuzzArchiveHost.h"

#include "FuzzResourceAccess.h"
#include "application/loading/QxConfig.h"
#include "application/loading/QxLoadQueue.h"
#include "archivemanager/QxArchiveManager.h"
#include "camera/QxCamera2.h"
#include "geometry/QxModelManager.h"
#include "renderbins/QxDepthSortedRenderBin.h"
#include "renderbins/QxProgramRenderBin.h"
#include "renderbins/QxRenderBinRegistry.h"
#include "renderbins/QxUnsortedRenderBin.h"
#include "renderer/QxNullRenderer.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "scene/QxSpatialTagMap.h"
#include "shadervalues/QxShaderConstantTable.h"
#include "textures/QxTextureLibrary.h"

namespace {

// What every host shares, made once: reading the built-in techniques takes longer than most inputs, and
// neither changes after set-up (the library is only read, and the renderer keeps no state between frames).
// Never destroyed: state sets made from the techniques call the renderer that realised them when they die,
// which may be at the process's exit.
struct Shared
{
    QxNullRenderer mRenderer{nullptr};
    QxShaderConstantTable mConstants;
    QxRenderingTechniqueLibrary mTechniques;

    Shared()
    {
        QxConfig config;
        FuzzResourceAccess builtIn(nullptr, 0);
        mTechniques.loadFile("internal://techniques.ogles2.xml", &builtIn, &config, &mConstants);
    }

    static Shared& get()
    {
        // The first call pays for loading the techniques; later ones return the same object.
        static Shared* shared = new Shared();
        return *shared;
    }
};

} // namespace

// Members die in reverse order of declaration, so the managers have to stay below the tags and the
// other parts they are built on.
struct FuzzArchiveHost::Parts
{
    QxSpatialTagMap mTags;
    QxConfig mConfig;
    QxTextureLibrary mTextures;
    QxRenderBinRegistry mBins;
    QxCamera2 mCamera{true};
    QxLoadQueue mQueue;
    std::unique_ptr<QxArchiveManager> mManager;
    std::unique_ptr<QxModelManager> mModels;
};

FuzzArchiveHost::FuzzArchiveHost(const std::string& bundleFolder) : mParts(std::make_unique<Parts>())
{
    Parts& parts = *mParts;
    // As the viewer sets itself up.
    parts.mTags.getOrCreateTag("cull");
    parts.mTags.getOrCreateTag("diffuse");
    // "corpus" becomes "corpus/qx_config.xml". An empty folder stays an empty path, because adding
    // the file name would point at the root of the file system.
    qxResolveResourcePath(parts.mConfig, bundleFolder.empty() ? std::string() : bundleFolder + "/qx_config.xml");
    // Types are registered before the loop below, which creates bins by type name.
    parts.mBins.registerBinType("unsorted", &QxUnsortedRenderBin::create);
    parts.mBins.registerBinType("program", &QxProgramRenderBin::create);
    parts.mBins.registerBinType("backToFront", &QxDepthSortedRenderBin::createBackToFront);
    // Each pair is a bin's name and its type; "background" and "overlay" are separate bins of one
    // type.
    static const char* const bins[][2] = {
        {"background", "unsorted"}, {"scene", "program"}, {"transparent", "backToFront"}, {"overlay", "unsorted"}};
    for (const auto& bin : bins)
        if (QxRenderBin* created = parts.mBins.createBin(bin[1]))
            parts.mBins.addBin(bin[0], created);
    // The manager receives this host while it is still being constructed. The other getters
    // already work, but getModelManager returns null until the next statement has run.
    parts.mManager = std::make_unique<QxArchiveManager>(&parts.mTags, this, 2);
    parts.mModels = std::make_unique<QxModelManager>(*parts.mManager);
}

FuzzArchiveHost::~FuzzArchiveHost()
{
    // Waiting requests go first, while the managers still exist. The model manager follows, since
    // it was built on the archive manager, which goes last.
    mParts->mQueue.clear();
    mParts->mModels.reset();
    mParts->mManager.reset();
}

QxCamera2* FuzzArchiveHost::getCamera()
{
    return &mParts->mCamera;
}

QxLoadQueue* FuzzArchiveHost::getLoadQueue()
{
    return &mParts->mQueue;
}

QxRenderingTechniqueLibrary* FuzzArchiveHost::getTechniqueLibrary()
{
    // Not part of mParts, so it stays valid after this host is gone.
    return &Shared::get().mTechniques;
}

QxConfig* FuzzArchiveHost::getConfig()
{
    return &mParts->mConfig;
}

QxTextureLibrary* FuzzArchiveHost::getTextureLibrary()
{
    return &mParts->mTextures;
}

QxRenderBinRegistry* FuzzArchiveHost::getRenderBinRegistry()
{
    return &mParts->mBins;
}

QxModelManager* FuzzArchiveHost::getModelManager()
{
    return mParts->mModels.get();
}

QxArchiveManager& FuzzArchiveHost::getArchiveManager()
{
    return *mParts->mManager;
}

QxSpatialTagMap& FuzzArchiveHost::getTagMap()
{
    return mParts->mTags;
}

QxRenderer& FuzzArchiveHost::getRenderer()
{
    return Shared::get().mRenderer;
}
