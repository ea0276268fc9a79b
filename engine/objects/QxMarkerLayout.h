#pragma once

#include "bounds/QxBoundingBox.h"
#include "foundation/QxRefPtr.h"
#include "foundation/QxVector.h"
#include "objects/QxLineFlow.h"
#include "scene/QxSpatialCallback.h"
#include "scene/QxSpatialTag.h"

#include <vector>

class QxNode;
class QxSizePolicyContext;
class QxStackedElement;

// Arranges the markers of one point: the update and update-bound callback of the point's layout node,
// whose children are the markers' nodes in marker order. Each notification reads the point's size policy
// and lays the children out in the point's plane (z = 0):
//
// - eConstantScale (and any unknown policy): side by side on one line at their own size, centred on the
//   point, a small gap between neighbours. The line is laid out again only when the child count, a child's
//   bound (by more than 1e-6) or the size-policy context changed.
// - eFitRectangle: as eConstantScale, and the context gets the factor that makes the line fit the point's
//   rectangle, which the point's scale callback turns into the point's scale.
// - eRectangleMultiline: the words (one marker per word) flowed into centred lines inside the rectangle, at
//   a scale of 0.06 times the camera's distance to the ground plane z = 0 along its view; laid out again
//   whenever the camera, the rectangle or the policy changed, and all hidden (cull mode eCullInactive) while
//   they do not all fit. A view that never meets the ground plane (direction z of 0, or pointing away from
//   the plane) has no scale: the words are hidden then too, which is where shrinking the view towards the
//   horizon leads anyway.
// - eFixedRectangleMultiline: the words flowed into lines and shrunk until they all fit the rectangle, once,
//   and again when the rectangle or the policy changes. A rectangle that no scale can fill (such as the
//   default -1 x -1) ends the search with the words hidden.
//
// The update pass (type eUpdateCallback) moves the children; the bound pass (eUpdateBoundCallback) gives
// the layout node its bound, which the anchor transformer above it measures. The word sizes of the
// multiline policies are the ones the words had when first measured (a node-children layout context on
// each word keeps them). Main thread.
class QxMarkerLayout : public QxSpatialCallback
{
public:
    // `wordGap`: the gap between two words of a multiline layout, unscaled: the font engine's text scale.
    // The scale element is held for the layout's lifetime.
    QxMarkerLayout(QxSizePolicyContext* sizePolicy, QxStackedElement* scaleElement, const QxSpatialTag& cullTag,
                   const QxSpatialTag& layoutTag, float wordGap);
    ~QxMarkerLayout() override;

    void notifyUpdateBound(QxSpatial::CallbackType type, QxSpatial* spatial, QxNodeVisitor* visitor) override;
    void notifyUpdate(QxSpatial::CallbackType type, QxSpatial* spatial, QxUpdateVisitor* visitor) override;
    // Child bounds that change dirty the node; the multiline policies otherwise wait for the camera, a new
    // rectangle or a new policy.
    bool hasPendingWork() const override;
    void collectWalkData(std::uintptr_t* out, std::size_t& count, std::size_t capacity) const override;

    // The gap between two markers of one line, relative to the tallest marker's half height.
    float getGapFactor() const { return mGapFactor; }
    float getWordGap() const { return mWordGap; }
    // The multiline policies' last flow.
    const QxLineFlow& getLastLayout() const { return mLastLayout; }
    // Until the multiline policies have placed every word once (or eFixedRectangleMultiline gave up).
    bool needsLayout() const { return mNeedsLayout; }

private:
    // `visitor` is null on bound notifications.
    void layoutSingleLine(QxSpatial::CallbackType type, QxNode& node, QxUpdateVisitor* visitor);
    void relayout(QxSpatial::CallbackType type, QxNode& node, QxUpdateVisitor* visitor);
    void layoutMultiline(QxSpatial::CallbackType type, QxNode& node, QxUpdateVisitor* visitor);
    void layoutFixedMultiline(QxSpatial::CallbackType type, QxNode& node, QxUpdateVisitor* visitor);
    // A new rectangle or policy since the multiline policies last laid out: they flow the words again.
    void takeSizePolicyChange();
    // The bound of both multiline policies: the rectangle, centred on the node's origin.
    void setRectangleBound(QxNode& node) const;
    // Width and height of each child as first measured, in child order; valid until the next call.
    const std::vector<QxVec2f>& measureWords(QxNode& node);
    void applyFlow(QxNode& node, const QxLineFlow& flow, float scale) const;
    // True when a cull context changed.
    bool hideChildren(QxNode& node) const;
    bool showChildren(QxNode& node) const;

    QxSpatialTag mLayoutTag;
    QxSpatialTag mCullTag;
    float mGapFactor = 0.005714f;
    // Each child's bound in the layout node's frame as last laid out; an empty box for none yet.
    std::vector<QxBoundingBox> mChildBounds;
    bool mPositionsDirty = false;
    bool mBoundDirty = false;
    QxRefPtr<QxSizePolicyContext> mSizePolicy;
    QxRefPtr<QxStackedElement> mScaleElement;
    bool mNeedsLayout = true;
    QxLineFlow mLastLayout;
    // Scratch of the camera-scaled policy, which measures and flows the words at every camera move: kept
    // so that a flow which comes out as the last one allocates nothing.
    std::vector<QxVec2f> mWords;
    QxLineFlow mFlow;
    float mWordGap;
    bool mFirstLayout = true;
};
