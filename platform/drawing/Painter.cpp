#include "platform/drawing/Painter.h"

#include "platform/drawing/Image.h"
#include "platform/drawing/PainterSurface.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace platform {

namespace {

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
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    pango_cairo_context_set_font_options(context, options);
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
    if (width > 0.0 && std::isfinite(width)) {
        pango_layout_set_width(layout, int(std::lround(width * PANGO_SCALE)));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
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
    return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
}

void setColor(cairo_t* context, const Color& color, double alpha = 1.0)
{
    cairo_set_source_rgba(context, component(color.red), component(color.green), component(color.blue),
                          component(color.alpha * alpha));
}

Rect inset(const Rect& rect, double amount)
{
    return {{rect.origin.x + amount, rect.origin.y + amount},
            {std::max(0.0, rect.size.width - 2 * amount), std::max(0.0, rect.size.height - 2 * amount)}};
}

} // namespace

Painter::Painter(_cairo* context, const Rect& bounds, double scale)
    : mContext(context), mBounds(bounds), mScale(scale)
{}

void Painter::addRoundedRectPath(_cairo* context, const Rect& rect, double radius)
{
    const double x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    const double r = std::clamp(std::isfinite(radius) ? radius : 0.0, 0.0, std::min(w, h) / 2);
    cairo_new_sub_path(context);
    if (r <= 0.0) {
        cairo_rectangle(context, x, y, w, h);
        return;
    }
    cairo_arc(context, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(context, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(context, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(context, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(context);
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
    cairo_save(mContext);
    cairo_new_path(mContext);
    addRoundedRectPath(mContext, rect, radius);
    setColor(mContext, color);
    cairo_fill(mContext);
    cairo_restore(mContext);
}

void Painter::strokeRoundedRect(const Rect& rect, double radius, const Color& color, double width)
{
    if (!(width > 0.0))
        return;
    // The stroke's centre line runs half its width inside, so that all of it lies within the rectangle.
    cairo_save(mContext);
    cairo_new_path(mContext);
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
    cairo_translate(mContext, rect.origin.x, rect.origin.y);
    cairo_scale(mContext, rect.size.width / image.mWidth, rect.size.height / image.mHeight);
    cairo_set_source_surface(mContext, surface, 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(mContext);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    // The edges stay sharp: pixels beyond them repeat the border instead of fading to transparent.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_new_path(mContext);
    cairo_rectangle(mContext, 0, 0, image.mWidth, image.mHeight);
    cairo_clip(mContext);
    cairo_paint_with_alpha(mContext, std::clamp(alpha, 0.0, 1.0));
    cairo_restore(mContext);
    cairo_surface_destroy(surface);
}

void Painter::drawImage(const Image& image, const Point& origin, double alpha)
{
    drawImage(image, Rect{origin, {image.widthInPoints(), image.heightInPoints()}}, alpha);
}

void Painter::drawText(const std::string& text, const Rect& rect, const TextStyle& style)
{
    if (text.empty() || !(rect.size.width > 0.0))
        return;
    PangoContext* context = newTextContext();
    pango_cairo_update_context(mContext, context);
    PangoLayout* layout = newLayout(context, text, style, rect.size.width, rect.size.height);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    const double height = double(logical.height) / PANGO_SCALE;
    cairo_save(mContext);
    setColor(mContext, style.mColor);
    cairo_move_to(mContext, rect.origin.x, rect.origin.y + (rect.size.height - height) / 2);
    pango_cairo_show_layout(mContext, layout);
    cairo_restore(mContext);
    g_object_unref(layout);
    g_object_unref(context);
}

Size Painter::measureText(const std::string& text, const TextStyle& style, double maxWidth)
{
    PangoContext* context = newTextContext();
    PangoLayout* layout = newLayout(context, text, style, maxWidth, 0.0);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    g_object_unref(context);
    return {double(logical.width) / PANGO_SCALE, double(logical.height) / PANGO_SCALE};
}

} // namespace platform
