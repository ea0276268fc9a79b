#include "platform/views/ViewPainter.h"

#include "platform/drawing/Image.h"
#include "platform/drawing/Painter.h"
#include "platform/drawing/PainterSurface.h"
#include "platform/drawing/ShapeLayer.h"
#include "platform/views/View.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace platform {

namespace {

constexpr double scHiddenAlpha = 0.01;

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

// The view's rounded bounds, offset by the shadow's offset, blurred in the shadow's colour.
void paintShadow(const View& view, cairo_t* context, double scale)
{
    const Rect& bounds = view.getBounds();
    const double radius = view.getCornerRadius();
    Painter::paintShadow(
        context, scale,
        [&bounds, radius](cairo_t* target) { Painter::addRoundedRectPath(target, bounds, radius); },
        view.getShadowOffset(), view.getShadowRadius(), view.getShadowColor(), view.getShadowOpacity());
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
    // A copy, as for the subviews.
    const std::vector<std::shared_ptr<ShapeLayer>> layers = view.getSublayers();
    for (const std::shared_ptr<ShapeLayer>& layer : layers)
        layer->paint(context, scale);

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

void ViewPainter::prepareTree(View& root)
{
    const auto visit = [](View& view, const auto& self) -> void {
        if (view.isHidden() || view.getAlpha() < scHiddenAlpha)
            return;
        view.willPaint();
        // Held while visited: a willPaint may change the tree.
        const std::vector<std::shared_ptr<View>> subviews = view.getSubviews();
        for (const std::shared_ptr<View>& subview : subviews)
            if (subview->getSuperview() == &view)
                self(*subview, self);
    };
    visit(root, visit);
}

void ViewPainter::paintTree(View& root, _cairo* context, double scale)
{
    paintView(root, context, scale, true);
}

} // namespace platform
