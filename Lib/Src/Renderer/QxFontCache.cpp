/*
 * Keeps one font open as a FreeType face with a HarfBuzz font over it. The viewer's notifications
 * drive it: a loaded configuration supplies the folder and resource access and triggers the
 * default font, an unloading one takes them away and drops the font. Loading builds the new pair
 * completely before releasing the old one, and changes to the pair are made under the mutex.
 */
#include "Renderer/QxFontCache.h"

#include "application/loading/QxConfig.h"
#include "application/loading/QxFileAccess.h"
#include "archive/QxArchiveManager.h"
#include "foundation/QxDataBuffer.h"
#include "foundation/QxScopedLock.h"
#include "scene/QxSceneHost.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

namespace {

// Text markers scale label sizes by this once a font has been set up.
constexpr float mscTextScale = 0.1f;
// The folder of the configuration's resource paths that fonts are read from.
constexpr int mscFontFolderKind = 0;

} // namespace

QxFontCache::QxFontCache(QxEngine::QxSceneHost* viewer) : mViewer(viewer)
{
    // If the library fails to start, the pointer stays null and loadFont answers eUnavailable.
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) == 0)
        mFreeType = library;
}

QxFontCache::~QxFontCache()
{
    // The face belongs to the library, so it has to go before the library is closed.
    unloadFont();
    if (mFreeType)
        FT_Done_FreeType(mFreeType);
}

void QxFontCache::notify(unsigned code, QxEngine::QxSceneHost* /*viewer*/)
{
    if (code == QxEngine::QxSceneHost::eConfigurationLoaded) {
        const QxConfig* config = mViewer->getConfig();
        // Folder and access must be set before loadFont, which reads both.
        mFontFolder = config ? config->getResourcePath(mscFontFolderKind) : std::string();
        mResourceAccess = mViewer->getArchiveManager()->getResourceAccess();
        if (!isFontLoaded())
            loadFont(mscDefaultFontName, mResolution);
    } else if (code == QxEngine::QxSceneHost::eConfigurationUnloading) {
        mFontFolder.clear();
        // With no access, later loads return eUnavailable until a configuration is loaded again.
        mResourceAccess = nullptr;
        unloadFont();
    }
}

bool QxFontCache::sizeFace(FT_FaceRec_* face, unsigned dpi)
{
    // A width of 0 means the same as the height. At 96 dpi the 20 points come to 20 * 96 / 72,
    // about 26.7 pixels.
    return FT_Set_Char_Size(face, 0, mscCharacterSize, dpi, dpi) == 0;
}

int QxFontCache::loadFont(const std::string& name, unsigned resolution)
{
    if (!mFreeType || !mResourceAccess)
        return eUnavailable;
    // The two strings are joined without a separator, so the folder has to end in one.
    const std::string path = QxEngine::isAbsolutePath(name) ? name : mFontFolder + name;
    QxRefPtr<QxDataBuffer> data(new QxDataBuffer());
    const bool read = QxEngine::loadResource(path, data.get(), mResourceAccess, false);
    mTextScale = mscTextScale;
    if (!read || data->getSize() == 0)
        return eUnreadable;
    // Called before the lock below because setResolution takes the same mutex. It also resizes the
    // font still loaded, which must accept the resolution too.
    if (setResolution(resolution) != eOk)
        return eBadFont;

    QxScopedLock lock(&mMutex);
    FT_Face face = nullptr;
    // FreeType does not copy the bytes, so they must outlive the face.
    if (FT_New_Memory_Face(mFreeType, data->getData(), FT_Long(data->getSize()), 0, &face) != 0)
        return eBadFont;
    if (!sizeFace(face, mResolution)) {
        FT_Done_Face(face);
        return eBadFont;
    }
    // The shaping font holds a reference of its own on the face.
    hb_font_t* font = hb_ft_font_create_referenced(face);
    // HarfBuzz reports a failed creation with its shared empty font, which is harmless to destroy.
    if (!font || font == hb_font_get_empty()) {
        hb_font_destroy(font);
        FT_Done_Face(face);
        return eBadFont;
    }
    // From here nothing can fail, so the old pair is released only now. Its bytes are let go last,
    // when mFontData is replaced after the old face is done.
    if (mHbFont)
        hb_font_destroy(mHbFont);
    if (mFace)
        FT_Done_Face(mFace);
    mFace = face;
    mHbFont = font;
    mFontName = name;
    mFontData = data;
    return eOk;
}

int QxFontCache::setResolution(unsigned dpi)
{
    if (dpi == 0 || dpi == mResolution)
        return eOk;
    mTextScale = mscTextScale;
    QxScopedLock lock(&mMutex);
    if (mFace && !sizeFace(mFace, dpi)) {
        // A failed request may leave the face's metrics half changed.
        sizeFace(mFace, mResolution);
        hb_ft_font_changed(mHbFont);
        return eBadFont;
    }
    mResolution = dpi;
    // HarfBuzz caches the face's size and must be told after it changes.
    if (mHbFont)
        hb_ft_font_changed(mHbFont);
    return eOk;
}

void QxFontCache::unloadFont()
{
    QxScopedLock lock(&mMutex);
    if (mHbFont)
        hb_font_destroy(mHbFont);
    if (mFace)
        FT_Done_Face(mFace);
    mHbFont = nullptr;
    mFace = nullptr;
    // Released after the face, which reads from these bytes.
    mFontData = nullptr;
    mFontName.clear();
}
