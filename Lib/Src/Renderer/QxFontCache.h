#pragma once

#include "foundation/QxMutex.h"
#include "foundation/QxRefPtr.h"
#include "scene/QxIViewerListener.h"

#include <string>

class QxDataBuffer;
class QxResourceAccessHolder;
struct FT_FaceRec_;
struct FT_LibraryRec_;
struct hb_font_t;

// The engine's one label font: a TrueType or OpenType file read whole through the engine's resource
// loading, opened from memory and sized at 20 points for the current resolution, with a shaping font over
// it. The viewer owns it and tells it when a configuration is taken into use (5: the fonts folder and the
// resource access become known, and the default font is loaded when none is) and dropped (6: the font is
// unloaded). Fonts load on the main thread; mMutex guards the face and the shaping font against the
// threads that will draw text with them.
class QxFontCache : public QxEngine::QxIViewerListener
{
public:
    // Results of loadFont and setResolution.
    enum Status
    {
        eOk = 0,
        // No font library, or no configuration (so no resource access) yet.
        eUnavailable = 2,
        // The bytes are not a font the library opens, or it cannot be sized at the resolution.
        eBadFont = 3,
        eUnreadable = 4
    };

    static constexpr unsigned mscDefaultResolution = 96;
    static constexpr const char* mscDefaultFontName = "DejaVuSans.ttf";
    // 26.6 fixed point: 20 points.
    static constexpr long mscCharacterSize = 20 * 64;

    // The viewer is borrowed: the fonts folder and the resource access are taken from it on notification 5.
    explicit QxFontCache(QxEngine::QxSceneHost* viewer);
    QxFontCache(const QxFontCache&) = delete;
    QxFontCache& operator=(const QxFontCache&) = delete;
    ~QxFontCache() override;

    void notify(unsigned code, QxEngine::QxSceneHost* viewer) override;

    // A name that is not an absolute path is looked for in the configuration's fonts folder. A resolution
    // of 0 keeps the current one. On eOk the font replaces the loaded one; on any other status the loaded
    // font stays as it was (eBadFont may still have changed the resolution when the old font took it).
    int loadFont(const std::string& name, unsigned resolution);
    // Dots per inch. 0 and the current resolution change nothing (eOk). eBadFont when the loaded font cannot
    // take the size: the resolution and the font's size then stay as they were.
    int setResolution(unsigned dpi);
    void unloadFont();

    bool isFontLoaded() const { return mHbFont != nullptr; }
    // The loaded font's name as loadFont was given it; "" when none is loaded.
    const std::string& getFontName() const { return mFontName; }
    unsigned getResolution() const { return mResolution; }
    const std::string& getFontFolder() const { return mFontFolder; }
    // The scale that text markers apply to label sizes; 0 until the first font load or resolution change.
    float getTextScale() const { return mTextScale; }
    QxMutex& getMutex() { return mMutex; }

private:
    // Sets the face's character size at `dpi` in both directions; false on a library error.
    static bool sizeFace(FT_FaceRec_* face, unsigned dpi);

    QxEngine::QxSceneHost* mViewer;
    std::string mFontFolder;
    FT_LibraryRec_* mFreeType = nullptr;
    // The face reads its bytes from here for as long as it lives.
    QxRefPtr<QxDataBuffer> mFontData;
    FT_FaceRec_* mFace = nullptr;
    std::string mFontName;
    hb_font_t* mHbFont = nullptr;
    QxResourceAccessHolder* mResourceAccess = nullptr;
    QxMutex mMutex;
    unsigned mResolution = mscDefaultResolution;
    float mTextScale = 0.0f;
};
