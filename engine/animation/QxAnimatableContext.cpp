/*
 * Splices a plain node between a group and its children the first time a local animation node is
 * requested, and from then on finds it by name. The mCreated flag alone picks between the two
 * paths, and nothing here resets it.
 */
#include "animation/QxAnimatableContext.h"

#include "animation/QxAnimationChannels.h"
#include "scene/QxFindNodeByNameVisitor.h"
#include "scene/QxNode.h"

QxAnimatableContext::QxAnimatableContext(int depth, const QxSpatialTag& tag) : mDepth(depth), mTag(tag) {}

QxAnimatableContext::~QxAnimatableContext() = default;

QxSpatialContext* QxAnimatableContext::clone() const
{
    QxAnimatableContext* copy = new QxAnimatableContext(mDepth, mTag);
    // The copy inherits the flag, so it searches the subtree it is given and returns null if no
    // node of that name is there.
    copy->mCreated = mCreated;
    return copy;
}

QxSpatial* QxAnimatableContext::getLocalAnimationNode(QxSpatial* spatial)
{
    if (!spatial)
        return nullptr;
    if (mCreated) {
        QxFindNodeByNameVisitor finder(QxEngine::QxAnimationChannels::mscLocalNode);
        spatial->accept(finder);
        return finder.getResult();
    }
    QxNode* node = spatial->asNode();
    if (!node)
        return nullptr;
    // Depth 1 skips the loop; depth 3 descends twice.
    for (int level = 1; level < mDepth; ++level) {
        QxNode* child = node->getNumChildren() == 1 && node->getChild(0) ? node->getChild(0)->asNode() : nullptr;
        if (!child)
            return nullptr;
        node = child;
    }
    QxRefPtr<QxNode> local(new QxNode());
    if (mTag.isValid())
        local->setTag(mTag, true);
    local->setName(QxEngine::QxAnimationChannels::mscLocalNode);
    while (node->getNumChildren() > 0) {
        QxRefPtr<QxSpatial> child = node->removeChildAt(0);
        local->addChild(child.get());
    }
    // Attached only after the loop has emptied the group; any earlier and the loop would move the
    // local node too.
    node->addChild(local.get());
    mCreated = true;
    return local.get();
}
