#include "support/BackEndSurface.h"
#include "support/ImageCompare.h"
#include "support/SampleVenueView.h"
#include "support/TestFiles.h"

#include "application/QxApplicationImpl.h"
#include "application/QxEngineContextImpl.h"
#include "application/QxIEngine.h"
#include "application/QxViewer.h"
#include "map/QxMapData.h"
#include "map/QxMapDatabases.h"
#include "map/QxMapModuleImpl.h"
#include "map/QxPlaceColorDescriptor.h"
#include "scene/QxICamera.h"
#include "view/QxEAGLView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Channels off by more than this count as a different pixel, and this share of the pixels may differ: the
// software rasteriser's rounding moves label edges by a pixel between builds.
constexpr int scThreshold = 8;
constexpr double scFraction = 0.01;

} // namespace

// Views made from now on draw with the back end; the default choice again when it goes.
class RendererChoice
{
public:
    explicit RendererChoice(BackEnd backEnd)
    {
        QxEAGLView::setRendererChoice(backEnd == BackEnd::eVulkan ? QxEAGLView::eRendererVulkan
                                                                  : QxEAGLView::eRendererOpenGLES2);
    }
    ~RendererChoice() { QxEAGLView::setRendererChoice(QxEAGLView::eRendererOpenGLES2); }
    RendererChoice(const RendererChoice&) = delete;
    RendererChoice& operator=(const RendererChoice&) = delete;
};

class MapPicture : public testing::TestWithParam<BackEnd>
{
};

// The sample venue as the product draws it with each back end: raised rooms, icons and labels, and one shop
// coloured by the host, against the expected picture (Vulkan's opaque picture compared in its colours); the
// shop's own pixels take its colour, and a reset gives back the picture without it.
TEST_P(MapPicture, TheSampleVenueWithAColouredShopIconsAndLabels)
{
    REQUIRE_BACK_END(GetParam());
    const bool vulkan = GetParam() == BackEnd::eVulkan;
    RendererChoice choice(GetParam());
    QxEAGLView view(platform::Rect{{0, 0}, {320, 240}});
    view.startAnimation();
    auto* application = static_cast<QxApplication::QxApplicationImpl*>(view.getApplication());
    ASSERT_NE(application, nullptr);
    if (vulkan) {
        ASSERT_TRUE(vktest::isValidatedVulkan(view.getEngineContext()->getViewer()->getRenderer()));
    }
    QxEngine::QxIEngine* engine = application->getEngine();
    ASSERT_TRUE(loadSample(view, *engine));
    const platform::Image plain = view.captureToImage();

    auto* module = dynamic_cast<QxMapModule::QxMapModuleImpl*>(application->getMapModule());
    ASSERT_NE(module, nullptr);
    const QxMapData& data = module->getMapDatabases().getMapData();
    const std::string shop = placeNamed(data, "Pizzeria Napoli");
    ASSERT_FALSE(shop.empty());
    ASSERT_EQ(data.mPointsByPlace.count(shop), 1u);

    QxMapModule::QxPlaceColorDescriptor red;
    red.mColor = QxEngine::QxColor{1.0f, 0.0f, 0.0f, 1.0f};
    red.mGroundColor = QxEngine::QxColor{0.5f, 0.0f, 0.0f, 1.0f};
    module->setPlaceColor(shop, red);
    ASSERT_TRUE(drawUntilSettled(view, *engine));
    const platform::Image coloured = view.captureToImage();

    // Near the shop's centre point the floor of the shop shows its new colour.
    double x = 0, y = 0, depth = 0;
    engine->getLayoutManager()->worldToScreen(data.mPoints.at(data.mPointsByPlace.at(shop).front()).mPosition, &x,
                                              &y, &depth);
    ASSERT_TRUE(x > 0 && x < 1 && y > 0 && y < 1);
    const int px = int(x * coloured.mWidth), py = int((1.0 - y) * coloured.mHeight);
    int reddish = 0;
    for (int dy = -6; dy <= 6; ++dy)
        for (int dx = -6; dx <= 6; ++dx) {
            const std::uint8_t* p = coloured.pixel(px + dx, py + dy);
            reddish += (p[0] > 150 && p[1] < 60 && p[2] < 60) ? 1 : 0;
        }
    EXPECT_GT(reddish, 20) << "the shop does not show red around (" << px << ", " << py << ")";

    platform::Image expected;
    platform::Error error;
    // One picture a back end: they rasterise the bottom edges of raised shops a pixel apart, and the labels
    // leave too few other pixels for the tolerance to hold both.
    EXPECT_TRUE(platform::readPng(
        testDataPath(vulkan ? "demo/sample-venue-coloured-vulkan.png" : "demo/sample-venue-coloured.png"),
        expected, &error))
        << error.mReason;
    EXPECT_TRUE(matchesPicture(coloured, expected, scThreshold, scFraction,
                               vulkan ? "sample-venue-coloured-vulkan" : "sample-venue-coloured", !vulkan));

    module->resetPlaceColor(shop);
    ASSERT_TRUE(drawUntilSettled(view, *engine));
    EXPECT_TRUE(matchesPicture(view.captureToImage(), plain, 2, 0.0,
                               vulkan ? "sample-venue-reset-vulkan" : "sample-venue-reset"));
}

INSTANTIATE_TEST_SUITE_P(BackEnds, MapPicture, bothBackEnds(), backEndName);
