/*
 * Checks the records used to ask for an object's class at run time: lookup by name, the parent
 * chain that isKindOf follows, and the record an object reports. The first test samples chosen
 * pairs, the second walks the whole table in QxTypes, and the last goes from a live object to its
 * record.
 */
#include "classes/QxClassTree.h"
#include "classes/QxClassType.h"
#include "classes/QxObject.h"

#include <gtest/gtest.h>

#include <set>

TEST(ClassTypes, KindFollowsTheParentChain)
{
    struct Case
    {
        const char* type;
        const char* kind;
        bool expected;
    };
    // The false rows matter as much as the true ones: a parent is not a kind of its child, and
    // names must match in full and in case.
    const Case cases[] = {
        {"QxGradientLayer", "QxGradientLayer", true},
        {"QxGradientLayer", "QxSimpleLayer", true},
        {"QxGradientLayer", "QxLayer", true},
        {"QxGradientLayer", "QxObject", true},
        {"QxGradientLayer", "QxTerrainLayer", false},
        {"QxPagedLOD", "QxNode", true},
        {"QxPagedLOD", "QxSpatial", true},
        {"QxSpatial", "QxNode", false},
        {"QxQuadtreeLayout", "QxDataLayout", true},
        {"QxVec3CubicBezierKeyframeContainer", "QxFunctor", true},
        {"QxAnimationEndAlarm", "QxAlarm", true},
        {"QxStackedScale", "QxStackedElement", true},
        {"QxIndexBuffer", "QxVertexBuffer", false},
        // The registered name keeps its single "t"; the double-t spelling names no class.
        {"QxFormatedArray", "QxByteArray", true},
        {"QxFormatedArray", "QxFormattedArray", false},
        {"QxSpatial", "qxspatial", false},
        {"QxObject", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " kind of " + c.kind);
        const QxClassType* type = QxClassType::find(c.type);
        // Ends the whole test on an unknown name, since the next line dereferences the record.
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->isKindOf(c.kind), c.expected);
    }
    EXPECT_EQ(QxClassType::find("QxFormattedArray"), nullptr);
}

TEST(ClassTypes, TreeHasOneRootAndUniqueNames)
{
    // The table size is fixed here, so adding or removing a class means changing this number too.
    ASSERT_EQ(QxTypes::mscCount, 92);
    std::set<std::string> names;
    for (int i = 0; i < QxTypes::mscCount; ++i) {
        const QxClassType* type = QxTypes::msAll[i];
        EXPECT_TRUE(names.insert(type->mName).second) << type->mName;
        // Holds in both directions: QxObject has no parent, and a record without a parent must be
        // QxObject.
        EXPECT_EQ(type->mParent == nullptr, type->mName == "QxObject") << type->mName;
        EXPECT_TRUE(type->isKindOf("QxObject")) << type->mName;
    }
}

TEST(ClassTypes, ObjectsReportTheirRecord)
{
    QxRefPtr<QxObject> object(new QxObject);
    // Compares addresses, so the object must report the very record in QxTypes and not an equal
    // copy.
    EXPECT_EQ(object->getType(), &QxTypes::QxObject);
    EXPECT_EQ(object->asObject(), object.get());
    EXPECT_TRUE(isKindOf(object.get(), "QxObject"));
    EXPECT_FALSE(isKindOf(object.get(), "QxSpatial"));
    EXPECT_FALSE(isKindOf(nullptr, "QxObject"));
}
