#pragma once

struct _cairo;

namespace platform {

class View;

// Paints a tree of views into a cairo context whose transformation maps the root's bounds to the target
// (points to pixels at the root's content scale). Per view, in this order: its shadow (a box blur of its
// rounded bounds, only when it does not clip), its background with its corner radius, a renderer's frame
// (View::copyRenderedContent) over its bounds, its own content (View::drawContent), its shape layers bottom
// first, its subviews bottom first (clipped to its rounded bounds when it clips), and its border over all of
// these. A view with alpha below 1 is painted as a group and blended in once; its transform turns it about
// its centre. Hidden views and views of alpha below 0.01 are skipped with their subviews. Main thread only.
class ViewPainter
{
public:
    // The root at the context's origin: its own frame origin and transform are not applied.
    static void paintTree(View& root, _cairo* context, double scale);
    // Runs View::willPaint of every view that paintTree would paint, parents first. Call it before the
    // layout that precedes painting.
    static void prepareTree(View& root);
};

} // namespace platform
