// A venue of the builder's drawn through the OpenGL ES 2 renderer on Mesa (headless EGL) as a host shows it
// first, from the configuration's start camera: every name drawn there stands in dark letters at least as
// tall as legible ones, a long Latin or Cyrillic name cut short to get there, and a name that cannot be made
// legible there shows once the camera comes nearer.
#include "QxVenueBundleWriter.h"
#include "QxVenueDescription.h"
#include "support/EglDevice.h"
#include "support/RequiredDevices.h"
#include "support/TempDir.h"

#include "application/QxApplicationImpl.h"
#include "application/QxIEngine.h"
#include "application/QxViewer.h"
#include "camera/QxCamera2.h"
#include "map/QxIDatabase.h"
#include "map/QxMapDatabases.h"
#include "map/QxMapLayerBuilder.h"
#include "map/QxMapModuleImpl.h"
#include "objects/QxIGeometry.h"
#include "objects/QxPoint.h"
#include "platform/runtime/DisplayLink.h"
#include "transforms/QxTransform.h"
#include "view/QxEAGLView.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using json = nlohmann::json;

constexpr int scLabelPixelsWidth = 400;
constexpr int scLabelPixelsHeight = 300;

// Rooms of light colours with dark names, no icons: whatever is dark inside a label's screen box is its text.
json labelPixelsVenue()
{
    json rooms = json::array({
        {{"name", "Hall"}, {"rect", {-28, 2, 28, 18}}},
        {{"name", "International Conference and Exhibition Centre Registration Desk"},
         {"rect", {-28, -18, -2, -6}}},
        {{"name",
          "\xD0\x9A\xD0\xBE\xD0\xBD\xD1\x84\xD0\xB5\xD1\x80\xD0\xB5\xD0\xBD\xD1\x86-\xD0\xB7\xD0\xB0\xD0\xBB "
          "\xD0\xB8\xD0\xBC\xD0\xB5\xD0\xBD\xD0\xB8 \xD0\x94\xD0\xBC\xD0\xB8\xD1\x82\xD1\x80\xD0\xB8\xD1\x8F "
          "\xD0\x9C\xD0\xB5\xD0\xBD\xD0\xB4\xD0\xB5\xD0\xBB\xD0\xB5\xD0\xB5\xD0\xB2\xD0\xB0"},
         {"rect", {2, -18, 28, -6}}},
    });
    for (json& room : rooms)
        room["color"] = "#f4f0e6";
    json floor = {{"id", "L0"}, {"outline", {-30, -20, 30, 20}}, {"color", "#e8e4dc"}, {"rooms", rooms}};
    return {{"name", "Label Pixels"},
            {"anchor", {{"latitude", 47.3769}, {"longitude", 8.5417}}},
            {"buildings", json::array({{{"id", "b"}, {"floors", json::array({floor})}}})}};
}

struct LabelScreenBox
{
    int mMinX = scLabelPixelsWidth, mMinY = scLabelPixelsHeight, mMaxX = -1, mMaxY = -1;
};

} // namespace

TEST(VenueLabelPixels, EveryNameIsDrawnLegiblyAtTheStartView)
{
    REQUIRE_EGL_DEVICE();
    REQUIRE_LABEL_FONT("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    TempDir dir;
    QxVenueDescription venue;
    std::string error;
    ASSERT_TRUE(venue.parse(labelPixelsVenue().dump(), "pixels.json", dir.file(""), error)) << error;
    ASSERT_TRUE(QxVenueBundleWriter::write(venue, dir.file("bundle/config"), error)) << error;

    auto view = std::make_unique<QxEAGLView>(platform::Rect{{0, 0}, {scLabelPixelsWidth, scLabelPixelsHeight}});
    view->startAnimation();
    QxEngine::QxIEngine& engine = *view->getApplication()->getEngine();
    ASSERT_TRUE(engine.getDatabase()->loadConfiguration(dir.file("bundle/config/qx_config.xml"), 0, ""));
    ASSERT_TRUE(engine.getDatabase()->selectDataset(0u));
    QxEngine::QxViewer& viewer = *view->getEngineContext()->getViewer();
    auto* application = static_cast<QxApplication::QxApplicationImpl*>(view->getApplication());
    auto* module = dynamic_cast<QxMapModule::QxMapModuleImpl*>(application->getMapModule());
    ASSERT_NE(module, nullptr);
    QxMapLayerBuilder& builder = module->getMapDatabases().getLayerBuilder();

    // Frames until everything in view is loaded and drawn (text textures are rendered by load jobs).
    const auto draw = [&]() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        int calm = 0;
        while (calm < 3 && std::chrono::steady_clock::now() < deadline) {
            view->requestRendering();
            view->getDisplayLink()->tick();
            int pending = 0, queued = 0, loaded = 0, busy = 0;
            const bool done = viewer.isDatasetSceneReady() && engine.isLoaded(pending, queued, loaded, busy);
            calm = done ? calm + 1 : 0;
            if (!done)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(calm, 3) << "the venue did not finish loading";
        return view->captureToImage();
    };
    // The rows of dark (text) pixels in the screen box of the place's label: the letters' height, 0 for none.
    const auto letterHeight = [&](const platform::Image& picture, const char* place) {
        const auto labels = builder.getPlaceLabels(place);
        EXPECT_EQ(labels.size(), 1u) << "the place has its name label";
        if (labels.size() != 1u)
            return 0;
        QxCamera2& camera = *viewer.getCamera();
        const QxMatrix4f clip = camera.getProjectionMatrix() * camera.getViewMatrix();
        std::vector<QxEngine::QxPosition> corners;
        labels[0]->getBoundingPositions(corners);
        LabelScreenBox box;
        for (const QxEngine::QxPosition& corner : corners) {
            const QxVec3f ndc =
                QxTransform::transformPoint(clip, QxVec3f(float(corner.mXOrLongitude), float(corner.mYOrLatitude),
                                                          float(corner.mZOrAltitude)));
            box.mMinX = std::min(box.mMinX, int((ndc[0] + 1.0f) * 0.5f * scLabelPixelsWidth));
            box.mMaxX = std::max(box.mMaxX, int((ndc[0] + 1.0f) * 0.5f * scLabelPixelsWidth));
            box.mMinY = std::min(box.mMinY, int((1.0f - ndc[1]) * 0.5f * scLabelPixelsHeight));
            box.mMaxY = std::max(box.mMaxY, int((1.0f - ndc[1]) * 0.5f * scLabelPixelsHeight));
        }
        EXPECT_TRUE(box.mMinX >= 0 && box.mMinY >= 0 && box.mMaxX < scLabelPixelsWidth &&
                    box.mMaxY < scLabelPixelsHeight)
            << "in view";
        int top = scLabelPixelsHeight, bottom = -1;
        for (int y = std::max(box.mMinY, 0); y <= std::min(box.mMaxY, scLabelPixelsHeight - 1); ++y)
            for (int x = std::max(box.mMinX, 0); x <= std::min(box.mMaxX, scLabelPixelsWidth - 1); ++x) {
                const std::uint8_t* p = picture.pixel(x, y);
                if (p[0] < 110 && p[1] < 110 && p[2] < 110) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        return bottom >= top ? bottom - top + 1 : 0;
    };
    // Capitals stand 0.73 em: at least 8 pixels for letters of 11.
    const int legible = 8;

    // At the start view the long names are cut to a legible size; the hall's name, in a box no taller than a
    // few metres, would be too small there and waits.
    const platform::Image start = draw();
    ASSERT_EQ(start.mHeight, scLabelPixelsHeight);
    EXPECT_EQ(letterHeight(start, "L0.1"), 0) << "the hall's name is not drawn too small to read";
    for (const char* place : {"L0.2", "L0.3"}) {
        SCOPED_TRACE(place);
        EXPECT_GE(letterHeight(start, place), legible);
    }
    // Nearer, the hall's name reads.
    QxCamera2& camera = *viewer.getCamera();
    camera.setPosition(camera.getPosition() + camera.getDirection() * 45.0f);
    camera.setChanged(true);
    EXPECT_GE(letterHeight(draw(), "L0.1"), legible);
    view.reset();
}
