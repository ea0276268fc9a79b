/*
 * Draws text labels as textured quads. A font is read into memory and opened with FreeType,
 * HarfBuzz shapes the text into a layout, and the layout's glyphs are rasterised into a
 * power-of-two texture, at once or through a load job. Labels share one unit quad; the node's
 * scale gives it the text's proportions and a texture matrix hides the unused part of the texture.
 * One mutex guards the font, and methods ending in Locked expect it to be held. A font or
 * resolution change raises a serial number, by which layouts shaped earlier are recognised as
 * stale.
 */
#include "labels/QxTextLabelManager.h"

#include "application/loading/QxConfig.h"
#include "application/loading/QxFileAccess.h"
#include "application/loading/QxUrl.h"
#include "archivemanager/QxArchiveManager.h"
#include "bounds/QxBoundingBox.h"
#include "buffers/QxDataBuffer.h"
#include "foundation/QxStringToolbox.h"
#include "hosts/QxSceneHost.h"
#include "labels/QxTextLabelContext.h"
#include "labels/QxTextTextureJob.h"
#include "objects/QxIconTextureVisitor.h"
#include "objects/QxVisual.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxGraphicsBuffer.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexCursor.h"
#include "renderer/QxVertexFormat.h"
#include "renderstates/QxDepthState.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxSpatialTagMap.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"
#include "text/QxTextLayout.h"
#include "text/QxTextSpans.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureSampler.h"
#include "threads/QxScopedLock.h"
#include "threads/QxThreadRole.h"
#include "transforms/QxTransform.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_STROKER_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace {

// Text markers scale label sizes by this once a font has been set up.
constexpr float mscTextScale = 0.1f;
// The folder of the configuration's resource paths that fonts are read from.
constexpr int mscFontFolderKind = 0;
// One pixel in 26.6 fixed point: the outline's radius.
constexpr FT_Fixed mscOutlineRadius = 64;
// measureText's boxes are in units of 20 pixels.
constexpr float mscMeasureUnit = 20.0f;
const char* const mscEllipsis = "\xE2\x80\xA6";
// Embedded bitmaps are refused because measuring, filling and stroking all work on outlines.
constexpr FT_Int32 mscLoadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

// Rounds 26.6 fixed point down to whole pixels. Plain division would round negative values towards
// zero: -1 must give -1 here, not 0.
int floorDiv64(int value)
{
    return value >= 0 ? value / 64 : -((-value + 63) / 64);
}

// Rounds up instead: 64 gives 1 and 65 gives 2.
int ceilDiv64(int value)
{
    return -floorDiv64(-value);
}

// The smallest power of two at least `value`, between 1 and the texture bound.
unsigned textureSide(int value)
{
    unsigned side = 1;
    while (side < unsigned(std::max(value, 1)) && side < QxTextLabelManager::mscMaxTextureSide)
        side <<= 1;
    return side;
}

// The byte offset of code point `count` of valid UTF-8 text; the size when it has no more.
size_t codePointOffset(const std::string& text, size_t count)
{
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a code point and do not start one.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        if (seen == count)
            return i;
        ++seen;
    }
    return text.size();
}

// Renders an outline through a span callback over the baton.
void renderOutline(FT_Library library, FT_Outline* outline, FT_SpanFunc spans, spanner_baton_t& baton)
{
    // In direct mode FreeType hands the spans to the callback instead of filling a bitmap, so no
    // target is set and the cleared fields stay zero.
    FT_Raster_Params params;
    std::memset(&params, 0, sizeof params);
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT;
    params.gray_spans = spans;
    params.user = &baton;
    FT_Outline_Render(library, outline, &params);
}

// The label's layout, or null when the node is not a label visual.
QxTextLayout* labelLayout(const QxSpatial* label, const QxSpatialTag& tag)
{
    QxSpatialContext* context = label ? label->getContext(tag) : nullptr;
    const QxTextLabelContext* labelContext = context ? context->asTextLabelContext() : nullptr;
    return labelContext ? labelContext->getLayout() : nullptr;
}

// Width over line height: the label's proportions, matching the part of the texture that the diffuse
// matrix selects.
float aspectRatio(const QxTextLayout& layout)
{
    return layout.getLineHeight() > 0 ? float(layout.getWidth()) / float(layout.getLineHeight()) : 0.0f;
}

void scaleLabel(QxSpatial& label, const QxTextLayout& layout, float scale)
{
    // The quad is one unit high and wide, so y carries the label's scale and x the proportions as
    // well: a layout of 200 by 50 pixels at scale 2 gives (8, 2, 2).
    label.editLocalTransform().setScale(QxVec3f(aspectRatio(layout) * scale, scale, scale));
    label.setWorldTransformDirty(true, true);
    label.setBoundDirty(true, true);
}

} // namespace

// Through fontconfig's current configuration, which the process shares (the platform's painter uses it too)
// and builds once: a bundle without a font costs a match, not a scan of the system's fonts. The name's file
// stem ("DejaVuSans") is no family fontconfig knows, hence the family itself.
std::string QxTextLabelManager::findSystemFont(const char* family, bool familyOnly)
{
    if (!FcInit())
        return std::string();
    const auto* name = reinterpret_cast<const FcChar8*>(family);
    FcPattern* pattern = FcNameParse(name);
    if (!pattern)
        return std::string();
    // fontconfig expects both substitutions on a pattern before it is matched.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* file = nullptr;
    FcChar8* found = nullptr;
    std::string path;
    // A match is the nearest font, not necessarily the one asked for. With familyOnly a substitute
    // is refused by comparing the matched family's name, ignoring case.
    const bool sameFamily =
        !familyOnly || (match && FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch && found &&
                        FcStrCmpIgnoreCase(found, name) == 0);
    // The string belongs to the match, so the path is copied before the pattern is destroyed.
    if (match && sameFamily && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
        path = reinterpret_cast<const char*>(file);
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return path;
}

QxTextLabelManager::QxTextLabelManager(QxEngine::QxSceneHost* viewer) : mViewer(viewer)
{
    // Should FreeType fail to start, the manager still exists, but loadFont answers eUnavailable.
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) == 0)
        mFreeType = library;
    if (mViewer && mViewer->getTagMap())
        mLabelInfoTag = mViewer->getTagMap()->getOrCreateTag("fontLabelInfo");
}

QxTextLabelManager::~QxTextLabelManager()
{
    // The font goes first: its face was made by the library that is closed at the end.
    unloadFont();
    mQuadBuffer = nullptr;
    mQuadFormat = nullptr;
    if (mFreeType)
        FT_Done_FreeType(mFreeType);
}

void QxTextLabelManager::notify(unsigned code, QxEngine::QxSceneHost* /*viewer*/)
{
    if (code == QxEngine::QxSceneHost::eConfigurationLoaded) {
        const QxConfig* config = mViewer->getConfig();
        mFontFolder = config ? config->getResourcePath(mscFontFolderKind) : std::string();
        // loadFont reads through this access and refuses to run without it, so it has to be set
        // before the default font is tried.
        mResourceAccess = mViewer->getArchiveManager()->getResourceAccess();
        // A font that is already loaded is kept.
        if (!isFontLoaded())
            loadDefaultFont();
    } else if (code == QxEngine::QxSceneHost::eConfigurationUnloading) {
        mFontFolder.clear();
        mResourceAccess = nullptr;
        unloadFont();
        // Deferred labels fix the font only for the configuration they were made in: with its scene gone the
        // next configuration must be able to load its font again, or it would have no text at all.
        mFontInUse = false;
        // Labels of the scene going away hold the quad as long as they live; the manager's own reference
        // would keep its graphics buffer for the viewer's whole life.
        mQuadBuffer = nullptr;
    }
}

bool QxTextLabelManager::sizeFace(FT_FaceRec_* face, unsigned dpi)
{
    // A width of 0 tells FreeType to use the height for both.
    return FT_Set_Char_Size(face, 0, mscCharacterSize, dpi, dpi) == 0;
}

int QxTextLabelManager::loadFont(const std::string& name, unsigned resolution)
{
    QX_ASSERT_MAIN_THREAD();
    // Once a label has been built in deferred mode the font is fixed: its texture is drawn later
    // from a layout whose glyph numbers belong to this font.
    if (!mFreeType || !mResourceAccess || (mFontInUse && mDeferredRendering))
        return eUnavailable;
    // The name is appended to the folder as it stands, so the folder has to end in its own
    // separator.
    const std::string path = QxEngine::isAbsolutePath(name) ? name : mFontFolder + name;
    QxRefPtr<QxDataBuffer> data(new QxDataBuffer());
    const bool read = QxEngine::loadResource(path, data.get(), mResourceAccess, false);
    mTextScale = mscTextScale;
    if (!read || data->getSize() == 0)
        return eUnreadable;
    // Comes before the lock below because setResolution takes the same mutex itself.
    if (setResolution(resolution) != eOk)
        return eBadFont;

    QxScopedLock lock(&mMutex);
    FT_Face face = nullptr;
    // FreeType does not copy these bytes; the buffer has to outlive the face.
    if (FT_New_Memory_Face(mFreeType, data->getData(), FT_Long(data->getSize()), 0, &face) != 0)
        return eBadFont;
    if (!sizeFace(face, mResolution)) {
        FT_Done_Face(face);
        return eBadFont;
    }
    // The shaping font holds a reference of its own on the face.
    hb_font_t* font = hb_ft_font_create_referenced(face);
    // HarfBuzz reports failure with its empty font rather than null, and destroying that one has
    // no effect.
    if (!font || font == hb_font_get_empty()) {
        hb_font_destroy(font);
        FT_Done_Face(face);
        return eBadFont;
    }
    // The old font is released once the new face and shaping font both exist, so a failure above
    // leaves the current font in place.
    if (mHbFont)
        hb_font_destroy(mHbFont);
    if (mFace)
        FT_Done_Face(mFace);
    // This size belonged to the old face and was freed along with it.
    mOverlaySize = nullptr;
    mFace = face;
    mHbFont = font;
    mFontName = name;
    // Replacing the buffer frees the old font's bytes if this was their last reference, which is
    // why the old face had to be closed first.
    mFontData = data;
    fontChangedLocked();
    return eOk;
}

void QxTextLabelManager::loadDefaultFont()
{
    // eUnavailable means that no font can be loaded at the moment, so another file would not help
    // and nothing is reported.
    const int status = loadFont(mscDefaultFontName, mResolution);
    if (status == eOk || status == eUnavailable)
        return;
    // A bundle need not carry the font: the system's copy draws the same letters.
    const std::string system = findSystemFont(mscDefaultFontFamily, false);
    if (!system.empty() && loadFont(system, mResolution) == eOk)
        return;
    // Without a font every place name is silently left out of the map: the host must be able to tell.
    if (QxArchiveManager* archives = mViewer->getArchiveManager())
        archives->reportLoadFailure("the labels' font " + std::string(mscDefaultFontName) + " is neither in " +
                                    mFontFolder + " nor found through fontconfig: place names are not drawn");
}

int QxTextLabelManager::setResolution(unsigned dpi)
{
    QX_ASSERT_MAIN_THREAD();
    // Zero and the current value count as success and leave the existing layouts valid.
    if (dpi == 0 || dpi == mResolution)
        return eOk;
    if (mFontInUse && mDeferredRendering)
        return eUnavailable;
    mTextScale = mscTextScale;
    QxScopedLock lock(&mMutex);
    if (mFace && !sizeFace(mFace, dpi)) {
        // A failed request may leave the face's metrics half changed.
        sizeFace(mFace, mResolution);
        hb_ft_font_changed(mHbFont);
        return eBadFont;
    }
    // Kept even when no face is open: the next loadFont sizes its face with it.
    mResolution = dpi;
    fontChangedLocked();
    // HarfBuzz caches the face's scale, so it has to be told of the new size or it would go on
    // shaping with the old advances.
    if (mHbFont)
        hb_ft_font_changed(mHbFont);
    return eOk;
}

void QxTextLabelManager::unloadFont()
{
    QxScopedLock lock(&mMutex);
    // The shaping font holds a reference on the face, so the face is really closed after both
    // releases, and the bytes it reads from are dropped after that.
    if (mHbFont)
        hb_font_destroy(mHbFont);
    if (mFace)
        FT_Done_Face(mFace);
    mHbFont = nullptr;
    mFace = nullptr;
    mOverlaySize = nullptr;
    mFontData = nullptr;
    mFontName.clear();
    // Layouts that outlive the font now carry an old serial, and rasteriseLocked leaves their
    // pixels blank instead of using their glyph numbers.
    fontChangedLocked();
}

bool QxTextLabelManager::rasteriseGlyph(std::uint32_t codePoint, int pixelSize, int cellSize, unsigned char* cell,
                                        int& advance)
{
    QxScopedLock lock(&mMutex);
    if (!mFace || pixelSize <= 0 || cellSize <= 0)
        return false;
    // Index 0 stands for a character the font lacks; it is reported as not drawn rather than drawn
    // as a placeholder box.
    const FT_UInt glyph = FT_Get_Char_Index(mFace, codePoint);
    if (glyph == 0)
        return false;
    // Label layouts depend on the face's active size, so it is remembered here and made active
    // again before the method returns.
    FT_Size labels = mFace->size;
    if (!mOverlaySize && FT_New_Size(mFace, &mOverlaySize) != 0) {
        mOverlaySize = nullptr;
        return false;
    }
    bool drawn = false;
    if (FT_Activate_Size(mOverlaySize) == 0 &&
        (mOverlayPixelSize == pixelSize || FT_Set_Pixel_Sizes(mFace, 0, FT_UInt(pixelSize)) == 0)) {
        mOverlayPixelSize = pixelSize;
        // The baseline as the overlay font's own cells have it: the ascent, rounded up, below the top.
        const int baseline = int((mFace->size->metrics.ascender + 63) >> 6);
        // The copy below takes one byte per pixel, so a glyph that comes out in another pixel mode
        // is not drawn.
        if (FT_Load_Glyph(mFace, glyph, FT_LOAD_RENDER) == 0 &&
            mFace->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            const FT_GlyphSlot slot = mFace->glyph;
            for (unsigned row = 0; row < slot->bitmap.rows; ++row) {
                // With the baseline at row 12, a bitmap whose top lies 9 above it starts in row 3.
                // Parts outside the cell are dropped, and cell pixels that the bitmap does not
                // reach keep what the caller put there.
                const int y = baseline - slot->bitmap_top + int(row);
                if (y < 0 || y >= cellSize)
                    continue;
                for (unsigned column = 0; column < slot->bitmap.width; ++column) {
                    const int x = slot->bitmap_left + int(column);
                    if (x >= 0 && x < cellSize)
                        cell[y * cellSize + x] = slot->bitmap.buffer[long(row) * slot->bitmap.pitch + column];
                }
            }
            // Rounds 26.6 to the nearest pixel: 416 (6.5 pixels) gives 7. Left unwritten when the
            // glyph is not drawn.
            advance = int((slot->advance.x + 32) >> 6);
            drawn = true;
        }
    }
    FT_Activate_Size(labels);
    return drawn;
}

// The cached extents are pixels at the old size or of the old font, so they go together with the
// serial change. The caller holds the mutex.
void QxTextLabelManager::fontChangedLocked()
{
    ++mFontSerial;
    mGlyphExtents.clear();
}

const QxTextLabelManager::GlyphExtent& QxTextLabelManager::glyphExtentLocked(std::uint32_t glyph)
{
    const auto known = mGlyphExtents.find(glyph);
    if (known != mGlyphExtents.end())
        return known->second;
    // The entry is made before the glyph is loaded, so a glyph that fails or has no outline is
    // remembered as such and not tried again.
    GlyphExtent& extent = mGlyphExtents[glyph];
    if (FT_Load_Glyph(mFace, glyph, mscLoadFlags) != 0 || mFace->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return extent;
    // A space has an outline but no ink; shapeLocked then counts just its origin.
    extent.mOutline = true;
    spanner_baton_t baton;
    renderOutline(mFreeType, &mFace->glyph->outline, QxTextSpans::measure, baton);
    if (baton.hasExtent()) {
        extent.mInk = true;
        extent.mMinX = baton.min_span_x;
        extent.mMaxX = baton.max_span_x;
        extent.mMinY = baton.min_y;
        extent.mMaxY = baton.max_y;
    }
    return extent;
}

QxRefPtr<QxTextLayout> QxTextLabelManager::layoutText(const std::string& text, bool outline)
{
    QxScopedLock lock(&mMutex);
    return layoutLocked(text, outline);
}

QxRefPtr<QxTextLayout> QxTextLabelManager::layoutLocked(const std::string& text, bool outline)
{
    // The layout keeps the text as it was given, not the repaired or shortened form, so that
    // updateLabel can compare it with a label's new text.
    QxRefPtr<QxTextLayout> layout(new QxTextLayout(text, outline));
    // Without a font the layout comes back unshaped, which callers test with hasShaping().
    if (!mHbFont || !mFace)
        return layout;
    // Every code point takes at most four bytes and every invalid part at most three, so this many bytes
    // hold more code points than are shaped: a text of any length is repaired and cut in bounded time.
    const size_t bytes = 4 * (mscMaxCodePoints + 1);
    std::string shaped = QxStringToolbox::repairUtf8(text.size() > bytes ? text.substr(0, bytes) : text);
    const size_t capped = codePointOffset(shaped, mscMaxCodePoints);
    if (capped < shaped.size()) {
        shaped.resize(capped);
        layout->mCut = true;
    }
    // The shortened form can still be too wide, so the width check below applies to it as well.
    shapeLocked(*layout, layout->mCut ? shaped + mscEllipsis : shaped);
    if (layout->mWidth <= int(mscMaxTextureSide))
        return layout;

    // Too wide: the longest run of whole clusters that fits with the ellipsis after it. Clusters are byte
    // offsets into the shaped text, in logical order whatever the direction.
    std::set<uint32_t> starts = {0};
    // Clusters at or past the end of the text belong to the appended ellipsis and are no places to
    // cut. Offset 0 is in the set from the start, so the ellipsis alone is the last resort.
    for (unsigned i = 0; i < layout->mGlyphCount; ++i)
        if (layout->mGlyphInfos[i].cluster < shaped.size())
            starts.insert(layout->mGlyphInfos[i].cluster);
    const std::vector<uint32_t> cuts(starts.begin(), starts.end());
    size_t low = 0;
    size_t high = cuts.size() - 1;
    while (low < high) {
        // Rounded up, or low = middle would repeat for ever once two candidates are left. With
        // four cuts, index 2 is tried first; if it fits and 3 does not, low and high meet at 2.
        const size_t middle = (low + high + 1) / 2;
        QxTextLayout probe(text, outline);
        // Each candidate is shaped anew: kerning, ligatures and joined forms depend on neighbours,
        // so widths cannot be summed from the first shaping.
        shapeLocked(probe, shaped.substr(0, cuts[middle]) + mscEllipsis);
        if (probe.mWidth <= int(mscMaxTextureSide))
            low = middle;
        else
            high = middle - 1;
    }
    layout->mCut = true;
    shapeLocked(*layout, shaped.substr(0, cuts[low]) + mscEllipsis);
    return layout;
}

void QxTextLabelManager::shapeLocked(QxTextLayout& layout, const std::string& shaped)
{
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, shaped.data(), int(shaped.size()), 0, int(shaped.size()));
    // Script, direction and language are guessed from the text itself.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(mHbFont, buffer, nullptr, 0);
    // layoutLocked may shape the same layout twice, so the buffer of the first pass is released
    // here.
    if (layout.mBuffer)
        hb_buffer_destroy(layout.mBuffer);
    layout.mBuffer = buffer;
    // Both arrays point into the buffer and stay valid as long as the layout keeps it.
    layout.mGlyphInfos = hb_buffer_get_glyph_infos(buffer, &layout.mGlyphCount);
    layout.mGlyphPositions = hb_buffer_get_glyph_positions(buffer, nullptr);
    layout.mShapedText = shaped;
    layout.mFontSerial = mFontSerial;

    // The ink of every glyph, measured from the spans FreeType renders it in, and the pen's path.
    std::int64_t minX = INT32_MAX;
    std::int64_t maxX = INT32_MIN;
    std::int64_t minY = INT32_MAX;
    std::int64_t maxY = INT32_MIN;
    const auto widen = [&](std::int64_t x, std::int64_t y) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    };
    int penX = 0;
    int penY = 0;
    for (unsigned i = 0; i < layout.mGlyphCount; ++i) {
        const hb_glyph_position_t& position = layout.mGlyphPositions[i];
        const GlyphExtent& extent = glyphExtentLocked(layout.mGlyphInfos[i].codepoint);
        if (extent.mOutline) {
            // Offsets move one glyph without moving the pen; advances move the pen for what
            // follows.
            const std::int64_t originX = penX + floorDiv64(position.x_offset);
            const std::int64_t originY = penY + floorDiv64(position.y_offset);
            if (!extent.mInk) {
                widen(originX, originY);
            } else {
                widen(originX + extent.mMinX, originY + extent.mMinY);
                widen(originX + extent.mMaxX, originY + extent.mMaxY);
            }
        }
        // Advances are rounded up to whole pixels, 650 (about 10.2) to 11, exactly as
        // rasteriseLocked does. If the two differed, the drawn text would no longer fit the
        // measured width.
        penX += ceilDiv64(position.x_advance);
        penY += ceilDiv64(position.y_advance);
    }
    // The pen's end counts too: trailing spaces add width, and an empty text gets real bounds
    // instead of the starting extremes.
    widen(penX, penY);

    const FT_Size_Metrics& metrics = mFace->size->metrics;
    layout.mLeft = float(minX);
    layout.mRight = float(maxX + mResolution / 24);
    layout.mBottom = float(minY);
    layout.mTop = float(maxY);
    // The right edge gets extra room that grows with the resolution, 4 pixels at 96 dpi. The sum
    // is made in 64 bits and clamped so that it cannot wrap when stored as an int.
    layout.mWidth = int(std::clamp<std::int64_t>(maxX + mResolution / 24 - minX, 0, INT32_MAX));
    // The descender is negative below the baseline, so subtracting it adds: 1216 and -320 give
    // 1536 / 64 = 24 pixels.
    layout.mLineHeight = int((metrics.ascender - metrics.descender) / 64);
    // The sides are powers of two, so a width of 200 takes a texture of 256; updateLabel's diffuse
    // matrix leaves out the rest.
    layout.mTextureWidth = textureSide(layout.mWidth);
    layout.mTextureHeight = textureSide(layout.mLineHeight);
}

// Draws into pixels that the caller owns; the target supplies nothing but the format.
void QxTextLabelManager::rasterise(const QxTextLayout& layout, const QxGraphicsTexture& target,
                                   unsigned char* pixels, std::size_t size)
{
    QxScopedLock lock(&mMutex);
    rasteriseLocked(layout, target.getFormat(), pixels, size);
}

void QxTextLabelManager::rasteriseLocked(const QxTextLayout& layout, int format, unsigned char* pixels,
                                         std::size_t size)
{
    // For a format other than these two the pixels are left untouched.
    const int bpp = format == QxGraphicsTexture::eAlpha8 ? 1 : format == QxGraphicsTexture::eRGBA8888 ? 4 : 0;
    if (!pixels || bpp == 0)
        return;
    const std::size_t pitch = std::size_t(bpp) * layout.mTextureWidth;
    // The smaller of the caller's buffer and the texture's own size limits both the clearing and
    // the range given to the span callbacks.
    const std::size_t bytes = std::min(size, pitch * layout.mTextureHeight);
    std::memset(pixels, 0, bytes);
    // Glyph numbers mean nothing in another font, so a stale or unshaped layout leaves a cleared
    // picture.
    if (!mFace || !layout.hasShaping() || layout.mFontSerial != mFontSerial || pitch == 0)
        return;

    spanner_baton_t baton;
    baton.first_pixel = pixels;
    baton.last_pixel = pixels + bytes;
    baton.pitch = std::uint32_t(pitch);
    baton.bpp = bpp;
    FT_Stroker stroker = nullptr;
    // If no stroker can be made, the text is still filled, just without its border.
    if (layout.mOutline && FT_Stroker_New(mFreeType, &stroker) == 0)
        FT_Stroker_Set(stroker, mscOutlineRadius, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);

    // The first row is the top of the line: the baseline lies an ascender below it.
    const float ascender = float(mFace->size->metrics.ascender) / 64.0f;
    // The top is a whole number, so an ascender of 18.5 and a top of 15 give int(2.5) + 15 = 17.
    int baseline = int(ascender - layout.mTop - 1.0f) + int(layout.mTop);
    // Outlined text starts one pixel further in, which is the radius of its border.
    int pen = layout.mOutline ? 3 : 2;
    for (unsigned i = 0; i < layout.mGlyphCount; ++i) {
        const hb_glyph_info_t& info = layout.mGlyphInfos[i];
        const hb_glyph_position_t& position = layout.mGlyphPositions[i];
        if (FT_Load_Glyph(mFace, info.codepoint, mscLoadFlags) == 0 &&
            mFace->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            baton.origin_x = pen + floorDiv64(position.x_offset);
            // Rows count downwards while HarfBuzz's y points up, hence the minus here and in the
            // baseline step below.
            baton.origin_y = baseline - floorDiv64(position.y_offset);
            FT_Glyph glyph = nullptr;
            if (stroker && FT_Get_Glyph(mFace->glyph, &glyph) == 0) {
                // Strokes a copy: the glyph slot's own outline is filled below.
                if (FT_Glyph_StrokeBorder(&glyph, stroker, 0, 1) == 0 && glyph->format == FT_GLYPH_FORMAT_OUTLINE)
                    renderOutline(mFreeType, &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline,
                                  QxTextSpans::border, baton);
                FT_Done_Glyph(glyph);
            }
            // Filled after the border so that the letter lies on top of it.
            renderOutline(mFreeType, &mFace->glyph->outline, QxTextSpans::fill, baton);
        }
        pen += ceilDiv64(position.x_advance);
        baseline -= ceilDiv64(position.y_advance);
    }
    if (stroker)
        FT_Stroker_Done(stroker);
}

bool QxTextLabelManager::renderText(const std::string& text, bool outline, QxTexture2D* target)
{
    QxScopedLock lock(&mMutex);
    if (!mHbFont || !target)
        return false;
    // Layout and drawing share one lock, so the font cannot change between them; layoutLocked is
    // called because the mutex is already held.
    const QxRefPtr<QxTextLayout> layout = layoutLocked(text, outline);
    return renderLocked(*layout, target);
}

bool QxTextLabelManager::renderText(const QxTextLayout& layout, QxTexture2D* target)
{
    QxScopedLock lock(&mMutex);
    if (!mHbFont || !target)
        return false;
    if (layout.hasShaping() && layout.mFontSerial == mFontSerial)
        return renderLocked(layout, target);
    // The caller's layout is stale but stays as it is; a new one is made from its text for this
    // drawing.
    const QxRefPtr<QxTextLayout> fresh = layoutLocked(layout.mText, layout.mOutline);
    return renderLocked(*fresh, target);
}

bool QxTextLabelManager::renderLocked(const QxTextLayout& layout, QxTexture2D* target)
{
    // Plain text needs just coverage, one byte a pixel; a border and a fill have to be told apart
    // by colour.
    const int format = layout.mOutline ? QxGraphicsTexture::eRGBA8888 : QxGraphicsTexture::eAlpha8;
    target->setFormat(format);
    target->setSize(int(layout.mTextureWidth), int(layout.mTextureHeight), 1);
    // The byte size follows from the format and dimensions, so both are set before it is asked
    // for.
    const int size = target->getLevelSize(0);
    if (size <= 0)
        return false;
    QxRefPtr<QxDataBuffer> data(new QxDataBuffer(new unsigned char[size_t(size)], unsigned(size), true, false));
    rasteriseLocked(layout, format, data->getData(), size_t(size));
    target->setData(data);
    return true;
}

QxBoundingBox QxTextLabelManager::measureText(const std::string& text, bool outline)
{
    QxBoundingBox box;
    // Lays the text out without drawing it.
    const QxRefPtr<QxTextLayout> layout = layoutText(text, outline);
    if (!layout->hasShaping())
        return box;
    // A layout of 200 by 40 pixels gives halves of 5 and 1.
    const QxVec3f half(float(layout->mWidth) * 0.5f / mscMeasureUnit,
                       float(layout->mLineHeight) * 0.5f / mscMeasureUnit, 0.0f);
    return QxBoundingBox(half, half);
}

void QxTextLabelManager::makeQuad()
{
    if (!mQuadFormat)
        mQuadFormat = QxVertexFormat::fromString("P3fT02f");
    // Built on first use and then shared by the labels made until the configuration is unloaded.
    if (mQuadBuffer || !mQuadFormat)
        return;
    // Corners bottom left, bottom right, top left, top right as a strip; the top edge shows the first texture
    // row, the top of the text.
    static const float corners[4][5] = {
        {-0.5f, -0.5f, 0.0f, 0.0f, 1.0f},
        {0.5f, -0.5f, 0.0f, 1.0f, 1.0f},
        {-0.5f, 0.5f, 0.0f, 0.0f, 0.0f},
        {0.5f, 0.5f, 0.0f, 1.0f, 0.0f},
    };
    QxRefPtr<QxVertexBuffer> buffer(new QxVertexBuffer(mQuadFormat.get(), 4, QxGraphicsBuffer::eUsageStatic));
    QxVertexCursor cursor(buffer.get());
    // Without both attributes the member stays null, and buildVisual gives up.
    if (!cursor.mPosition || !cursor.mTexCoord[0])
        return;
    // In each corner the first three floats are the position and the last two the texture
    // coordinates.
    for (int i = 0; i < 4; ++i) {
        std::memcpy(cursor.mPosition + i * cursor.mStride, corners[i], 3 * sizeof(float));
        std::memcpy(cursor.mTexCoord[0] + i * cursor.mStride, corners[i] + 3, 2 * sizeof(float));
    }
    mQuadBuffer = buffer;
}

QxRefPtr<QxVisual> QxTextLabelManager::buildVisual(const std::string& text,
                                                   QxRenderingTechniqueInstance* technique, bool outline,
                                                   float scale)
{
    QX_ASSERT_MAIN_THREAD();
    if (!isFontLoaded())
        return nullptr;
    // From here on, in deferred mode, loadFont and setResolution refuse until the configuration is
    // unloaded.
    mFontInUse = true;
    makeQuad();
    const QxRefPtr<QxTextLayout> layout = layoutText(text, outline);
    if (!mQuadBuffer)
        return nullptr;

    if (QxStateSet* pass = technique ? technique->getPassStateSet(0) : nullptr) {
        // The transparent parts of the quad would otherwise write depth and hide what is drawn
        // behind them later.
        pass->editDepthState()->setWritable(false);
        QxShaderParameters* parameters = pass->getShaderParameters();
        const int index = parameters ? parameters->getValueIndex("uAlphaTexture") : -1;
        if (QxShaderValue* value = index >= 0 ? parameters->editValue(index) : nullptr) {
            // Plain text is an alpha-only texture: it gives only the alpha of the label's colour.
            const int alphaTexture = outline ? 0 : 1;
            // An integer value is written straight into its bytes, so its version is raised by
            // hand to mark the change.
            if (value->getKind() == QxShaderValue::eCT_Int1) {
                std::memcpy(value->getData(), &alphaTexture, sizeof alphaTexture);
                value->incrementVersion();
            } else {
                const float asFloat = float(alphaTexture);
                value->setFloats(&asFloat, 1);
            }
        }
    }

    QxRefPtr<QxGeometry> geometry(new QxGeometry(QxGeometry::eTriangleStrip, mQuadBuffer.get(), nullptr));
    QxRefPtr<QxRenderBatch> batch(new QxRenderBatch(geometry.get(), technique));
    QxRefPtr<QxModel> model(new QxModel());
    model->addRenderBatch(batch.get());
    QxRefPtr<QxVisual> visual(new QxVisual(model.get()));
    // updateLabel works on nodes that carry this context, so it has to be attached first. The
    // layout made above then matches and is not shaped again.
    visual->setContext(mLabelInfoTag, new QxTextLabelContext(layout.get()));
    if (!updateLabel(visual.get(), text, outline, scale))
        return nullptr;
    return visual;
}

bool QxTextLabelManager::updateLabel(QxSpatial* label, const std::string& text, bool outline, float scale)
{
    QX_ASSERT_MAIN_THREAD();
    QxVisual* visual = label ? label->asVisual() : nullptr;
    QxSpatialContext* context = visual ? visual->getContext(mLabelInfoTag) : nullptr;
    QxTextLabelContext* labelContext = context ? context->asTextLabelContext() : nullptr;
    if (!isFontLoaded() || !labelContext)
        return false;

    // Holds a reference of its own, since setLayout below may drop the context's.
    QxRefPtr<QxTextLayout> layout(labelContext->getLayout());
    // The old layout is reused if the text, the outline flag and the font serial are all
    // unchanged; otherwise the text is shaped again.
    if (!layout || layout->getText() != text || layout->isOutline() != outline || !layout->hasShaping() ||
        layout->getFontSerial() != mFontSerial)
        layout = layoutText(text, outline);

    QxRefPtr<QxTexture2D> texture;
    if (mDeferredRendering) {
        QxUrl::Query query;
        if (outline)
            query["outline"] = "";
        // The URL carries the text and the outline flag, while the job is given the finished
        // layout.
        const QxUrl url("text", "", "", text, query, "");
        texture = new QxTexture2D(QxGraphicsTexture::eFormatEncoded, url.str());
        // The job makes itself the texture's load job; a frame that draws the texture queues it.
        new QxTextTextureJob(mViewer, texture.get(), layout.get());
    } else {
        // Without deferred rendering the pixels are made here, and a failure leaves the label as
        // it was.
        texture = new QxTexture2D(QxGraphicsTexture::eFormatEncoded, 0, 0, 0);
        if (!renderText(*layout, texture.get()))
            return false;
    }
    QxIconTextureVisitor visitor(texture.get());
    visual->accept(visitor);
    // If nothing in the visual took the texture, the recorded layout stays the old one, in step
    // with what is still shown.
    if (!visitor.wasChanged())
        return false;
    labelContext->setLayout(layout.get());

    // The diffuse matrix selects the part of the power-of-two texture that the text covers.
    QxModel* model = visual->getModel();
    QxRenderBatch* first =
        model && !model->getRenderBatches().empty() ? model->getRenderBatches()[0].get() : nullptr;
    QxRenderingTechniqueInstance* technique = first ? first->getTechnique() : nullptr;
    QxStateSet* pass = technique ? technique->getPassStateSet(0) : nullptr;
    QxShaderParameters* parameters = pass ? pass->getShaderParameters() : nullptr;
    if (parameters) {
        const int unit = parameters->getSamplerIndex("sDiffuse");
        const QxTextureSampler* sampler = unit >= 0 ? parameters->getSampler(unit) : nullptr;
        const int index = parameters->getValueIndex("uDiffuseMatrix");
        QxShaderValue* value =
            sampler && sampler->getTexture() && index >= 0 ? parameters->editValue(index) : nullptr;
        if (value) {
            float matrix[16] = {};
            // A text 200 pixels wide in a texture of 256 gives 0.78125, so the quad's right edge
            // samples the end of the text and not the end of the texture.
            matrix[0] = float(layout->getWidth()) / float(layout->getTextureWidth());
            matrix[5] = float(layout->getLineHeight()) / float(layout->getTextureHeight());
            matrix[10] = 1.0f;
            matrix[15] = 1.0f;
            value->setFloats(matrix, 16);
        }
    }
    // A new text usually has new proportions, so the node is rescaled even when the requested
    // scale is the same.
    scaleLabel(*visual, *layout, scale);
    return true;
}

bool QxTextLabelManager::setText(QxSpatial* label, const std::string& text, bool outline)
{
    // Passes the present scale back in, so the label keeps its height while its width follows the
    // new text.
    return updateLabel(label, text, outline, getScale(label));
}

float QxTextLabelManager::getScale(const QxSpatial* label) const
{
    // The y scale is the plain one; x also contains the proportions.
    return label ? label->getLocalTransform().getScale()[1] : 0.0f;
}

void QxTextLabelManager::setScale(QxSpatial* label, float scale)
{
    QxVisual* visual = label ? label->asVisual() : nullptr;
    // labelLayout accepts null, so a node that is no visual ends at the check below.
    const QxTextLayout* layout = labelLayout(visual, mLabelInfoTag);
    if (!layout || !visual->getModel())
        return;
    scaleLabel(*visual, *layout, scale);
}

QxBoundingBox QxTextLabelManager::getLocalBounds(const QxSpatial* label) const
{
    const QxTextLayout* layout = labelLayout(label, mLabelInfoTag);
    if (!layout)
        return QxBoundingBox();
    // The extent at scale 1, one unit high: a layout of 200 by 50 pixels gives halves of 2 and
    // 0.5.
    const QxVec3f half(aspectRatio(*layout) * 0.5f, 0.5f, 0.0f);
    return QxBoundingBox(half, half);
}
