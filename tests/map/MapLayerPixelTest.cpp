// The sample venue drawn through the OpenGL ES 2 renderer on Mesa (headless EGL), by a view as a host has it,
// before and after its map layers are built: the labels' texts and the images' icons appear inside the
// screen boxes of their points, and the picture changes nowhere else. The camera looks straight down on the
// whole venue, where the names are too small to read and only the icons show, and on one shop from near
// enough for its name to read.
#include "support/EglDevice.h"

#include "application/QxApplicationImpl.h"
#include "application/QxIEngine.h"
#include "application/QxViewer.h"
#include "camera/QxCamera2.h"
#include "map/QxIDatabase.h"
#include "map/QxMapDatabases.h"
#include "map/QxMapLayerBuilder.h"
#include "map/QxMapModuleImpl.h"
#include "mapdata/QxSQLiteDatabase.h"
#include "mapdata/QxStatement.h"
#include "objects/QxIGeometry.h"
#include "platform/runtime/DisplayLink.h"
#include "scene/QxEngineLayer.h"
#include "transforms/QxTransform.h"
#include "view/QxEAGLView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int scWidth = 320;
constexpr int scHeight = 240;
// A channel differing by more than this is a changed pixel.
constexpr int scChanged = 24;

// A box on the screen, in pixels, the top row 0.
struct ScreenBox
{
    int mMinX = scWidth, mMinY = scHeight, mMaxX = -1, mMaxY = -1;
    bool inView() const { return mMinX >= 0 && mMinY >= 0 && mMaxX < scWidth && mMaxY < scHeight; }
    bool contains(int x, int y) const { return x >= mMinX && x <= mMaxX && y >= mMinY && y <= mMaxY; }
};

class VenuePicture
{
public:
    VenuePicture()
    {
        mView = std::make_unique<QxEAGLView>(platform::Rect{{0, 0}, {scWidth, scHeight}});
        mView->startAnimation();
        const std::string config = std::string(QX_SAMPLE_BUNDLE_DIR) + "/qx_config.xml";
        if (!engine().getDatabase()->loadConfiguration(config, 0, "") ||
            !engine().getDatabase()->selectDataset(0u)) {
            ADD_FAILURE() << "the sample venue does not load";
            return;
        }
        // The application's map module loaded the map and built its layers with the dataset: take them out
        // for the picture before.
        auto* module = dynamic_cast<QxMapModule::QxMapModuleImpl*>(application()->getMapModule());
        if (!module) {
            ADD_FAILURE() << "no map module";
            return;
        }
        mMapDatabases = &module->getMapDatabases();
        mDatabase = mMapDatabases->getDatabase();
        builder().clearMapLayers();
        mReady = mDatabase != nullptr;
    }

    ~VenuePicture() { mView.reset(); }

    bool ready() const { return mReady; }
    QxApplication::QxApplicationImpl* application()
    {
        return static_cast<QxApplication::QxApplicationImpl*>(mView->getApplication());
    }
    QxEngine::QxIEngine& engine() { return *mView->getApplication()->getEngine(); }
    QxEngine::QxViewer& viewer() { return *mView->getEngineContext()->getViewer(); }
    QxMapLayerBuilder& builder() { return mMapDatabases->getLayerBuilder(); }
    QxSQLiteDatabase& database() { return *mDatabase; }

    // The layers again, from the map data the module loaded.
    void build() { builder().buildMapLayers(); }

    void lookDown(float x, float y, float height)
    {
        QxCamera2& camera = *viewer().getCamera();
        camera.setOrientation(QxVec3f(0, 0, -1), QxVec3f(0, 1, 0), QxVec3f(1, 0, 0));
        camera.setPosition(QxVec3f(x, y, height));
        camera.setChanged(true);
    }

    // Frames until everything in view is loaded and drawn (text textures are rendered by load jobs), then
    // the picture.
    platform::Image draw()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        int calm = 0;
        while (calm < 3 && std::chrono::steady_clock::now() < deadline) {
            mView->requestRendering();
            mView->getDisplayLink()->tick();
            int pending = 0, queued = 0, loaded = 0, busy = 0;
            const bool done = viewer().isDatasetSceneReady() && engine().isLoaded(pending, queued, loaded, busy);
            calm = done ? calm + 1 : 0;
            if (!done)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(calm, 3) << "the sample venue did not finish loading";
        return mView->captureToImage();
    }

    // Whether the camera is nearer a geometry than its ramp starts to hide it.
    bool withinReach(const Qx3DModule::QxIGeometry& geometry)
    {
        std::vector<QxEngine::QxPosition> corners;
        geometry.getBoundingPositions(corners);
        if (corners.empty())
            return false;
        QxVec3f centre;
        for (const QxEngine::QxPosition& corner : corners)
            centre += QxVec3f(float(corner.mXOrLongitude), float(corner.mYOrLatitude), float(corner.mZOrAltitude));
        centre /= float(corners.size());
        return (centre - viewer().getCamera()->getPosition()).length() <
               geometry.getVisibilityRamp().mStartInvisible;
    }

    // The screen box of a geometry's world bounding box.
    ScreenBox boxOf(const Qx3DModule::QxIGeometry& geometry)
    {
        std::vector<QxEngine::QxPosition> corners;
        geometry.getBoundingPositions(corners);
        QxCamera2& camera = *viewer().getCamera();
        const QxMatrix4f clip = camera.getProjectionMatrix() * camera.getViewMatrix();
        ScreenBox box;
        for (const QxEngine::QxPosition& corner : corners) {
            const QxVec3f ndc =
                QxTransform::transformPoint(clip, QxVec3f(float(corner.mXOrLongitude), float(corner.mYOrLatitude),
                                                          float(corner.mZOrAltitude)));
            const int x = int((ndc[0] + 1.0f) * 0.5f * scWidth);
            const int y = int((1.0f - ndc[1]) * 0.5f * scHeight);
            box.mMinX = std::min(box.mMinX, x);
            box.mMaxX = std::max(box.mMaxX, x);
            box.mMinY = std::min(box.mMinY, y);
            box.mMaxY = std::max(box.mMaxY, y);
        }
        return box;
    }

private:
    std::unique_ptr<QxEAGLView> mView;
    QxMapDatabases* mMapDatabases = nullptr;
    QxSQLiteDatabase* mDatabase = nullptr;
    bool mReady = false;
};

bool changed(const platform::Image& a, const platform::Image& b, int x, int y)
{
    const std::uint8_t* p = a.pixel(x, y);
    const std::uint8_t* q = b.pixel(x, y);
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(p[c]) - int(q[c])) > scChanged)
            return true;
    return false;
}

// Near the colour given as bytes red, green, blue.
bool near(const platform::Image& image, int x, int y, const int rgb[3])
{
    const std::uint8_t* p = image.pixel(x, y);
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(p[c]) - rgb[c]) > 64)
            return false;
    return true;
}

} // namespace

namespace {
// Draws the sample venue looking straight down on (x, y) from `height` metres before and after its map layers are
// built there: at least the numbers of labels and icons wanted are drawn in sight, each inside its box.
void drawsInsideBoxes(float x, float y, float height, int labelsWanted, int iconsWanted);
} // namespace

TEST(OGLES2MapLayerPixels, LabelsAndIconsAreDrawnInsideTheirScreenBoxes)
{
    REQUIRE_EGL_DEVICE();
    // From high over the whole venue, where the icons stand alone (the names would be too small to read
    // there), and from low over a shop on the ground floor, where its name reads.
    const struct
    {
        float mX;
        float mY;
        float mHeight;
        int mLabels;
        int mIcons;
    } views[] = {{0.0f, 0.0f, 130.0f, 0, 11}, {-23.5f, -22.5f, 18.0f, 1, 0}};
    for (const auto& view : views) {
        SCOPED_TRACE(view.mHeight);
        drawsInsideBoxes(view.mX, view.mY, view.mHeight, view.mLabels, view.mIcons);
    }
}

namespace {

void drawsInsideBoxes(float x, float y, float height, int labelsWanted, int iconsWanted)
{
    VenuePicture picture;
    ASSERT_TRUE(picture.ready());
    picture.lookDown(x, y, height);
    const platform::Image before = picture.draw();
    picture.build();
    ASSERT_TRUE(picture.builder().isMapLayersBuilt());
    const platform::Image after = picture.draw();
    ASSERT_EQ(after.mWidth, scWidth);
    ASSERT_EQ(after.mHeight, scHeight);

    // Every label box's label and every image's icon, by place.
    struct Drawn
    {
        std::string mPlace;
        bool mLabel;
        // Whether nothing can hide it.
        bool mInSight;
        // The label's text colour.
        int mColour[3];
        ScreenBox mBox;
    };
    std::vector<Drawn> drawn;
    std::unique_ptr<QxStatement> places(
        picture.database().prepare("SELECT poiID, fontColor FROM mapLabelBBs WHERE priority = 1"));
    ASSERT_TRUE(places);
    while (places->step()) {
        std::string place;
        uint32_t colour = 0;
        places->getText(0, place, "");
        places->getUInt(1, colour, 0);
        const int rgb[3] = {int(colour >> 24), int((colour >> 16) & 0xff), int((colour >> 8) & 0xff)};
        // A name shows only as near as it reads at the view the layers were built for (its ramp ends there).
        for (const auto& label : picture.builder().getPlaceLabels(place))
            drawn.push_back(
                {place, true, picture.withinReach(*label), {rgb[0], rgb[1], rgb[2]}, picture.boxOf(*label)});
        // The icons stand on their floors, under the floors above: only the top floor's are all in sight.
        for (const auto& image : picture.builder().getPlaceImages(place))
            drawn.push_back(
                {place, false, image->getLayer()->getName() == "main-2", {0, 0, 0}, picture.boxOf(*image)});
    }
    ASSERT_GT(drawn.size(), 20u);

    int labelsSeen = 0, iconsSeen = 0;
    for (const Drawn& d : drawn) {
        if (!d.mInSight || !d.mBox.inView())
            continue;
        SCOPED_TRACE(d.mPlace + (d.mLabel ? " label" : " icon"));
        int changes = 0, coloured = 0;
        for (int y = d.mBox.mMinY; y <= d.mBox.mMaxY; ++y)
            for (int x = d.mBox.mMinX; x <= d.mBox.mMaxX; ++x)
                if (changed(before, after, x, y)) {
                    ++changes;
                    coloured += near(after, x, y, d.mColour) ? 1 : 0;
                }
        EXPECT_GT(changes, 0);
        if (d.mLabel) {
            EXPECT_GT(coloured, 0) << "no pixel of the label's colour";
        }
        (d.mLabel ? labelsSeen : iconsSeen) += 1;
    }
    EXPECT_GE(labelsSeen, labelsWanted);
    EXPECT_GE(iconsSeen, iconsWanted);

    // Nothing changed outside the boxes, but for a pixel of rounding at their edges.
    int outside = 0, inside = 0;
    for (int y = 0; y < scHeight; ++y)
        for (int x = 0; x < scWidth; ++x) {
            if (!changed(before, after, x, y))
                continue;
            const bool boxed = std::any_of(drawn.begin(), drawn.end(), [&](const Drawn& d) {
                ScreenBox grown = d.mBox;
                grown.mMinX -= 1;
                grown.mMinY -= 1;
                grown.mMaxX += 1;
                grown.mMaxY += 1;
                return grown.contains(x, y);
            });
            (boxed ? inside : outside) += 1;
        }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
}

} // namespace
