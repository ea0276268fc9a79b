/*
 * Checks how contexts attach to a node under a tag, and which addresses a node reports for
 * fetching ahead of a cull. A tag map hands out the numbers that serve as tags; setting a context
 * installs it and sets its tag, and setting null uninstalls it and clears both. Contexts that
 * record their install and uninstall calls make that order visible, also across a clone of the
 * node. The last test compares the cull's address list with the longer one of the update passes.
 */
#include "SceneTestHelpers.h"

#include "renderbins/QxRenderContext.h"
#include "scene/QxCullMode.h"
#include "scene/QxIntContext.h"
#include "scene/QxSpatialCallback.h"
#include "scene/QxSpatialTagMap.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace {

// Records the nodes it was installed on and uninstalled from.
class CountingContext : public QxSpatialContext
{
public:
    explicit CountingContext(bool copiedWithNode = true) : mCopiedWithNode(copiedWithNode) {}

    // A null result stands for a kind that is not copied with its node. A copy starts with empty
    // records, so what it lists later comes from its own installation.
    QxSpatialContext* clone() const override { return mCopiedWithNode ? new CountingContext() : nullptr; }
    void install(QxSpatial* spatial, const QxSpatialTag&) override { mInstalledOn.push_back(spatial); }
    void uninstall(QxSpatial* spatial) override { mUninstalledFrom.push_back(spatial); }

    bool mCopiedWithNode;
    std::vector<QxSpatial*> mInstalledOn;
    std::vector<QxSpatial*> mUninstalledFrom;
};

class IdleCallback : public QxSpatialCallback
{
public:
    void notifyUpdateBound(QxSpatial::CallbackType, QxSpatial*, QxNodeVisitor*) override {}
    void notifyUpdate(QxSpatial::CallbackType, QxSpatial*, QxUpdateVisitor*) override {}
};

// Returns the plain addresses of the node's cull record. The collected entries are not compared as
// they are; walkDataAddress() turns each into the address it stands for.
std::vector<const char*> cullWalkData(const QxSpatial& node, const QxSpatialTag& cullTag)
{
    std::uintptr_t entries[126];
    std::size_t count = 0;
    node.collectCullWalkData(cullTag, entries, count, std::size(entries));
    std::vector<const char*> addresses;
    for (std::size_t i = 0; i < count; ++i)
        addresses.push_back(QxSpatial::walkDataAddress(entries[i]));
    return addresses;
}

// Compares addresses only and does not dereference them, so it also takes objects that are not
// attached to the node.
bool holds(const std::vector<const char*>& addresses, const void* object)
{
    return std::find(addresses.begin(), addresses.end(), static_cast<const char*>(object)) != addresses.end();
}

} // namespace

TEST(SpatialTagMap, NumbersNamesInOrderOfFirstRequest)
{
    QxSpatialTagMap map;
    EXPECT_EQ(map.getOrCreateTag("cull").getValue(), 0u);
    EXPECT_EQ(map.getOrCreateTag("animatable").getValue(), 1u);
    EXPECT_EQ(map.getOrCreateTag("cull").getValue(), 0u);

    // Looking up an unknown name must not register it. It yields the invalid tag, equal to a
    // default-made one, and "layer" gets its number, 2, only when it is requested below.
    EXPECT_FALSE(map.findTag("layer").isValid());
    EXPECT_EQ(map.findTag("layer"), QxSpatialTag());
    EXPECT_EQ(map.getOrCreateTag("layer").getValue(), 2u);
    EXPECT_EQ(map.findTag("layer").getValue(), 2u);

    EXPECT_EQ(map.getTagName(QxSpatialTag(1)), "animatable");
    EXPECT_EQ(map.getTagName(QxSpatialTag()), "");
    // The numbers given out are 0 to 2, so 7 has no name; like the invalid tag, it gives an empty
    // string instead of failing.
    EXPECT_EQ(map.getTagName(QxSpatialTag(7)), "");
}

TEST(SpatialContexts, AttachingReplacingAndDetachingCallInstallAndUninstall)
{
    QxRefPtr<QxSpatial> node(new QxSpatial());
    const QxSpatialTag tag(3);
    QxRefPtr<CountingContext> first(new CountingContext());
    QxRefPtr<CountingContext> second(new CountingContext());

    node->setContext(tag, first.get());
    EXPECT_EQ(first->mInstalledOn, std::vector<QxSpatial*>{node.get()});
    EXPECT_TRUE(node->hasTag(tag));

    // The replaced context is released without uninstall.
    node->setContext(tag, second.get());
    EXPECT_EQ(second->mInstalledOn, std::vector<QxSpatial*>{node.get()});
    EXPECT_TRUE(first->mUninstalledFrom.empty());
    // Only the test's own pointer is left, which shows that the node gave up its reference to the
    // replaced context.
    EXPECT_EQ(first->getRefCount(), 1);

    node->setContext(tag, nullptr);
    // Setting null is what calls uninstall, once, and only on the context attached at that moment.
    EXPECT_EQ(second->mUninstalledFrom, std::vector<QxSpatial*>{node.get()});
    EXPECT_TRUE(first->mUninstalledFrom.empty());
    EXPECT_FALSE(node->hasTag(tag));
    EXPECT_FALSE(node->hasContext(tag));

    // Clearing the tag alone leaves the context attached.
    node->setContext(tag, first.get());
    node->setTag(tag, false);
    EXPECT_FALSE(node->hasTag(tag));
    EXPECT_EQ(node->getContext(tag), first.get());
}

TEST(SpatialContexts, CloneInstallsNewContextsOnTheCopyOnly)
{
    QxRefPtr<QxSpatial> source(new QxSpatial());
    const QxSpatialTag cullTag(0), counted(1), notCopied(2), plainTag(3);
    QxRefPtr<QxIntContext> cull(new QxIntContext(4));
    QxRefPtr<CountingContext> context(new CountingContext());
    // Its clone() returns null, the case in which the copy must end up with neither the context
    // nor the tag that setContext() set on the source.
    QxRefPtr<CountingContext> sourceOnly(new CountingContext(false));
    source->setContext(cullTag, cull.get());
    source->setContext(counted, context.get());
    source->setContext(notCopied, sourceOnly.get());
    source->setTag(plainTag, true);

    QxRefPtr<QxSpatial> copy(source->clone());

    auto* copiedCull = dynamic_cast<QxIntContext*>(copy->getContext(cullTag));
    ASSERT_NE(copiedCull, nullptr);
    EXPECT_NE(copiedCull, cull.get());
    EXPECT_EQ(copiedCull->getValue(), 4);

    auto* copiedCounting = dynamic_cast<CountingContext*>(copy->getContext(counted));
    ASSERT_NE(copiedCounting, nullptr);
    EXPECT_NE(copiedCounting, context.get());
    // Exactly one entry, the copy: the new context was installed once and brought nothing over
    // from the source's records.
    EXPECT_EQ(copiedCounting->mInstalledOn, std::vector<QxSpatial*>{copy.get()});

    // A kind that is not copied leaves the copy without it, and is not uninstalled from anywhere.
    EXPECT_FALSE(copy->hasContext(notCopied));
    EXPECT_FALSE(copy->hasTag(notCopied));
    EXPECT_TRUE(sourceOnly->mUninstalledFrom.empty());

    EXPECT_TRUE(copy->hasTag(plainTag));
    EXPECT_EQ(source->getContext(counted), context.get());
    // Still the single entry from setContext() above, so cloning did not install the source's
    // context again.
    EXPECT_EQ(context->mInstalledOn, std::vector<QxSpatial*>{source.get()});
    EXPECT_TRUE(context->mUninstalledFrom.empty());
    EXPECT_EQ(copy->getParent(), nullptr);
}

// The cull's record of a node, which a batch fetches ahead of the cull instead of the update passes' larger
// one: all the cull reads (a miss there is a wait in every frame's cull), and nothing only the update passes
// read (transforms, other bounds, callbacks), whatever the node carries.
TEST(CullWalkData, HoldsWhatTheCullReadsOfTheNodeAndNothingOnlyTheUpdatePassesRead)
{
    QxSpatialTagMap tags;
    const QxSpatialTag cullTag = tags.getOrCreateTag("cull");
    const QxSpatialTag otherTag = tags.getOrCreateTag("layout");
    const struct
    {
        const char* mName;
        bool mGroup;
        bool mRenderContext;
        bool mCullMode;
        bool mOtherContext;
    } cases[] = {
        {"bare visual", false, false, false, false},
        {"visual with a render context", false, true, false, false},
        {"visual with a cull mode", false, false, true, false},
        {"visual with a cull mode among other contexts", false, false, true, true},
        {"group", true, false, false, false},
        {"group with a render context and a cull mode", true, true, true, false},
        {"group with other contexts only", true, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        // The cast gives both branches a common type; QxNode* and QxVisual* do not convert to each
        // other.
        QxRefPtr<QxSpatial> node(c.mGroup ? static_cast<QxSpatial*>(new QxNode()) : new QxVisual());
        if (c.mGroup) {
            // Children give the group an array whose address can be looked for below.
            node->asNode()->addChild(new QxVisual());
            node->asNode()->addChild(new QxVisual());
        }
        node->setWorldBound(new QxBoundingBox(QxVec3f(0, 0, 0), QxVec3f(1, 1, 1)));
        node->setLocalBound(new QxBoundingBox(QxVec3f(0, 0, 0), QxVec3f(2, 2, 2)));
        // A new node shares the identity transform. Editing gives it transforms of its own, so
        // that the addresses checked below belong to this node.
        node->editLocalTransform();
        node->editWorldTransform();
        QxRefPtr<QxSpatialCallback> callback(new IdleCallback());
        node->addUpdateCallback(callback.get());
        if (c.mRenderContext)
            node->editRenderContext();
        // Created in every case, attached only in some, so that the check below has a real address
        // to miss when the node carries no cull mode.
        QxRefPtr<QxSpatialContext> mode(new QxIntContext(eCullInactive));
        if (c.mCullMode)
            node->setContext(cullTag, mode.get());
        QxRefPtr<QxSpatialContext> other(new QxIntContext(7));
        if (c.mOtherContext)
            node->setContext(otherTag, other.get());

        const std::vector<const char*> addresses = cullWalkData(*node, cullTag);
        EXPECT_TRUE(holds(addresses, node.get()));
        EXPECT_TRUE(holds(addresses, node->getWorldBound()));
        EXPECT_EQ(holds(addresses, node->getRenderContext()), c.mRenderContext);
        if (c.mGroup) {
            EXPECT_TRUE(holds(addresses, node->asNode()->getChildren().data()));
        }
        EXPECT_EQ(holds(addresses, mode.get()), c.mCullMode);
        // Contexts are picked by tag: this one sits under another tag than the cull's and must
        // stay out even when it is attached.
        EXPECT_FALSE(holds(addresses, other.get()));
        for (const void* notRead :
             {static_cast<const void*>(&node->getWorldTransform()),
              static_cast<const void*>(&node->getLocalTransform()),
              static_cast<const void*>(node->getLocalBound()), static_cast<const void*>(callback.get())})
            EXPECT_FALSE(holds(addresses, notRead));
        // Smaller than what the update passes read, which is what it is for.
        std::uintptr_t entries[126];
        std::size_t count = 0;
        node->collectWalkData(entries, count, std::size(entries));
        // Both sizes count entries. Strictly fewer are required, as a cull record as long as the
        // other would gain nothing.
        EXPECT_LT(addresses.size(), count);
    }
}
