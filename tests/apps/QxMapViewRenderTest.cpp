// `qxmap render` through the public map view: the picture is what a host's window shows once the map has
// settled, and what a person sees first must look like a venue map.
#include "QxmapRun.h"
#include "support/EglDevice.h"
#include "support/ImageCompare.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "support/VenueExtent.h"

#include "platform/drawing/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {} // namespace

// The render is the map view's picture: the same as a session's screenshot of a window of that size once
// the first view has settled (five virtual seconds after the map state).
TEST(QxmapMapViewRender, DrawsWhatTheMapViewShows)
{
    REQUIRE_EGL_DEVICE();
    TempDir dir;
    QxmapRun run = runQxmap("render --size 320x480 --out " + dir.file("render.png"), dir, "timeout 100 ");
    ASSERT_EQ(run.status, 0) << run.errors;
    run = runQxmap("session --size 320x480 --data-root " + dir.file("data") + " --out-dir " + dir.file("") +
                       " wait advance 5 screenshot session",
                   dir, "env LANGUAGE=en timeout 100 ");
    ASSERT_EQ(run.status, 0) << run.errors;
    platform::Image render, session;
    platform::Error error;
    ASSERT_TRUE(platform::readPng(dir.file("render.png"), render, &error)) << error.mReason;
    ASSERT_TRUE(platform::readPng(dir.file("session.png"), session, &error)) << error.mReason;
    EXPECT_EQ(render.mWidth, 320);
    EXPECT_EQ(render.mHeight, 480);
    EXPECT_TRUE(matchesPicture(render, session, 8, 0.01, "map-view-render"));
}

// The ground floor explored in a large window, as a visitor's first tap on it would: the explored floor fills
// most of the picture, the venue's outline spanning at least 60 % of the picture's width or height.
TEST(QxmapMapViewRender, TheExploredFloorFillsMostOfTheDemoPicture)
{
    REQUIRE_EGL_DEVICE();
    TempDir dir;
    const QxmapRun run =
        runQxmap("session --size 1024x768 --data-root " + dir.file("data") + " --out-dir " + dir.file("") +
                     " wait advance 1 explore main main-0 advance 3 screenshot map",
                 dir, "env LANGUAGE=en timeout 100 ");
    ASSERT_EQ(run.status, 0) << run.errors;
    platform::Image picture;
    platform::Error error;
    ASSERT_TRUE(platform::readPng(dir.file("map.png"), picture, &error)) << error.mReason;
    ASSERT_EQ(picture.mWidth, 1024);
    ASSERT_EQ(picture.mHeight, 768);
    // The logo badge reaches 96 pixels down at this size, the copyright line 40 up.
    const Extent extent = venueExtent(picture, 110, picture.mHeight - 40);
    EXPECT_TRUE(extent.mWidth >= 0.6 || extent.mHeight >= 0.6)
        << "the venue spans " << extent.mWidth * 100 << " % of the width and " << extent.mHeight * 100
        << " % of the height";
}
