/*
 * Draws shapes, images, blurred shadows and laid-out text on a cairo context that the caller
 * provides. Drawing is wrapped in a save and restore, so the caller's transformation, clip and
 * colour come back unchanged. Text gets a fresh pango context and layout each time: plain text
 * goes straight to newLayout, attributed text through newAttributedLayout, which adds colours and
 * an inline image, and both end in showCentred. Measuring builds the same kind of layout but reads
 * its extents instead of showing it. While a layout is shown, pango calls drawAttachment, which
 * draws the inline image through a temporary Painter.
 */
#include "platform/drawing/Painter.h"

#include "platform/drawing/AttributedString.h"
#include "platform/drawing/Image.h"
#include "platform/drawing/PainterSurface.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// The widest blur of a shadow, in pixels each way: larger radii look the same and would only cost memory.
constexpr int scMaxShadowBox = 64;

// One pass of a box filter of half-width `radius` along rows (step 1) or columns (step = stride) of an A8
// surface, reading `from` and writing `to`.
void boxPass(const std::uint8_t* from, std::uint8_t* to, int count, int lines, int step, int lineStep, int radius)
{
    // A running sum replaces adding up the window for every pixel. With radius 1 the window is 3:
    // for the row 0, 255, 0 the sum is 255 at each position, and (255 + 1) / 3 writes 85 three
    // times. Adding window / 2 rounds to nearest.
    const int window = 2 * radius + 1;
    for (int line = 0; line < lines; ++line) {
        // The two buffers must differ: a pixel is subtracted from the sum after its own place in
        // the output has been written.
        const std::uint8_t* in = from + size_t(line) * lineStep;
        std::uint8_t* out = to + size_t(line) * lineStep;
        int sum = 0;
        // Pixels beyond the edges are transparent.
        for (int i = 0; i <= std::min(radius, count - 1); ++i)
            sum += in[size_t(i) * step];
        for (int i = 0; i < count; ++i) {
            out[size_t(i) * step] = std::uint8_t((sum + window / 2) / window);
            const int enter = i + radius + 1;
            const int leave = i - radius;
            if (enter < count)
                sum += in[size_t(enter) * step];
            if (leave >= 0)
                sum -= in[size_t(leave) * step];
        }
    }
}

// One font map for the process: fontconfig's lookup of the DejaVu faces is done once. It lives to the end
// (reachable from here), as fontconfig's own caches do.
PangoFontMap* fontMap()
{
    static PangoFontMap* map = pango_cairo_font_map_new();
    return map;
}

// A pango context with the fixed options; the caller unrefs it.
PangoContext* newTextContext()
{
    PangoContext* context = pango_font_map_create_context(fontMap());
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    // Without hinted metrics or rounded glyph positions, text widths do not depend on the pixel
    // grid. measureText, which has no cairo context to take a transformation from, thus agrees
    // with what drawText lays out.
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    pango_cairo_context_set_font_options(context, options);
    // The pango context keeps its own copy of the options.
    cairo_font_options_destroy(options);
    // Font sizes are absolute (user units are points); the resolution only has to be the same everywhere.
    pango_cairo_context_set_resolution(context, 72.0);
    pango_context_set_round_glyph_positions(context, FALSE);
    return context;
}

// `height` in points: a positive one keeps the lines that fit (for a style of any number of lines).
PangoLayout* newLayout(PangoContext* context, const std::string& text, const TextStyle& style, double width,
                       double height)
{
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* font =
        pango_font_description_from_string(style.mBold ? "DejaVu Sans Bold" : "DejaVu Sans");
    // A size that is zero, negative or not finite becomes 17. Pango counts in units of 1/1024, so
    // 17 is passed as 17408.
    const double size = std::isfinite(style.mFontSize) && style.mFontSize > 0.0 ? style.mFontSize : 17.0;
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout, text.c_str(), int(text.size()));
    switch (style.mAlignment) {
    case TextStyle::Alignment::eLeft:
        pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
        break;
    case TextStyle::Alignment::eCenter:
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
        break;
    case TextStyle::Alignment::eRight:
        pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
        break;
    }
    // Without a usable width nothing wraps or is shortened, and only line breaks in the text start
    // new lines.
    if (width > 0.0 && std::isfinite(width)) {
        pango_layout_set_width(layout, int(std::lround(width * PANGO_SCALE)));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        // Pango reads a negative height as a number of lines per paragraph (2 lines is -2) and a
        // positive one as a length. With neither, the ellipsis must be turned off again, because
        // pango's default height would cut each paragraph to one line.
        if (style.mLines > 0)
            pango_layout_set_height(layout, -style.mLines);
        else if (height > 0.0 && std::isfinite(height))
            pango_layout_set_height(layout, int(std::lround(height * PANGO_SCALE)));
        else
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
    }
    return layout;
}

// Within 0..1; a component that is not a number is 0.
double component(double value)
{
    // NaN needs its own test: std::clamp compares it, finds nothing out of range and returns it
    // unchanged.
    return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
}

void setColor(cairo_t* context, const Color& color, double alpha = 1.0)
{
    cairo_set_source_rgba(context, component(color.red), component(color.green), component(color.blue),
                          component(color.alpha * alpha));
}

Rect inset(const Rect& rect, double amount)
{
    // A rectangle too small for the inset collapses to size 0 instead of turning negative: 10 x 10
    // inset by 6 gives 0 x 0.
    return {{rect.origin.x + amount, rect.origin.y + amount},
            {std::max(0.0, rect.size.width - 2 * amount), std::max(0.0, rect.size.height - 2 * amount)}};
}

// The attributed text as pango sets it: the attachment becomes an object replacement character shaped to
// the image's size, the colour ranges foreground attributes.
const char scObjectReplacement[] = "\xEF\xBF\xBC";
// Three bytes, the terminating zero left out.
constexpr size_t scObjectReplacementSize = sizeof(scObjectReplacement) - 1;

// Moves an offset inside a UTF-8 character back to its first byte; continuation bytes have the top
// bits 10. In a text of one two-byte character, offset 1 becomes 0. Offsets past the end become
// the text's size.
size_t characterStart(const std::string& text, size_t offset)
{
    offset = std::min(offset, text.size());
    while (offset > 0 && offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80)
        --offset;
    return offset;
}

// The counterpart that moves forward: offset 1 inside a two-byte character becomes 2, so a range
// never ends within a character.
size_t characterEnd(const std::string& text, size_t offset)
{
    offset = std::min(offset, text.size());
    while (offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80)
        ++offset;
    return offset;
}

guint16 colorChannel(double value)
{
    // Maps 0..1 to pango's 16-bit channels: 0.5 gives 32767.5, rounded to 32768.
    return guint16(std::lround(component(value) * 65535.0));
}

// The image in place of the object replacement character; the current point is its origin on the
// baseline.
void drawAttachment(cairo_t* context, PangoAttrShape* shape, gboolean doPath, gpointer)
{
    // With doPath pango wants an outline, which an image does not have.
    if (doPath || !shape->data)
        return;
    double x = 0.0, y = 0.0;
    cairo_get_current_point(context, &x, &y);
    // The rectangle is in pango units relative to the baseline origin; its negative y puts the top
    // of the image above the baseline.
    const PangoRectangle& logical = shape->logical_rect;
    Painter painter(context, Rect{}, 1.0);
    painter.drawImage(*static_cast<const Image*>(shape->data),
                      Rect{{x + double(logical.x) / PANGO_SCALE, y + double(logical.y) / PANGO_SCALE},
                           {double(logical.width) / PANGO_SCALE, double(logical.height) / PANGO_SCALE}});
}

PangoLayout* newAttributedLayout(PangoContext* context, const AttributedString& string, const TextStyle& style,
                                 double width, double height)
{
    // Only this copy gets the object replacement character. The colour ranges keep offsets into
    // string.mText until startIndex and endIndex convert them.
    std::string text = string.mText;
    const bool attached = string.hasAttachment();
    const size_t at = attached ? characterStart(text, string.mAttachment.mPosition) : text.size();
    if (attached)
        text.insert(at, scObjectReplacement);
    // Start and end differ at the insertion point itself. For "ab" with the image at 1, the range
    // 0 to 1 stays 0 to 1 and the range 1 to 2 becomes 4 to 5, so neither takes in the image; 0 to
    // 2 becomes 0 to 5 and spans it.
    const auto startIndex = [&](size_t offset) {
        return guint(attached && offset >= at ? offset + scObjectReplacementSize : offset);
    };
    const auto endIndex = [&](size_t offset) {
        return guint(attached && offset > at ? offset + scObjectReplacementSize : offset);
    };

    // Later ranges win where they overlap: each cuts what it covers out of the ones before it.
    struct Segment
    {
        size_t mStart, mEnd;
        Color mColor;
    };
    // The segments never overlap after a round, so the order in which pango applies the attributes
    // does not matter.
    std::vector<Segment> segments;
    for (const AttributedString::ColorRange& range : string.mColors) {
        const size_t start = characterStart(string.mText, range.mStart);
        // The length is cut to what remains of the text before it is added, so a huge length
        // cannot overflow.
        const size_t end =
            characterEnd(string.mText, start + std::min(range.mLength, string.mText.size() - start));
        if (start >= end)
            continue;
        std::vector<Segment> kept;
        // An earlier segment can leave a piece on either side, or none. With 0 to 10 present and 3
        // to 6 new, the pieces 0 to 3 and 6 to 10 are kept and 3 to 6 is added after them.
        for (const Segment& segment : segments) {
            if (segment.mStart < start)
                kept.push_back({segment.mStart, std::min(segment.mEnd, start), segment.mColor});
            if (segment.mEnd > end)
                kept.push_back({std::max(segment.mStart, end), segment.mEnd, segment.mColor});
        }
        kept.push_back({start, end, range.mColor});
        segments = std::move(kept);
    }

    PangoLayout* layout = newLayout(context, text, style, width, height);
    PangoAttrList* list = pango_attr_list_new();
    for (const Segment& segment : segments) {
        PangoAttribute* color =
            pango_attr_foreground_new(colorChannel(segment.mColor.red), colorChannel(segment.mColor.green),
                                      colorChannel(segment.mColor.blue));
        PangoAttribute* alpha = pango_attr_foreground_alpha_new(colorChannel(segment.mColor.alpha));
        // Pango holds colour and opacity as separate attributes, so both get the same range. The
        // list takes ownership of each one.
        for (PangoAttribute* attribute : {color, alpha}) {
            attribute->start_index = startIndex(segment.mStart);
            attribute->end_index = endIndex(segment.mEnd);
            pango_attr_list_insert(list, attribute);
        }
    }
    if (attached) {
        const Image& image = *string.mAttachment.mImage;
        const Size given = string.mAttachment.mSize;
        // The given size counts only if both sides are positive and finite; otherwise the image's
        // own size in points is used.
        const bool sized =
            given.width > 0.0 && given.height > 0.0 && std::isfinite(given.width) && std::isfinite(given.height);
        const double w = sized ? given.width : image.widthInPoints();
        const double h = sized ? given.height : image.heightInPoints();
        // A top of -h and a height of h stand the image on the baseline: 20 points high gives y =
        // -20480 and height 20480.
        PangoRectangle rect{0, -int(std::lround(h * PANGO_SCALE)), int(std::lround(w * PANGO_SCALE)),
                            int(std::lround(h * PANGO_SCALE))};
        // The attribute holds a bare pointer with no copy or destroy function, so the image must
        // outlive the layout. Both callers release the layout before they return.
        PangoAttribute* shape =
            pango_attr_shape_new_with_data(&rect, &rect, const_cast<Image*>(&image), nullptr, nullptr);
        shape->start_index = guint(at);
        shape->end_index = guint(at + scObjectReplacementSize);
        pango_attr_list_insert(list, shape);
    }
    pango_layout_set_attributes(layout, list);
    // The layout holds its own reference to the list.
    pango_attr_list_unref(list);
    return layout;
}

// Shows a laid-out text at the left of `rect`, centred in its height, in `color`.
void showCentred(cairo_t* context, PangoLayout* layout, const Rect& rect, const Color& color)
{
    // The measured height sets the top edge: 20 points of text in a 40 point rectangle start 10
    // points down, and text taller than the rectangle sticks out equally above and below. The
    // colour applies where no foreground attribute overrides it.
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    const double height = double(logical.height) / PANGO_SCALE;
    cairo_save(context);
    setColor(context, color);
    cairo_move_to(context, rect.origin.x, rect.origin.y + (rect.size.height - height) / 2);
    pango_cairo_show_layout(context, layout);
    cairo_restore(context);
}

} // namespace

// Takes no reference to the context, which must stay alive while the painter draws.
Painter::Painter(_cairo* context, const Rect& bounds, double scale)
    : mContext(context), mBounds(bounds), mScale(scale)
{}

void Painter::addRoundedRectPath(_cairo* context, const Rect& rect, double radius)
{
    const double x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    // The radius is at most half the shorter side, so opposite corners cannot overlap: 30 on a 100
    // x 40 rectangle becomes 20. A radius that is not finite gives square corners.
    const double r = std::clamp(std::isfinite(radius) ? radius : 0.0, 0.0, std::min(w, h) / 2);
    // Without a new sub-path the first arc would be joined by a line to any current point.
    cairo_new_sub_path(context);
    if (r <= 0.0) {
        cairo_rectangle(context, x, y, w, h);
        return;
    }
    // Corners run clockwise from the top right, as y points down; cairo adds the straight sides
    // between arcs.
    cairo_arc(context, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(context, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(context, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(context, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(context);
}

// Renders the shape into an alpha mask at device resolution, blurs the mask and paints the colour
// through it. addPath is called twice, first on the target to find the extents and then on the
// mask, so it must add the same path both times.
void Painter::paintShadow(_cairo* context, double scale, const std::function<void(_cairo*)>& addPath,
                          const Size& offset, double shadowRadius, const Color& color, double opacity)
{
    const double radius = std::max(0.0, std::isfinite(shadowRadius) ? shadowRadius : 0.0);
    if (!std::isfinite(offset.width) || !std::isfinite(offset.height))
        return;
    // Half the radius, in pixels, is the half-width of the box: radius 4 at scale 2 gives 4. Three
    // passes then spread the shape by up to 12 pixels, and the padding of 3 * 4 + 2 = 14 holds
    // that with 2 to spare for the antialiased edge.
    const int box = int(std::min<double>(scMaxShadowBox, std::lround(radius * scale / 2.0)));
    const int pad = 3 * box + 2;

    cairo_save(context);
    cairo_translate(context, offset.width, offset.height);
    cairo_new_path(context);
    addPath(context);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_fill_extents(context, &x1, &y1, &x2, &y2);
    // The extents' corners in device space; the shape may be turned.
    double xs[4] = {x1, x2, x1, x2}, ys[4] = {y1, y1, y2, y2};
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    // All four corners are needed: under a rotation, two opposite ones would not bound the shape.
    for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(context, &xs[i], &ys[i]);
        left = std::min(left, xs[i]), right = std::max(right, xs[i]);
        top = std::min(top, ys[i]), bottom = std::max(bottom, ys[i]);
    }
    const int originX = int(std::floor(left)) - pad, originY = int(std::floor(top)) - pad;
    const int width = int(std::ceil(right)) + pad - originX, height = int(std::ceil(bottom)) + pad - originY;
    // Keeps the mask within the image limit; a larger shadow is not drawn at all. The save above
    // still has to be undone.
    if (width <= 0 || height <= 0 || width > scMaxImageSide || height > scMaxImageSide) {
        cairo_restore(context);
        return;
    }
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    cairo_t* maskContext = cairo_create(mask);
    cairo_matrix_t matrix;
    cairo_get_matrix(context, &matrix);
    // The same path in the mask, whose pixel (0, 0) is device pixel (originX, originY).
    cairo_matrix_t shift;
    // Applied after the context's own matrix, so it moves device pixels: with originX = 90, device
    // column 100 lands in mask column 10.
    cairo_matrix_init_translate(&shift, -originX, -originY);
    cairo_matrix_multiply(&matrix, &matrix, &shift);
    cairo_set_matrix(maskContext, &matrix);
    addPath(maskContext);
    cairo_set_source_rgba(maskContext, 0, 0, 0, 1);
    cairo_fill(maskContext);
    cairo_destroy(maskContext);
    // Finishes cairo's drawing before the bytes are changed directly; the later mark_dirty tells
    // cairo that they changed.
    cairo_surface_flush(mask);
    if (box > 0) {
        std::uint8_t* data = cairo_image_surface_get_data(mask);
        const int stride = cairo_image_surface_get_stride(mask);
        std::vector<std::uint8_t> scratch(size_t(stride) * height);
        // Three box passes come close to a Gaussian blur. Rows go from the mask to scratch and
        // columns back, so each round ends with the result in the mask. A box of 0 skips this and
        // leaves a sharp shadow.
        for (int pass = 0; pass < 3; ++pass) {
            boxPass(data, scratch.data(), width, height, 1, stride, box);
            boxPass(scratch.data(), data, height, width, stride, 1, box);
        }
        cairo_surface_mark_dirty(mask);
    }
    // The mask is already in device pixels, so the transformation must be dropped or it would be
    // applied twice.
    cairo_identity_matrix(context);
    const auto component = [](double value) { return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0); };
    cairo_set_source_rgba(context, component(color.red), component(color.green), component(color.blue),
                          component(color.alpha * opacity));
    cairo_mask_surface(context, mask, originX, originY);
    cairo_surface_destroy(mask);
    cairo_restore(context);
}

void Painter::fillRect(const Rect& rect, const Color& color)
{
    fillRoundedRect(rect, 0.0, color);
}

void Painter::strokeRect(const Rect& rect, const Color& color, double width)
{
    strokeRoundedRect(rect, 0.0, color, width);
}

void Painter::fillRoundedRect(const Rect& rect, double radius, const Color& color)
{
    // The path is not part of what cairo_save keeps, so a leftover one has to be cleared before
    // adding this shape.
    cairo_save(mContext);
    cairo_new_path(mContext);
    addRoundedRectPath(mContext, rect, radius);
    setColor(mContext, color);
    cairo_fill(mContext);
    cairo_restore(mContext);
}

void Painter::strokeRoundedRect(const Rect& rect, double radius, const Color& color, double width)
{
    // Written as a negation so that a NaN width is refused as well.
    if (!(width > 0.0))
        return;
    // The stroke's centre line runs half its width inside, so that all of it lies within the rectangle.
    cairo_save(mContext);
    cairo_new_path(mContext);
    // The radius shrinks with the inset so that the outer edge keeps the requested one: radius 10
    // and width 2 draw the centre line at radius 9, and the outer edge lies 1 further out.
    addRoundedRectPath(mContext, inset(rect, width / 2), std::max(0.0, radius - width / 2));
    setColor(mContext, color);
    cairo_set_line_width(mContext, width);
    cairo_stroke(mContext);
    cairo_restore(mContext);
}

void Painter::strokeLine(const Point& from, const Point& to, const Color& color, double width)
{
    cairo_save(mContext);
    cairo_new_path(mContext);
    cairo_move_to(mContext, from.x, from.y);
    cairo_line_to(mContext, to.x, to.y);
    setColor(mContext, color);
    cairo_set_line_width(mContext, width);
    // Round caps reach half the width beyond both ends, and a line of zero length shows as a dot.
    cairo_set_line_cap(mContext, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(mContext);
    cairo_restore(mContext);
}

void Painter::drawImage(const Image& image, const Rect& rect, double alpha)
{
    if (image.isEmpty() || !(rect.size.width > 0.0) || !(rect.size.height > 0.0))
        return;
    cairo_surface_t* surface = PainterSurface::newSurface(image);
    if (!surface)
        return;
    cairo_save(mContext);
    // The transformation must be set before the source, because cairo fixes a source to the
    // coordinates in force when it is set. One unit becomes one image pixel: 200 x 100 pixels in a
    // 50 x 50 rectangle scale by 0.25 and 0.5.
    cairo_translate(mContext, rect.origin.x, rect.origin.y);
    cairo_scale(mContext, rect.size.width / image.mWidth, rect.size.height / image.mHeight);
    cairo_set_source_surface(mContext, surface, 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(mContext);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    // The edges stay sharp: pixels beyond them repeat the border instead of fading to transparent.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_new_path(mContext);
    cairo_rectangle(mContext, 0, 0, image.mWidth, image.mHeight);
    // Needed because of the repeated border, which the paint would otherwise spread over
    // everything outside the image.
    cairo_clip(mContext);
    cairo_paint_with_alpha(mContext, std::clamp(alpha, 0.0, 1.0));
    cairo_restore(mContext);
    cairo_surface_destroy(surface);
}

void Painter::drawImage(const Image& image, const Point& origin, double alpha)
{
    // Uses the size in points, so an image 200 pixels wide at scale 2 covers 100 units.
    drawImage(image, Rect{origin, {image.widthInPoints(), image.heightInPoints()}}, alpha);
}

void Painter::drawText(const std::string& text, const Rect& rect, const TextStyle& style)
{
    if (text.empty() || !(rect.size.width > 0.0))
        return;
    PangoContext* context = newTextContext();
    // Carries the target's transformation into the pango context, so it has to come before the
    // layout is made.
    pango_cairo_update_context(mContext, context);
    PangoLayout* layout = newLayout(context, text, style, rect.size.width, rect.size.height);
    showCentred(mContext, layout, rect, style.mColor);
    g_object_unref(layout);
    g_object_unref(context);
}

Size Painter::measureText(const std::string& text, const TextStyle& style, double maxWidth)
{
    PangoContext* context = newTextContext();
    // Height 0 sets no limit, so the whole wrapped text is measured unless the style limits its
    // lines; a maxWidth that is not positive means no wrapping.
    PangoLayout* layout = newLayout(context, text, style, maxWidth, 0.0);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    g_object_unref(context);
    return {double(logical.width) / PANGO_SCALE, double(logical.height) / PANGO_SCALE};
}

void Painter::drawText(const AttributedString& text, const Rect& rect, const TextStyle& style)
{
    if (!text.hasAttributes()) {
        drawText(text.mText, rect, style);
        return;
    }
    if (!(rect.size.width > 0.0))
        return;
    PangoContext* context = newTextContext();
    pango_cairo_update_context(mContext, context);
    // Pango reserves the room for the image from its attribute, but only this callback draws it.
    pango_cairo_context_set_shape_renderer(context, drawAttachment, nullptr, nullptr);
    PangoLayout* layout = newAttributedLayout(context, text, style, rect.size.width, rect.size.height);
    showCentred(mContext, layout, rect, style.mColor);
    g_object_unref(layout);
    g_object_unref(context);
}

Size Painter::measureText(const AttributedString& text, const TextStyle& style, double maxWidth)
{
    // Colours do not change the size, so text with colours alone is measured as plain text. No
    // shape renderer is needed below, since only extents are read.
    if (!text.hasAttachment())
        return measureText(text.mText, style, maxWidth);
    PangoContext* context = newTextContext();
    PangoLayout* layout = newAttributedLayout(context, text, style, maxWidth, 0.0);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    g_object_unref(context);
    return {double(logical.width) / PANGO_SCALE, double(logical.height) / PANGO_SCALE};
}

} // namespace platform
