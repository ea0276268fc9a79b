/*
 * Checks that a creator map turns a class name into a new object of exactly that class. The test
 * fills the map, once registering a name twice, then asks for each name in a table and compares
 * the type that comes back, or expects null.
 */
#include "bounds/QxBoundingBox.h"
#include "bounds/QxBoundingSphere.h"
#include "classes/QxObject.h"
#include "classes/QxObjectCreatorMap.h"
#include "transforms/QxTransform.h"

#include <gtest/gtest.h>

#include <string>

TEST(ObjectCreators, CreateEmptyObjectsByExactClassName)
{
    QxObjectCreatorMap creators;
    qxRegisterCreator<QxBoundingSphere>(creators, "QxBoundingSphere");
    qxRegisterCreator<QxTransform>(creators, "QxTransform");
    // Registering a name again keeps the last creator.
    qxRegisterCreator<QxBoundingSphere>(creators, "QxBoundingBox");
    qxRegisterCreator<QxBoundingBox>(creators, "QxBoundingBox");

    struct Case
    {
        const char* name;
        const char* expectedType;
    };
    const Case cases[] = {
        {"QxBoundingSphere", "QxBoundingSphere"},
        {"QxTransform", "QxTransform"},
        {"QxBoundingBox", "QxBoundingBox"},
        {"qxboundingsphere", nullptr},
        {"QxTransform ", nullptr},
        {"QxSpatialLayout", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        // A wrong case or one trailing space is enough for no match, so such a name gives null,
        // not a near relative.
        QxRefPtr<QxObject> object(creators.create(c.name));
        if (!c.expectedType) {
            EXPECT_FALSE(object) << c.name;
            continue;
        }
        ASSERT_TRUE(object) << c.name;
        EXPECT_EQ(object->getType()->mName, c.expectedType);
        // Made unreferenced: the pointer above holds the only count.
        EXPECT_EQ(object->getRefCount(), 1) << c.name;
    }
    // Four registrations leave three entries, since the second "QxBoundingBox" replaces the first.
    EXPECT_EQ(creators.size(), 3u);
}
