#include "ArchiveTestSupport.h"

#include <gtest/gtest.h>

// Properties are taken by position: a wrong type fails that property and moves on, and every read past
// the last child fails without touching a node.
TEST(ReadContext, ReadsChildrenByPositionAndFailsCleanlyPastTheEnd)
{
    ArchiveHarness harness;
    QxRefPtr<QxClassSerializer> root(new QxClassSerializer("root", "QxObject", 1));
    root->addValue("count", int32_t(3));
    root->addValue("label", std::string("x"));
    QxRefPtr<QxBoundingSphere> sphere(new QxBoundingSphere(QxVec3f(1, 2, 3), 0.5f));
    QxArchiveWriteContext writeContext(&harness.mClasses, nullptr);
    root->addChild(writeContext.createObjectNode("first", sphere.get()));
    root->addChild(writeContext.createObjectNode("again", sphere.get()));

    // The second node of the sphere carries its first id and no properties.
    const QxArchiveObjectNode* again = root->getChild(3)->asObjectNode();
    EXPECT_EQ(again->getObjectId(), root->getChild(2)->asObjectNode()->getObjectId());
    EXPECT_EQ(again->getChildCount(), 0u);

    QxArchiveReadContext context(&harness.mCreators, root.get(), nullptr);
    context.enterChild();
    EXPECT_EQ(context.getCurrentNode(), root.get());
    float wrongType = 7;
    EXPECT_FALSE(context.readValue(wrongType));
    EXPECT_EQ(wrongType, 7);
    std::string label;
    EXPECT_TRUE(context.readValue(label));
    EXPECT_EQ(label, "x");
    QxRefPtr<QxObject> first = context.readObject("first", true);
    QxRefPtr<QxObject> second = context.readObject("again", true);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);

    QxRefPtr<QxBoundingSphere> target(new QxBoundingSphere());
    EXPECT_FALSE(context.readObject("missing", true));
    EXPECT_FALSE(context.readInto("missing", target.get()));
    int32_t missing = 5;
    EXPECT_FALSE(context.readValue(missing));
    EXPECT_EQ(missing, 5);
    context.leaveChild();

    // An object of another class is neither written nor read by a serializer.
    TestSphereSerializer serializer("other");
    QxRefPtr<TestHolder> holder(new TestHolder());
    serializer.serialize(holder.get(), writeContext);
    EXPECT_EQ(serializer.getChildCount(), 0u);
    EXPECT_FALSE(serializer.deserialize(holder.get(), context));
}
