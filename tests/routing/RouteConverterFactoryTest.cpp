/*
 * Pins down what the factory makes for a kind number: 0 gives the 2D converter, 1 the null
 * converter, and the other numbers tried an empty pointer. It also checks that the null converter
 * neither changes the caller's geometry nor keeps the route.
 */
#include "routing/QxIRouteConverter2D.h"
#include "routing/QxIRouteGeometryDescriptor.h"
#include "routing/QxNullRouteConverter.h"
#include "routing/QxRoute.h"
#include "routing/QxRouteConverterFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST(RouteConverterFactory, MakesANewConverterOfEachKnownKindAndNoneForOtherKinds)
{
    struct Case
    {
        int kind;
        bool expectedNull; // a converter that describes nothing
    };
    const Case cases[] = {{0, false}, {1, true}, {2, false}, {-1, false}, {1000, false}};
    QxRouteConverterFactory factory(nullptr);
    for (const Case& c : cases) {
        std::unique_ptr<QxIRouteConverter> converter = factory.create(c.kind);
        // A dynamic_cast of a null pointer yields null, so kinds without a converter go through
        // the same three checks.
        EXPECT_EQ(dynamic_cast<QxNullRouteConverter*>(converter.get()) != nullptr, c.expectedNull) << c.kind;
        EXPECT_EQ(converter != nullptr, c.kind == 0 || c.kind == 1) << c.kind;
        EXPECT_EQ(dynamic_cast<QxIRouteConverter2D*>(converter.get()) != nullptr, c.kind == 0) << c.kind;
    }
    // Both temporaries live until the end of the statement, so different addresses prove two
    // separate objects.
    EXPECT_NE(factory.create(1), factory.create(1));
}

TEST(RouteConverterFactory, TheNullConverterLeavesWhatTheCallerCollectedUntouched)
{
    QxRouteConverterFactory factory(nullptr);
    std::unique_ptr<QxIRouteConverter> converter = factory.create(QxRouteConverterFactory::eNull);
    ASSERT_NE(converter, nullptr);
    std::vector<QxRoutingModule::QxIRouteGeometryDescriptor> geometry(1);
    geometry[0].mLayerName = "floor 1";
    geometry[0].mModalityName = "walk";
    geometry[0].mLegIndex = 2;

    QxEngine::QxRefPtr<QxRoutingModule::QxIRoute> route = new QxRoutingModule::QxRoute();
    converter->convert(route, geometry);
    converter->convert(nullptr, geometry);

    ASSERT_EQ(geometry.size(), 1u);
    EXPECT_EQ(geometry[0].mLayerName, "floor 1");
    EXPECT_EQ(geometry[0].mModalityName, "walk");
    EXPECT_EQ(geometry[0].mLegIndex, 2);
    // The local pointer holds the one reference, so the converter kept none.
    EXPECT_EQ(route->getNbReferences(), 1);
}
