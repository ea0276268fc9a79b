#include "support/BackEndSurface.h"
#include "support/EglDevice.h"
#include "support/ImageCompare.h"
#include "support/SampleVenueView.h"
#include "support/TestFiles.h"

#include "application/QxApplicationImpl.h"
#include "application/QxIEngine.h"
#include "platform/controls/ActivityIndicatorView.h"
#include "platform/controls/Button.h"
#include "platform/drawing/Snapshot.h"
#include "platform/runtime/RunLoop.h"
#include "platform/views/Label.h"
#include "platform/views/Window.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxLayerManager.h"
#include "view/QxEAGLView.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

using platform::Color;
using platform::Rect;

namespace {

// As the map pictures: the software rasteriser's rounding moves label edges by a pixel between builds.
constexpr int scThreshold = 8;
constexpr double scFraction = 0.01;

// Engine views made while it lives draw with the back end; OpenGL ES 2 again afterwards.
class BackEndChoice
{
public:
    explicit BackEndChoice(BackEnd backEnd)
    {
        QxEAGLView::setRendererChoice(backEnd == BackEnd::eVulkan ? QxEAGLView::eRendererVulkan
                                                                  : QxEAGLView::eRendererOpenGLES2);
    }
    ~BackEndChoice() { QxEAGLView::setRendererChoice(QxEAGLView::eRendererOpenGLES2); }
    BackEndChoice(const BackEndChoice&) = delete;
    BackEndChoice& operator=(const BackEndChoice&) = delete;
};

class ComposedScreenshot : public testing::TestWithParam<BackEnd>
{
};

} // namespace

// What a user sees: the engine view drawing the sample venue with every layer shown, a banner and a button
// over it, a column of views beside it. The engine's pixels appear where no view covers them, exactly as
// the view read them back (from either back end); the whole picture matches the expected one.
TEST_P(ComposedScreenshot, TheEngineFrameWithViewsOverAndBesideIt)
{
    REQUIRE_BACK_END(GetParam());
    BackEndChoice choice(GetParam());
    platform::Window window(Rect{{0, 0}, {440, 260}});
    window.setContentScaleFactor(1.0);
    window.setBackgroundColor(Color{0.9, 0.9, 0.92, 1});

    auto map = std::make_shared<QxEAGLView>(Rect{{10, 10}, {320, 240}});
    map->setContentScaleFactor(1.0);
    window.addSubview(map);
    map->startAnimation();
    auto* application = static_cast<QxApplication::QxApplicationImpl*>(map->getApplication());
    ASSERT_NE(application, nullptr);
    QxEngine::QxIEngine* engine = application->getEngine();
    ASSERT_TRUE(loadSample(*map, *engine));
    ASSERT_FALSE(engine->getLayerManager()->getLayers().empty());
    for (const auto& layer : engine->getLayerManager()->getLayers())
        layer->setVisible(true);
    ASSERT_TRUE(drawUntilSettled(*map, *engine));

    auto banner = std::make_shared<platform::Label>(Rect{{0, 0}, {320, 28}});
    banner->setText("Level 1 · Shops");
    banner->setBold(true);
    banner->setFontSize(15);
    banner->setTextAlignment(platform::TextStyle::Alignment::eCenter);
    banner->setTextColor(Color{1, 1, 1, 1});
    banner->setBackgroundColor(Color{0, 0, 0, 0.55});
    map->addSubview(banner);

    auto button = std::make_shared<platform::Button>(Rect{{250, 190}, {60, 36}});
    button->setTitle("Route", platform::Button::State::eNormal);
    button->setBackgroundColor(Color{0.1, 0.4, 0.9, 1});
    button->setCornerRadius(10);
    button->setShadowOpacity(0.4f);
    button->setShadowRadius(3);
    button->setShadowOffset(platform::Size{0, 2});
    map->addSubview(button);

    auto column = std::make_shared<platform::View>(Rect{{340, 10}, {90, 240}});
    column->setBackgroundColor(Color{1, 1, 1, 1});
    column->setCornerRadius(8);
    column->setBorderWidth(1);
    column->setBorderColor(Color{0.7, 0.7, 0.7, 1});
    window.addSubview(column);
    auto caption = std::make_shared<platform::Label>(Rect{{8, 8}, {74, 60}});
    caption->setText("Loading the floors of the venue");
    caption->setNumberOfLines(0);
    caption->setFontSize(12);
    caption->setTextColor(Color{0.2, 0.2, 0.2, 1});
    column->addSubview(caption);
    auto indicator = std::make_shared<platform::ActivityIndicatorView>();
    indicator->setFrame(Rect{{35, 80}, {20, 20}});
    column->addSubview(indicator);
    // Stopped but shown, so that the picture does not depend on the time.
    indicator->setHidesWhenStopped(false);

    platform::Image frame;
    ASSERT_TRUE(map->copyRenderedContent(frame));
    ASSERT_EQ(frame.mWidth, 320);
    ASSERT_EQ(frame.mHeight, 240);
    const platform::Image picture = platform::Snapshot::capture(window);
    ASSERT_EQ(picture.mWidth, 440);
    ASSERT_EQ(picture.mHeight, 260);

    // Between the banner and the button the map's own pixels show, in place.
    int same = 0, compared = 0;
    for (int y = 40; y < 180; y += 7)
        for (int x = 5; x < 240; x += 7) {
            const std::uint8_t* drawn = picture.pixel(10 + x, 10 + y);
            const std::uint8_t* own = frame.pixel(x, y);
            if (own[3] != 255)
                continue;
            ++compared;
            same += std::abs(drawn[0] - own[0]) <= 1 && std::abs(drawn[1] - own[1]) <= 1 &&
                            std::abs(drawn[2] - own[2]) <= 1
                        ? 1
                        : 0;
        }
    EXPECT_GT(compared, 400);
    EXPECT_EQ(same, compared);
    // The banner darkens the map under it; the column beside it is white inside its border.
    EXPECT_LT(int(picture.pixel(20, 14)[0]), int(frame.pixel(10, 4)[0]) - 40);
    EXPECT_EQ(picture.pixel(385, 200)[0], 255);

    // The back ends draw the engine's own text and edges a little differently: each has its picture.
    const std::string name = GetParam() == BackEnd::eVulkan ? "composed-screenshot-vulkan" : "composed-screenshot";
    platform::Image expected;
    platform::Error error;
    EXPECT_TRUE(platform::readPng(testDataPath("paint/" + name + ".png"), expected, &error)) << error.mReason;
    EXPECT_TRUE(matchesPicture(picture, expected, scThreshold, scFraction, name));
}

INSTANTIATE_TEST_SUITE_P(BackEnds, ComposedScreenshot, bothBackEnds(), backEndName);
