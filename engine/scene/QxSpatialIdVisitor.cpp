/*
 * Walks a subtree for one number: enter prunes a group through mayContain, tests the group itself
 * through check, and goes down only while nothing is found.
 */
#include "scene/QxSpatialIdVisitor.h"

#include "scene/QxNode.h"
#include "scene/QxSpatialContext.h"

namespace {
constexpr std::uint32_t mscNoNumber = 0xFFFFFFFFu;
}

QxSpatialIdVisitor::QxSpatialIdVisitor(std::uint32_t id, const QxSpatialTag& tag)
    : QxNodeVisitor(eTraverseAllChildren, eBreadthFirst), mTag(tag), mId(id)
{}

bool QxSpatialIdVisitor::mayContain(const QxSpatial& spatial) const
{
    if (mFound)
        return false;
    const QxSpatialContext* context = spatial.getContext(mTag);
    if (!context)
        return true;
    std::uint32_t number = context->getNumber();
    // For id 9 a group numbered 5 is entered and one numbered 12 is not; an unnumbered group says
    // nothing about its children, so it is entered.
    return number <= mId || number == mscNoNumber;
}

void QxSpatialIdVisitor::check(QxSpatial& spatial)
{
    if (mFound)
        return;
    const QxSpatialContext* context = spatial.getContext(mTag);
    if (context && context->getNumber() != mscNoNumber && context->getNumber() == mId)
        mFound = &spatial;
}

bool QxSpatialIdVisitor::enter(QxNode& node)
{
    if (!mayContain(node))
        return false;
    check(node);
    return !mFound;
}

void QxSpatialIdVisitor::apply(QxSpatial& spatial)
{
    check(spatial);
}

void QxSpatialIdVisitor::apply(QxVisual&) {}
