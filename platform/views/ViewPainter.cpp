#include "platform/views/ViewPainter.h"

#include "platform/drawing/Image.h"
#include "platform/drawing/Painter.h"
#include "platform/drawing/PainterSurface.h"
#include "platform/views/View.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace platform {

namespace {

constexpr double scHiddenAlpha = 0.01;
// The widest blur of a shadow, in pixels each way: larger radii look the same and would only cost memory.
constexpr int scMaxShadowBox = 64;

bool isFinite(const Rect& r)
{
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

// A transform cairo can apply: finite and invertible. A singular one (a view scaled to nothing) would put
// the whole context into an error state and lose the rest of the picture.
bool isDrawable(const AffineTransform& t)
{
    const double determinant = t.a * t.d - t.b * t.c;
    return std::isfinite(determinant) && determinant != 0.0 && std::isfinite(t.tx) && std::isfinite(t.ty);
}

// One pass of a box filter of half-width `radius` along rows (step 1) or columns (step = stride) of an A8
// surface, reading `from` and writing `to`.
void boxPass(const std::uint8_t* from, std::uint8_t* to, int count, int lines, int step, int lineStep, int radius)
{
    const int window = 2 * radius + 1;
    for (int line = 0; line < lines; ++line) {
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

// The view's rounded bounds, offset by the shadow's offset, as a blurred mask in device space, painted in
// the shadow's colour. Three box passes each way come close to a Gaussian whose spread is the radius.
void paintShadow(const View& view, cairo_t* context, double scale)
{
    const Rect& bounds = view.getBounds();
    const Size& offset = view.getShadowOffset();
    const double radius = std::max(0.0, std::isfinite(view.getShadowRadius()) ? view.getShadowRadius() : 0.0);
    if (!std::isfinite(offset.width) || !std::isfinite(offset.height))
        return;
    const int box = int(std::min<double>(scMaxShadowBox, std::lround(radius * scale / 2.0)));
    const int pad = 3 * box + 2;

    cairo_save(context);
    cairo_translate(context, offset.width, offset.height);
    cairo_new_path(context);
    Painter::addRoundedRectPath(context, bounds, view.getCornerRadius());
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_fill_extents(context, &x1, &y1, &x2, &y2);
    // The extents' corners in device space; the shape may be turned.
    double xs[4] = {x1, x2, x1, x2}, ys[4] = {y1, y1, y2, y2};
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(context, &xs[i], &ys[i]);
        left = std::min(left, xs[i]), right = std::max(right, xs[i]);
        top = std::min(top, ys[i]), bottom = std::max(bottom, ys[i]);
    }
    const int originX = int(std::floor(left)) - pad, originY = int(std::floor(top)) - pad;
    const int width = int(std::ceil(right)) + pad - originX, height = int(std::ceil(bottom)) + pad - originY;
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
    cairo_matrix_init_translate(&shift, -originX, -originY);
    cairo_matrix_multiply(&matrix, &matrix, &shift);
    cairo_set_matrix(maskContext, &matrix);
    Painter::addRoundedRectPath(maskContext, bounds, view.getCornerRadius());
    cairo_set_source_rgba(maskContext, 0, 0, 0, 1);
    cairo_fill(maskContext);
    cairo_destroy(maskContext);
    cairo_surface_flush(mask);
    if (box > 0) {
        std::uint8_t* data = cairo_image_surface_get_data(mask);
        const int stride = cairo_image_surface_get_stride(mask);
        std::vector<std::uint8_t> scratch(size_t(stride) * height);
        for (int pass = 0; pass < 3; ++pass) {
            boxPass(data, scratch.data(), width, height, 1, stride, box);
            boxPass(scratch.data(), data, height, width, stride, 1, box);
        }
        cairo_surface_mark_dirty(mask);
    }
    cairo_identity_matrix(context);
    const Color& color = view.getShadowColor();
    const auto component = [](double value) { return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0); };
    cairo_set_source_rgba(context, component(color.red), component(color.green), component(color.blue),
                          component(color.alpha * double(view.getShadowOpacity())));
    cairo_mask_surface(context, mask, originX, originY);
    cairo_surface_destroy(mask);
    cairo_restore(context);
}

void paintView(View& view, cairo_t* context, double scale, bool root)
{
    if (view.isHidden() || view.getAlpha() < scHiddenAlpha)
        return;
    // A view that cannot be placed shows nothing (and must not spoil the picture for the others).
    if (!isFinite(view.getFrame()) || !isFinite(view.getBounds()) || !isDrawable(view.getTransform()))
        return;
    cairo_save(context);
    if (!root) {
        const Rect& frame = view.getFrame();
        const AffineTransform& t = view.getTransform();
        cairo_translate(context, frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2);
        if (!t.isIdentity()) {
            cairo_matrix_t matrix;
            cairo_matrix_init(&matrix, t.a, t.b, t.c, t.d, t.tx, t.ty);
            cairo_transform(context, &matrix);
        }
        cairo_translate(context, -frame.size.width / 2, -frame.size.height / 2);
    }
    const Rect& bounds = view.getBounds();
    cairo_translate(context, -bounds.origin.x, -bounds.origin.y);
    const bool grouped = view.getAlpha() < 1.0;
    if (grouped)
        cairo_push_group(context);

    Painter painter(context, bounds, scale);
    if (view.getShadowOpacity() > 0.0f && !view.getClipsToBounds())
        paintShadow(view, context, scale);
    if (view.getBackgroundColor().alpha > 0.0)
        painter.fillRoundedRect(bounds, view.getCornerRadius(), view.getBackgroundColor());
    Image rendered;
    if (view.copyRenderedContent(rendered) && !rendered.isEmpty()) {
        cairo_save(context);
        cairo_new_path(context);
        Painter::addRoundedRectPath(context, bounds, view.getCornerRadius());
        cairo_clip(context);
        painter.drawImage(rendered, bounds);
        cairo_restore(context);
    }
    view.drawContent(painter);

    if (!view.getSubviews().empty()) {
        cairo_save(context);
        if (view.getClipsToBounds()) {
            cairo_new_path(context);
            Painter::addRoundedRectPath(context, bounds, view.getCornerRadius());
            cairo_clip(context);
        }
        // A copy: painting must not depend on a subview list that a drawContent might change.
        const std::vector<std::shared_ptr<View>> subviews = view.getSubviews();
        for (const std::shared_ptr<View>& subview : subviews)
            paintView(*subview, context, scale, false);
        cairo_restore(context);
    }
    if (view.getBorderWidth() > 0.0)
        painter.strokeRoundedRect(bounds, view.getCornerRadius(), view.getBorderColor(), view.getBorderWidth());

    if (grouped) {
        cairo_pop_group_to_source(context);
        cairo_paint_with_alpha(context, view.getAlpha());
    }
    cairo_restore(context);
}

} // namespace

void ViewPainter::paintTree(View& root, _cairo* context, double scale)
{
    paintView(root, context, scale, true);
}

} // namespace platform
