#include "objects/QxMarkerLayout.h"

#include "animation/QxStackedElement.h"
#include "bounds/QxBoundingSphere.h"
#include "camera/QxCamera2.h"
#include "objects/QxSizePolicyContext.h"
#include "scene/QxCullMode.h"
#include "scene/QxIntContext.h"
#include "scene/QxNode.h"
#include "scene/QxTransformSnapshotContext.h"
#include "scene/QxUpdateVisitor.h"
#include "transforms/QxTransform.h"

#include <algorithm>
#include <cmath>

namespace {

// More shrinking steps than any real set of words needs; the scale falls by at least 1% a step, so this
// only bounds pathological sizes.
const int kMaxShrinkSteps = 1000;

// The layout reads a child's local bound before the update pass has visited the child.
void refreshLocalBound(QxSpatial& spatial)
{
    if (!spatial.isLocalBoundDirty())
        return;
    if (QxNode* node = spatial.asNode())
        for (const QxRefPtr<QxSpatial>& child : node->getChildren())
            if (child)
                refreshLocalBound(*child);
    spatial.updateLocalBound();
}

// The child's local bound carried by its local transform, as a box; a sphere gives a cube of its radius.
// Computed on the stack: the single-line layout measures every child at every notification.
QxBoundingBox boundInParent(QxSpatial* child)
{
    QxBoundingBox box;
    if (!child)
        return box;
    refreshLocalBound(*child);
    const QxBound* local = child->getLocalBound();
    if (!local || !local->isValid())
        return box;
    if (const QxBoundingBox* localBox = local->asBoundingBox()) {
        box = *localBox;
        box.transform(child->getLocalTransform());
    } else if (const QxBoundingSphere* localSphere = local->asBoundingSphere()) {
        QxBoundingSphere sphere(*localSphere);
        sphere.transform(child->getLocalTransform());
        const float r = sphere.getRadius();
        box = QxBoundingBox(sphere.getCenter(), QxVec3f(r, r, r));
    }
    return box;
}

// Half extents, 0 for an empty box.
QxVec3f halfExtents(const QxBoundingBox& box)
{
    return box.isValid() ? box.getExtent() : QxVec3f();
}

} // namespace

QxMarkerLayout::QxMarkerLayout(QxSizePolicyContext* sizePolicy, QxStackedElement* scaleElement,
                               const QxSpatialTag& cullTag, const QxSpatialTag& layoutTag, float wordGap)
    : mLayoutTag(layoutTag), mCullTag(cullTag), mSizePolicy(sizePolicy), mScaleElement(scaleElement),
      mWordGap(wordGap)
{}

QxMarkerLayout::~QxMarkerLayout() = default;

void QxMarkerLayout::notifyUpdateBound(QxSpatial::CallbackType type, QxSpatial* spatial, QxNodeVisitor*)
{
    QxNode* node = spatial ? spatial->asNode() : nullptr;
    if (!node || !mSizePolicy)
        return;
    switch (mSizePolicy->getSizePolicy()) {
    case QxEngine::eFixedRectangleMultiline:
        layoutFixedMultiline(type, *node, nullptr);
        break;
    case QxEngine::eRectangleMultiline:
        layoutMultiline(type, *node, nullptr);
        break;
    default:
        layoutSingleLine(type, *node, nullptr);
        break;
    }
    // A bound that moved leaves the placement of the children to the update pass.
    if (hasPendingWork())
        wakeUpdatePass();
}

void QxMarkerLayout::notifyUpdate(QxSpatial::CallbackType type, QxSpatial* spatial, QxUpdateVisitor* visitor)
{
    QxNode* node = spatial ? spatial->asNode() : nullptr;
    if (!node || !mSizePolicy)
        return;
    switch (mSizePolicy->getSizePolicy()) {
    case QxEngine::eFixedRectangleMultiline:
        layoutFixedMultiline(type, *node, visitor);
        break;
    case QxEngine::eRectangleMultiline:
        layoutMultiline(type, *node, visitor);
        break;
    default:
        layoutSingleLine(type, *node, visitor);
        break;
    }
}

void QxMarkerLayout::collectWalkData(std::uintptr_t* out, std::size_t& count, std::size_t capacity) const
{
    QxSpatial::addWalkData(this, sizeof(*this), out, count, capacity);
    QxSpatial::addWalkData(mChildBounds.data(), mChildBounds.size() * sizeof(QxBoundingBox), out, count, capacity);
    QxSpatial::addWalkData(mSizePolicy.get(), 64, out, count, capacity);
}

bool QxMarkerLayout::hasPendingWork() const
{
    if (!mSizePolicy)
        return false;
    // Every policy clears the size policy's change once it has laid the markers out for it: a new rectangle
    // or policy wakes the next update with the camera still, and a multiline point then rests again.
    switch (mSizePolicy->getSizePolicy()) {
    case QxEngine::eFixedRectangleMultiline:
        return mNeedsLayout || mSizePolicy->isChanged();
    case QxEngine::eRectangleMultiline:
        // Words that did not fit flow the same way again until the camera moves.
        return mFirstLayout || mSizePolicy->isChanged();
    default:
        return mPositionsDirty || mSizePolicy->isChanged();
    }
}

void QxMarkerLayout::layoutSingleLine(QxSpatial::CallbackType type, QxNode& node, QxUpdateVisitor* visitor)
{
    const unsigned count = node.getNumChildren();
    if (count != mChildBounds.size() || mSizePolicy->isChanged()) {
        mPositionsDirty = true;
        mBoundDirty = true;
        mChildBounds.resize(count);
        for (unsigned i = 0; i < count; ++i) {
            const QxBoundingBox bound = boundInParent(node.getChild(static_cast<int>(i)));
            if (mChildBounds[i] != bound)
                mChildBounds[i] = bound;
        }
        relayout(type, node, visitor);
        mSizePolicy->setChanged(false);
        return;
    }
    for (unsigned i = 0; i < count; ++i) {
        const QxBoundingBox bound = boundInParent(node.getChild(static_cast<int>(i)));
        if (mChildBounds[i] != bound) {
            mChildBounds[i] = bound;
            mPositionsDirty = true;
            mBoundDirty = true;
        }
    }
    if (mPositionsDirty || mBoundDirty)
        relayout(type, node, visitor);
}

void QxMarkerLayout::relayout(QxSpatial::CallbackType type, QxNode& node, QxUpdateVisitor* visitor)
{
    float width = 0.0f, height = 0.0f;
    for (const QxBoundingBox& bound : mChildBounds) {
        const QxVec3f extent = halfExtents(bound);
        width += 2.0f * extent[0];
        height = std::max(height, extent[1]);
    }
    const float gap = mGapFactor * height;
    const std::size_t count = mChildBounds.size();
    const float span = count > 0 ? width + static_cast<float>(count - 1) * gap : 0.0f;

    if (type == QxSpatial::eUpdateCallback) {
        // The first marker leftmost, the line centred on the point, every marker centred on y = 0.
        float x = -span / 2.0f;
        for (std::size_t i = 0; i < count; ++i) {
            const float halfWidth = halfExtents(mChildBounds[i])[0];
            x += halfWidth;
            if (QxSpatial* child = node.getChild(static_cast<int>(i))) {
                child->editLocalTransform().setTranslation(QxVec3f(x, 0.0f, 0.0f));
                child->setWorldTransformDirty(true, true);
            }
            x += halfWidth + gap;
        }
        node.setLocalBoundDirty(true, false);
        // The bound pass must follow with the node's new bound, whether or not the children's bounds move
        // with their transforms.
        node.setBoundDirty(true, true);
        if (visitor)
            visitor->setChanged();
        mPositionsDirty = false;
    } else if (type == QxSpatial::eUpdateBoundCallback) {
        const float halfWidth = span / 2.0f, halfHeight = height;
        if (QxBound* bound = node.getBound()) {
            if (QxBoundingBox* box = bound->asBoundingBox()) {
                const float halfDepth = std::max(box->getExtent()[2], 0.0f);
                box->setExtent(QxVec3f(halfWidth, halfHeight, halfDepth));
            } else if (QxBoundingSphere* sphere = bound->asBoundingSphere()) {
                sphere->setRadius(halfWidth);
            }
        }
        mBoundDirty = false;
        if (mSizePolicy->getSizePolicy() == QxEngine::eFitRectangle) {
            // The smaller ratio of the rectangle's half size to the line's, over the axes where the two
            // differ; an axis the line does not span, or the rectangle does not give (-1: none), gives no
            // ratio, so that the point is never flattened or mirrored.
            const float rect[2] = {mSizePolicy->getBoundingRectWidth() / 2.0f,
                                   mSizePolicy->getBoundingRectHeight() / 2.0f};
            const float content[2] = {halfWidth, halfHeight};
            float factor = 0.0f;
            bool found = false;
            for (int axis = 0; axis < 2; ++axis) {
                if (!(std::fabs(rect[axis] - content[axis]) > 1e-6f))
                    continue;
                const float ratio = rect[axis] / content[axis];
                if (!std::isfinite(ratio) || !(ratio > 0.0f))
                    continue;
                factor = found ? std::min(factor, ratio) : ratio;
                found = true;
            }
            mSizePolicy->setScaleFactor(found ? factor : 1.0f);
        }
    }
}

void QxMarkerLayout::setRectangleBound(QxNode& node) const
{
    // A rectangle without room (the default -1 x -1) is a bound at the point: a box of negative size would
    // fail every view test, so the update pass would never run the layout that hides the words, and the
    // point would never rest.
    const QxVec3f half(std::max(mSizePolicy->getBoundingRectWidth() / 2.0f, 0.0f),
                       std::max(mSizePolicy->getBoundingRectHeight() / 2.0f, 0.0f), 0.0f);
    // Rewritten at every bound pass: the node's own bound objects are reused where nothing else holds them.
    const QxBoundingBox rectangle(QxVec3f(), half);
    node.setLocalBound(QxBound::reuseOrClone(node.getLocalBound(), rectangle));
    // Kept until a word moves: the update pass would otherwise put the union of the words in its place.
    node.setLocalBoundDirty(false, false);
    QxBound* bound = QxBound::reuseOrClone(node.getBound(), rectangle);
    bound->transform(node.getLocalTransform());
    node.setBound(bound);
}

const std::vector<QxVec2f>& QxMarkerLayout::measureWords(QxNode& node)
{
    std::vector<QxVec2f>& words = mWords;
    words.clear();
    words.reserve(node.getNumChildren());
    for (const QxRefPtr<QxSpatial>& child : node.getChildren()) {
        if (!child) {
            words.emplace_back(0.0f, 0.0f);
            continue;
        }
        QxSpatialContext* context = child->getContext(mLayoutTag);
        QxNodeChildrenLayoutContext* snapshot = context ? context->asTransformSnapshotContext() : nullptr;
        if (!snapshot) {
            refreshLocalBound(*child);
            snapshot = new QxNodeChildrenLayoutContext();
            child->setContext(mLayoutTag, snapshot);
        }
        const QxVec3f extent = halfExtents(snapshot->getBox());
        words.emplace_back(2.0f * extent[0], 2.0f * extent[1]);
    }
    return words;
}

void QxMarkerLayout::applyFlow(QxNode& node, const QxLineFlow& flow, float scale) const
{
    const float gap = mWordGap * scale;
    float y = flow.getUsedHeight() / 2.0f;
    int index = 0;
    for (const QxLineFlow::Line& line : flow.getLines()) {
        float x = -line.mWidth / 2.0f;
        for (const QxLineFlow::Item& item : line.mItems) {
            // Each word at the top of its line, at the flow's scale, over the placement it was built with.
            if (QxSpatial* child = node.getChild(index)) {
                QxTransform placement;
                placement.setTranslation(QxVec3f(x + item.mWidth / 2.0f, y - item.mHeight / 2.0f, 0.0f));
                placement.setScale(scale);
                QxSpatialContext* context = child->getContext(mLayoutTag);
                const QxNodeChildrenLayoutContext* snapshot =
                    context ? context->asTransformSnapshotContext() : nullptr;
                child->editLocalTransform() = snapshot ? placement * snapshot->getTransform() : placement;
                child->setWorldTransformDirty(true, true);
            }
            x += item.mWidth + gap;
            ++index;
        }
        y -= line.mHeight;
    }
}

bool QxMarkerLayout::hideChildren(QxNode& node) const
{
    bool changed = false;
    for (const QxRefPtr<QxSpatial>& child : node.getChildren()) {
        if (!child)
            continue;
        QxSpatialContext* context = child->getContext(mCullTag);
        const QxIntContext* cull = context ? context->asIntContext() : nullptr;
        if (!context)
            child->setContext(mCullTag, new QxIntContext(eCullInactive));
        else if (cull && cull->getValue() != eCullInactive)
            static_cast<QxIntContext*>(context)->setValue(eCullInactive);
        else
            continue;
        child->setContextDirty(true);
        changed = true;
    }
    return changed;
}

bool QxMarkerLayout::showChildren(QxNode& node) const
{
    bool changed = false;
    auto show = [&](QxSpatial& spatial) {
        if (!spatial.hasContext(mCullTag))
            return;
        spatial.setContext(mCullTag, nullptr);
        spatial.setContextDirty(true);
        changed = true;
    };
    show(node);
    for (const QxRefPtr<QxSpatial>& child : node.getChildren())
        if (child)
            show(*child);
    return changed;
}

void QxMarkerLayout::layoutMultiline(QxSpatial::CallbackType type, QxNode& node, QxUpdateVisitor* visitor)
{
    if (type == QxSpatial::eUpdateBoundCallback) {
        setRectangleBound(node);
        return;
    }
    QxCamera2* camera = visitor ? visitor->getCamera() : nullptr;
    if (type != QxSpatial::eUpdateCallback || !camera)
        return;
    takeSizePolicyChange();
    if (!(camera->hasChanged() || mNeedsLayout))
        return;

    // 0.06 times the distance from the camera to the ground plane along the view.
    const float scale = -0.06f * camera->getPosition()[2] / camera->getDirection()[2];
    const std::vector<QxVec2f>& words = measureWords(node);
    QxLineFlow& flow = mFlow;
    std::size_t placed = 0;
    if (std::isfinite(scale) && scale > 0.0f)
        placed = flow.flow(words, scale, mSizePolicy->getBoundingRectWidth(), mSizePolicy->getBoundingRectHeight(),
                           mWordGap);
    else
        flow = QxLineFlow();
    if (!mFirstLayout && flow == mLastLayout) {
        // A new rectangle that flows the words as the last one did.
        mNeedsLayout = mNeedsLayout && placed < words.size();
        return;
    }
    mFirstLayout = false;
    if (placed < words.size()) {
        hideChildren(node);
    } else {
        showChildren(node);
        applyFlow(node, flow, scale);
        mNeedsLayout = false;
    }
    visitor->setChanged();
    mLastLayout = flow;
}

void QxMarkerLayout::layoutFixedMultiline(QxSpatial::CallbackType type, QxNode& node, QxUpdateVisitor* visitor)
{
    if (type == QxSpatial::eUpdateBoundCallback) {
        setRectangleBound(node);
        return;
    }
    if (type != QxSpatial::eUpdateCallback)
        return;
    takeSizePolicyChange();
    if (!mNeedsLayout)
        return;

    const std::vector<QxVec2f>& words = measureWords(node);
    const float rectWidth = mSizePolicy->getBoundingRectWidth(), rectHeight = mSizePolicy->getBoundingRectHeight();
    const float gap = mWordGap;
    float maxWidth = 0.0f, maxHeight = 0.0f;
    for (const QxVec2f& word : words) {
        maxWidth = std::max(maxWidth, word[0]);
        maxHeight = std::max(maxHeight, word[1]);
    }
    // Just below the scale at which the largest word fills the rectangle.
    float scale = static_cast<float>(
        0.99 * std::min(static_cast<double>(rectWidth) / maxWidth, static_cast<double>(rectHeight) / maxHeight));
    // A scale that is not positive places words of no size: as good as none.
    auto usable = [](float x) { return std::isfinite(x) && x > 0.0f; };
    QxLineFlow flow;
    std::size_t placed = usable(scale) ? flow.flow(words, scale, rectWidth, rectHeight, gap) : 0;
    for (int step = 0; usable(scale) && placed < words.size() && step < kMaxShrinkSteps; ++step) {
        // The largest scale below the current one at which some word finds a place it has not got now.
        float candidate = 0.0f;
        auto consider = [&](float x) {
            if (x > candidate && x < scale)
                candidate = x;
        };
        const std::vector<QxLineFlow::Line>& lines = flow.getLines();
        // The first word of a line joining the line above.
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
            consider(rectWidth / ((lines[i].mWidth + lines[i + 1].mItems.front().mWidth) / scale + gap));
        const QxVec2f& next = words[placed];
        // The first word left out joining the last line, or opening a line of its own.
        if (!lines.empty()) {
            const QxLineFlow::Line& last = lines.back();
            consider(std::min(rectWidth / (last.mWidth / scale + next[0] + gap),
                              rectHeight / ((flow.getUsedHeight() - last.mHeight) / scale +
                                            std::max(next[1], last.mHeight / scale))));
        }
        consider(rectHeight / (flow.getUsedHeight() / scale + next[1]));
        // No positive scale places more: a rectangle without room (the default -1 x -1 among them).
        if (!(candidate > 0.0f))
            break;
        scale = 0.99f * candidate;
        placed = usable(scale) ? flow.flow(words, scale, rectWidth, rectHeight, gap) : 0;
    }
    mNeedsLayout = false;
    mLastLayout = flow;
    if (placed < words.size()) {
        // Given up: hidden, as the camera-scaled policy hides words that do not fit.
        if (hideChildren(node) && visitor)
            visitor->setChanged();
        return;
    }
    // Words hidden under a rectangle without room show again under one with room.
    if (showChildren(node) && visitor)
        visitor->setChanged();
    applyFlow(node, flow, scale);
}

void QxMarkerLayout::takeSizePolicyChange()
{
    if (!mSizePolicy->isChanged())
        return;
    mNeedsLayout = true;
    mSizePolicy->setChanged(false);
}
