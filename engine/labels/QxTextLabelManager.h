#pragma once

#include "foundation/QxRefPtr.h"
#include "hosts/QxIViewerListener.h"
#include "scene/QxSpatialTag.h"
#include "text/QxOverlayGlyphSource.h"
#include "threads/QxMutex.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

class QxBoundingBox;
class QxDataBuffer;
class QxGraphicsTexture;
class QxRenderingTechniqueInstance;
class QxResourceAccessHolder;
class QxSpatial;
class QxTextLayout;
class QxTexture2D;
class QxVertexBuffer;
class QxVertexFormat;
class QxVisual;
struct FT_FaceRec_;
struct FT_LibraryRec_;
struct FT_SizeRec_;
struct hb_font_t;

// The engine's font cache and text label manager in one: its only producer of text images. It keeps one
// label font (a TrueType or OpenType file read whole through the engine's resource loading, opened from
// memory and sized at 20 points for the current resolution, with a shaping font over it), shapes UTF-8
// text into positioned glyphs, measures them and rasterises them into textures: 8-bit alpha for plain
// text, RGBA with white letters and a one-pixel black outline for outlined text. Text labels are flat
// quads in the scene showing such a texture; their textures are rendered by load jobs by default
// (QxTextTextureJob), or at once.
//
// The viewer owns it and tells it when a configuration is taken into use (5: the fonts folder and the
// resource access become known, and the default font is loaded when none is: from the fonts folder, else the
// file fontconfig finds for its family, else none, which is reported once as a load failure) and dropped (6: the
// font is unloaded, and the shared quad let go). Once a label has been built with deferred rendering, the font and
// the resolution are fixed for the manager's life: layouts held by labels and queued jobs must keep meaning what
// they meant.
//
// Text from the bundle and the host may be any bytes: invalid UTF-8 is shaped as U+FFFD, and a line
// wider than a texture may be (mscMaxTextureSide) is cut at a cluster boundary and ended with "…". No
// texture side exceeds mscMaxTextureSide whatever the resolution.
//
// Threads: fonts load, and labels are built, on the main thread; load threads render text textures. Every
// use of the face and the shaping font (loading, sizing, layout, measuring, rasterising) is under
// mMutex, which each public call takes itself: no call may be made with it held.
class QxTextLabelManager : public QxEngine::QxIViewerListener, public QxOverlayGlyphSource
{
public:
    // Results of loadFont and setResolution.
    enum Status
    {
        eOk = 0,
        // No font library, no configuration (so no resource access) yet, or labels already rely on the
        // font and resolution.
        eUnavailable = 2,
        // The bytes are not a font the library opens, or it cannot be sized at the resolution.
        eBadFont = 3,
        eUnreadable = 4
    };

    static constexpr unsigned mscDefaultResolution = 96;
    static constexpr const char* mscDefaultFontName = "DejaVuSans.ttf";
    // The family of mscDefaultFontName, which fontconfig is asked for when the fonts folder lacks the file.
    static constexpr const char* mscDefaultFontFamily = "DejaVu Sans";
    // 26.6 fixed point: 20 points.
    static constexpr long mscCharacterSize = 20 * 64;
    // Pixels; the largest side of a text texture.
    static constexpr unsigned mscMaxTextureSide = 2048;
    // Code points shaped at most; a longer text is cut (and ended with "…") before shaping, whatever its
    // width, so that shaping work stays bounded.
    static constexpr std::size_t mscMaxCodePoints = 1024;

    // The viewer is borrowed: the tag map at construction, the fonts folder and the resource access on
    // notification 5, the archive manager and redraws for the text jobs.
    explicit QxTextLabelManager(QxEngine::QxSceneHost* viewer);
    QxTextLabelManager(const QxTextLabelManager&) = delete;
    QxTextLabelManager& operator=(const QxTextLabelManager&) = delete;
    ~QxTextLabelManager() override;

    void notify(unsigned code, QxEngine::QxSceneHost* viewer) override;

    // Fonts (main thread).
    // A name that is not an absolute path is looked for in the configuration's fonts folder. A resolution
    // of 0 keeps the current one. On eOk the font replaces the loaded one; on any other status the loaded
    // font stays as it was (eBadFont may still have changed the resolution when the old font took it).
    // eUnavailable once deferred labels exist.
    int loadFont(const std::string& name, unsigned resolution);
    // Dots per inch. 0 and the current resolution change nothing (eOk). eUnavailable once deferred labels
    // exist. eBadFont when the loaded font cannot take the size: the resolution and the font's size then
    // stay as they were.
    int setResolution(unsigned dpi);
    void unloadFont();

    bool isFontLoaded() const { return mHbFont != nullptr; }
    // The loaded font's name as loadFont was given it; "" when none is loaded.
    const std::string& getFontName() const { return mFontName; }
    unsigned getResolution() const { return mResolution; }
    const std::string& getFontFolder() const { return mFontFolder; }
    // The scale that text markers apply to label sizes; 0 until the first font load or resolution change,
    // then 0.1.
    float getTextScale() const { return mTextScale; }
    // Whether a label has been built (set by buildVisual, never cleared).
    bool isFontInUse() const { return mFontInUse; }
    // Labels' textures are rendered by load jobs (true, the default) or at once when they are made.
    bool isDeferredRendering() const { return mDeferredRendering; }
    void setDeferredRendering(bool deferred) { mDeferredRendering = deferred; }
    // The tag "fontLabelInfo", under which label visuals keep their QxTextLabelContext.
    const QxSpatialTag& getLabelInfoTag() const { return mLabelInfoTag; }

    // Text (any thread).
    // The shaped and measured text; a layout without shaping when no font is loaded. Never null.
    QxRefPtr<QxTextLayout> layoutText(const std::string& text, bool outline);
    // Draws the layout into `pixels`: the texture's format gives the bytes per pixel (eAlpha8: 1,
    // eRGBA8888: 4; nothing is drawn for another), the layout the size (its texture width and height);
    // `size` bytes are there, of which the first texture height x pitch are cleared first. Rows from the
    // top of the text down. Nothing is written outside the buffer. A layout of another font load draws
    // nothing.
    void rasterise(const QxTextLayout& layout, const QxGraphicsTexture& target, unsigned char* pixels,
                   std::size_t size);
    // Lays the text out and gives `target` the image: eRGBA8888 for outlined text, eAlpha8 otherwise, of the
    // layout's texture size, one level, in a new pixel buffer. False, and the target untouched, when no font
    // is loaded. On a load thread, only into a texture that no frame draws.
    bool renderText(const std::string& text, bool outline, QxTexture2D* target);
    // The same with a layout made before; one that no longer fits the loaded font is laid out again from
    // its text.
    bool renderText(const QxTextLayout& layout, QxTexture2D* target);
    // The box from the origin to (width / 20, line height / 20, 0) of the text's layout; empty when no font
    // is loaded.
    QxBoundingBox measureText(const std::string& text, bool outline);

    // The overlay font's glyphs beyond Latin-1, from the label font at the overlay's size (a size of the
    // face of its own: the labels' size stays as it is). False without a loaded font, or when the font has
    // no glyph for the code point. Any thread.
    bool rasteriseGlyph(std::uint32_t codePoint, int pixelSize, int cellSize, unsigned char* cell,
                        int& advance) override;

    // Labels (main thread).
    // A unit quad drawn with `technique` (whose first pass gets its own depth state, not writable, and
    // "uAlphaTexture" = !outline where it declares it), carrying the text's layout under "fontLabelInfo",
    // showing the text at `scale` (updateLabel). Null when no font is loaded or the technique has no
    // "sDiffuse" sampler to show the text with.
    QxRefPtr<QxVisual> buildVisual(const std::string& text, QxRenderingTechniqueInstance* technique, bool outline,
                                   float scale);
    // Shows `text` on the label: the layout is kept when the text and the outline flag are those of the
    // label's layout (and the font is the same), else made again; a new texture is made every time
    // (rendered by a load job or at once), put into the "sDiffuse" samplers of the label's batches, the
    // first batch's "uDiffuseMatrix" set to the used part of the texture, and the label scaled to
    // (scale x width / line height, scale, scale). False, with nothing changed, without a loaded font, for a
    // node that is not a label, or when no batch took the texture.
    bool updateLabel(QxSpatial* label, const std::string& text, bool outline, float scale);
    // updateLabel at the label's current scale.
    bool setText(QxSpatial* label, const std::string& text, bool outline);
    // The label's height in scene units: its local scale's y.
    float getScale(const QxSpatial* label) const;
    // Scales a label (a visual with a model and a layout) to (scale x width / line height, scale, scale).
    void setScale(QxSpatial* label, float scale);
    // The box from the origin to (width / line height, 1, 0) of the label's layout; empty for a node that is
    // not a label.
    QxBoundingBox getLocalBounds(const QxSpatial* label) const;

    // The file fontconfig gives for a font family: its nearest match, or with `familyOnly` only a font of
    // that family (a look-alike under another font's file name would draw other letters); "" for none.
    static std::string findSystemFont(const char* family, bool familyOnly);

    // The shared quad, "P3fT02f" triangle strip, made with the first label; null before.
    QxVertexBuffer* getQuadBuffer() const { return mQuadBuffer.get(); }

private:
    // mscDefaultFontName from the fonts folder, else through fontconfig; a load failure naming it when
    // neither opens.
    void loadDefaultFont();
    // Sets the face's character size at `dpi` in both directions; false on a library error.
    static bool sizeFace(FT_FaceRec_* face, unsigned dpi);
    // The parts that need mMutex held.
    QxRefPtr<QxTextLayout> layoutLocked(const std::string& text, bool outline);
    void shapeLocked(QxTextLayout& layout, const std::string& shaped);
    void rasteriseLocked(const QxTextLayout& layout, int format, unsigned char* pixels, std::size_t size);
    bool renderLocked(const QxTextLayout& layout, QxTexture2D* target);
    void makeQuad();
    // A new font or size: every cached extent and layout of the old one is stale.
    void fontChangedLocked();

    // The ink of a glyph as its spans cover it, relative to its origin (whole pixels, unhinted outlines):
    // the same wherever the glyph is placed, so each glyph is measured once per font and size.
    struct GlyphExtent
    {
        // False when the glyph cannot be loaded or is no outline: it only moves the pen.
        bool mOutline = false;
        bool mInk = false;
        std::int32_t mMinX = 0;
        std::int32_t mMaxX = 0;
        std::int32_t mMinY = 0;
        std::int32_t mMaxY = 0;
    };
    const GlyphExtent& glyphExtentLocked(std::uint32_t glyph);

    QxEngine::QxSceneHost* mViewer;
    std::string mFontFolder;
    FT_LibraryRec_* mFreeType = nullptr;
    // The face reads its bytes from here for as long as it lives.
    QxRefPtr<QxDataBuffer> mFontData;
    FT_FaceRec_* mFace = nullptr;
    // The face's size for rasteriseGlyph, made at its first call; the face frees it. Under mMutex.
    FT_SizeRec_* mOverlaySize = nullptr;
    int mOverlayPixelSize = 0;
    std::string mFontName;
    hb_font_t* mHbFont = nullptr;
    // Counts font loads and size changes: layouts of an older serial are laid out again before use.
    std::uint32_t mFontSerial = 1;
    // Under mMutex.
    std::unordered_map<std::uint32_t, GlyphExtent> mGlyphExtents;
    QxResourceAccessHolder* mResourceAccess = nullptr;
    QxRefPtr<QxVertexFormat> mQuadFormat;
    QxRefPtr<QxVertexBuffer> mQuadBuffer;
    QxMutex mMutex;
    QxSpatialTag mLabelInfoTag;
    // Written under mMutex, which readers on load threads hold.
    unsigned mResolution = mscDefaultResolution;
    bool mFontInUse = false;
    bool mDeferredRendering = true;
    float mTextScale = 0.0f;
};
