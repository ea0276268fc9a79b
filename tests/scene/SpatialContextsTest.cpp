#include "SceneTestHelpers.h"

#include "scene/QxIntContext.h"
#include "scene/QxSpatialTagMap.h"

#include <vector>

namespace {

// Records the nodes it was installed on and uninstalled from.
class CountingContext : public QxSpatialContext
{
public:
    explicit CountingContext(bool copiedWithNode = true) : mCopiedWithNode(copiedWithNode) {}

    QxSpatialContext* clone() const override { return mCopiedWithNode ? new CountingContext() : nullptr; }
    void install(QxSpatial* spatial, const QxSpatialTag&) override { mInstalledOn.push_back(spatial); }
    void uninstall(QxSpatial* spatial) override { mUninstalledFrom.push_back(spatial); }

    bool mCopiedWithNode;
    std::vector<QxSpatial*> mInstalledOn;
    std::vector<QxSpatial*> mUninstalledFrom;
};

} // namespace

TEST(SpatialTagMap, NumbersNamesInOrderOfFirstRequest)
{
    QxSpatialTagMap map;
    EXPECT_EQ(map.getOrCreateTag("cull").getValue(), 0u);
    EXPECT_EQ(map.getOrCreateTag("animatable").getValue(), 1u);
    EXPECT_EQ(map.getOrCreateTag("cull").getValue(), 0u);

    EXPECT_FALSE(map.findTag("layer").isValid());
    EXPECT_EQ(map.findTag("layer"), QxSpatialTag());
    EXPECT_EQ(map.getOrCreateTag("layer").getValue(), 2u);
    EXPECT_EQ(map.findTag("layer").getValue(), 2u);

    EXPECT_EQ(map.getTagName(QxSpatialTag(1)), "animatable");
    EXPECT_EQ(map.getTagName(QxSpatialTag()), "");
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
    EXPECT_EQ(first->getRefCount(), 1);

    node->setContext(tag, nullptr);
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
    EXPECT_EQ(copiedCounting->mInstalledOn, std::vector<QxSpatial*>{copy.get()});

    // A kind that is not copied leaves the copy without it, and is not uninstalled from anywhere.
    EXPECT_FALSE(copy->hasContext(notCopied));
    EXPECT_FALSE(copy->hasTag(notCopied));
    EXPECT_TRUE(sourceOnly->mUninstalledFrom.empty());

    EXPECT_TRUE(copy->hasTag(plainTag));
    EXPECT_EQ(source->getContext(counted), context.get());
    EXPECT_EQ(context->mInstalledOn, std::vector<QxSpatial*>{source.get()});
    EXPECT_TRUE(context->mUninstalledFrom.empty());
    EXPECT_EQ(copy->getParent(), nullptr);
}
