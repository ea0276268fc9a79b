// The route line, maneuver marker and pin decorators on the engine of the loaded sample venue, with the
// shipped resource manager and theme: the lines and points they build, found again in the scene by tag, and
// how they restyle as the current instruction moves.
#include "NavigationFakes.h"
#include "SampleVenueRoute.h"

#include "application/QxIEngine.h"
#include "objects/QxIconMarker.h"
#include "objects/QxLine.h"
#include "objects/QxLineDescriptor.h"
#include "objects/QxMarker.h"
#include "objects/QxPoint.h"
#include "renderer/QxITexture.h"
#include "routing/QxINavigationInstruction.h"
#include "scene/QxQuery.h"
#include "sdk/loading/ZQRResourceManager.h"
#include "sdk/navigationoverlay/ZQRManeuverInstructionDecorator.h"
#include "sdk/navigationoverlay/ZQRNavigationColors.h"
#include "sdk/navigationoverlay/ZQRPathInstructionDecorator.h"
#include "sdk/navigationoverlay/ZQRPinInstructionDecorator.h"
#include "sdk/parameters/ZQRThemeLoader.h"
#include "sdk/positions/ZQRPositionUtils.h"
#include "sdk/positions/ZQRUtilsController.h"
#include "sdk/utilities/ZQRColor.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using Instruction = QxEngine::QxConstRefPtr<QxNavigationModule::QxINavigationInstruction>;

} // namespace

// Loads the sample venue once per test and keeps what the decorators are built from: the
// application, the resource manager, the position helper, the theme's navigation colours and one
// instruction with a real path. Tests build decorators on that instruction or on scripted copies
// of it, then call advance on the map to let pending texture requests land before they look at the
// result.
class InstructionDecorators : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The components fetched below come out of the loaded map. A fatal failure here ends
        // SetUp, and gtest then does not run the test body.
        ASSERT_TRUE(mMap.load());
        mMap.advance(1.0);
        mNavigation = sampleVenueNavigation(mMap);
        ASSERT_TRUE(mNavigation);
        mApplication = mMap.component<ZQRMapLoader>()->getMQxApplication();
        mResources = mMap.component<ZQRResourceManager>();
        mPositionUtils = mMap.component<ZQRUtilsController>()->getMPositionUtils();
        const auto theme = mMap.component<ZQRThemeLoader>();
        ASSERT_TRUE(mApplication && mResources && mPositionUtils && theme);
        mColors = ZQRNavigationColors::dictionaryFromTheme(*theme);
        // The loop condition stops at the first match, so mWalked is the earliest instruction that
        // qualifies.
        for (uint32_t i = 0; i < mNavigation->getNumberOfInstructions() && !mWalked; ++i) {
            const Instruction instruction = mNavigation->getInstruction(i);
            // Two positions are not enough by themselves, since they may coincide. The length
            // check rules out a path on which no line could be drawn.
            if (instruction->getPositions().size() >= 2 &&
                mPositionUtils->getVectorLength(instruction->getPositions()) > 1.0)
                mWalked = instruction;
        }
        ASSERT_TRUE(mWalked);
    }

    // The lines of the scene, found by their class tag.
    size_t linesInScene() const
    {
        QxEngine::QxQuery query;
        // The venue may have lines of its own, so tests take a count before they show a decorator
        // and compare with that instead of expecting a fixed number.
        query.where("class", QxEngine::QxQuery::eEqual, "Qx3DModule::QxLine");
        return mApplication->getEngine()->query(query).size();
    }

    // A scripted copy of the walked instruction under another index.
    Instruction copyAs(uint32_t index, std::vector<QxEngine::QxPosition> positions) const
    {
        // The layer name and the given positions are all that is handed over. The index is free to
        // choose because a decorator takes its state from comparing it with the current
        // instruction's index.
        return Instruction(new ScriptedInstruction(index, mWalked->getLayerName(), std::move(positions)));
    }

    // The texture the resource manager has for the route in the colours of a state (cached by then).
    ZQRResourceManager::TextureRef trackTexture(std::string_view state)
    {
        const auto colors = ZQRNavigationColors::colorsOfState(mColors, state);
        ZQRResourceManager::TextureRef found;
        // The callback writes to the local variable, which works because the advance below runs
        // before the function returns. If no texture is delivered the result is null, so callers
        // assert on it before comparing.
        mResources->getTexture(ZQRPathInstructionDecorator::mscTrackTextureName, colors->mForeground,
                               colors->mBackground, colors->mStroke,
                               [&](const ZQRResourceManager::TextureRef& texture) { found = texture; });
        mMap.advance(0.1);
        return found;
    }

    // Declared first and so destroyed last: the navigation, the resource manager and the other
    // references below are released while the map still exists.
    SampleVenueMap mMap;
    QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> mNavigation;
    // Borrowed from the map's loader and not owned here; null until SetUp has run.
    QxApplication::QxIApplication* mApplication = nullptr;
    std::shared_ptr<ZQRResourceManager> mResources;
    std::shared_ptr<ZQRPositionUtils> mPositionUtils;
    ZQRNavigationColorDictionaryPtr mColors;
    // The path most decorators here are built on, with at least two positions and a length above
    // 1.0 once SetUp has passed.
    Instruction mWalked;
};

TEST(NavigationColors, NineKeysFromTheThemeWithOneForegroundForEveryState)
{
    // An empty theme object is enough, because the expected values are read back through the same
    // theme's accessors and no colour is written out here.
    ZQRThemeLoader theme(nullptr, nlohmann::json::object());
    const ZQRNavigationColorDictionaryPtr colors = ZQRNavigationColors::dictionaryFromTheme(theme);
    // Three roles times three states. Nine different keys are looked up below, so a size of nine
    // also means there is no further key.
    ASSERT_EQ(colors->size(), 9u);
    const auto at = [&](const char* key) { return colors->at(key); };
    // Both the theme colour and the darkened result are optional, hence the two dereferences.
    const auto darker = [](const std::optional<platform::Color>& c) { return *ZQRColor::darkerColor(*c); };
    EXPECT_EQ(at("foreground_past"), *theme.colorAccentInverse());
    EXPECT_EQ(at("foreground_current"), *theme.colorAccentInverse());
    EXPECT_EQ(at("foreground_future"), *theme.colorAccentInverse());
    EXPECT_EQ(at("background_future"), *theme.colorAccentDark());
    EXPECT_EQ(at("stroke_future"), darker(theme.colorAccentDark()));
    EXPECT_EQ(at("background_current"), *theme.colorAccent());
    // The current stroke is the dark accent as it stands, the same colour as the future
    // background, while the past and future strokes are darkened from their own backgrounds.
    EXPECT_EQ(at("stroke_current"), *theme.colorAccentDark());
    EXPECT_EQ(at("background_past"), *theme.buttonColorDisabled());
    EXPECT_EQ(at("stroke_past"), darker(theme.buttonColorDisabled()));
}

// Five bands, each a plain line and a translucent one drawn on top, from the thinnest seen closest to the
// widest seen from 400 on; all off the map until shown, then found in the scene by their class.
TEST_F(InstructionDecorators, TheRouteLineIsTenLinesInFiveBandsOffTheMapUntilShown)
{
    // Counted before the decorator exists, so the later checks measure just what it adds.
    const size_t before = linesInScene();
    ZQRPathInstructionDecorator path(mResources, mPositionUtils, 1.0, mWalked, mApplication, mColors);
    const std::vector<ZQRPathInstructionDecorator::LineRef>& lines = path.getMLines();
    ASSERT_EQ(lines.size(), 10u);
    const float inf = std::numeric_limits<float>::infinity();
    // Widths grow by 2.5 from band to band. Each ramp ends where the next begins, and its start
    // and full values are equal, so one band replaces the next without a fade.
    const struct
    {
        double width;
        QxEngine::QxVisibilityRamp ramp;
    } bands[] = {{1.0, {0, 0, 100, 100}},
                 {3.5, {100, 100, 200, 200}},
                 {6.0, {200, 200, 300, 300}},
                 {8.5, {300, 300, 400, 400}},
                 {11.0, {400, 400, inf, inf}}};
    for (size_t i = 0; i < lines.size(); ++i) {
        // Integer division pairs the lines: 0 and 1 are band 1, 8 and 9 are band 5. The band
        // counts from one because the opacity below is a multiple of it, so the table is read at
        // band - 1.
        const int band = int(i / 2) + 1;
        const bool translucent = i % 2 == 1;
        const auto descriptor = lines[i]->getDescriptor();
        // The checks below dereference the descriptor, so a missing one has to end the test here.
        ASSERT_TRUE(descriptor) << i;
        SCOPED_TRACE("line " + std::to_string(i));
        EXPECT_EQ(descriptor->mWidths, std::vector<double>{bands[band - 1].width});
        // Texture length, corner radius and sampling step all follow the width. Band 2, 3.5 wide,
        // gives 14.0, 3.5 and 0.35.
        EXPECT_FLOAT_EQ(descriptor->mTextureLength, float(4.0 * bands[band - 1].width));
        EXPECT_DOUBLE_EQ(descriptor->mCornerRadius, bands[band - 1].width);
        EXPECT_FLOAT_EQ(descriptor->mSamplingStep, float(0.1 * bands[band - 1].width));
        const QxEngine::QxVisibilityRamp ramp = lines[i]->getVisibilityRamp();
        // Exact comparison also suits the last band, whose end is infinity: infinity equals
        // itself, whereas a difference of two infinities is not a number.
        EXPECT_EQ(ramp.mStartVisible, bands[band - 1].ramp.mStartVisible);
        EXPECT_EQ(ramp.mFullyVisible, bands[band - 1].ramp.mFullyVisible);
        EXPECT_EQ(ramp.mStartInvisible, bands[band - 1].ramp.mStartInvisible);
        EXPECT_EQ(ramp.mFullyInvisible, bands[band - 1].ramp.mFullyInvisible);
        ASSERT_EQ(descriptor->mColors.size(), 1u);
        // The plain line of a pair is opaque. The translucent one gains 0.1 per band, from 0.1 in
        // band 1 to 0.5 in band 5.
        EXPECT_FLOAT_EQ(descriptor->mColors[0].mAlpha, translucent ? 0.1f * float(band) : 1.0f);
        EXPECT_EQ(lines[i]->isDrawnOnTop(), translucent);
        EXPECT_TRUE(descriptor->mHasCaps);
        EXPECT_EQ(descriptor->mLineType, Qx3DModule::QxLineDescriptor::eRibbon);
        // No update has been called yet, so the lines still carry the shared empty texture as a
        // placeholder.
        EXPECT_EQ(lines[i]->getTexture().get(), mResources->getTextureEmpty().get());
        // The path is lifted to one fixed height of 1.5, whichever band the line belongs to.
        for (const QxEngine::QxPosition& position : descriptor->mPositions)
            EXPECT_EQ(position.mZOrAltitude, 1.5);
    }
    // Building the decorator makes the lines but does not add them to the scene; setVisible does
    // that.
    EXPECT_EQ(linesInScene(), before);
    path.setVisible(true);
    EXPECT_EQ(linesInScene(), before + 10);
    path.setVisible(false);
    EXPECT_EQ(linesInScene(), before);
    // Shown again on purpose, so that dispose is seen to take lines off the map without a
    // setVisible(false) before it.
    path.setVisible(true);
    path.dispose();
    EXPECT_EQ(linesInScene(), before);
    EXPECT_TRUE(path.getMLines().empty());
}

TEST_F(InstructionDecorators, NoTextureGivesFivePlainLinesAndNoPathGivesNone)
{
    // The empty braces are a null resource manager. Without a texture the translucent partner of
    // each band is left out, which leaves one line per band.
    ZQRPathInstructionDecorator plain({}, mPositionUtils, 1.0, mWalked, mApplication, mColors);
    ASSERT_EQ(plain.getMLines().size(), 5u);
    for (const auto& line : plain.getMLines()) {
        EXPECT_FALSE(line->getTexture());
        EXPECT_FALSE(line->isDrawnOnTop());
    }
    // No request can restyle them: they stay white in the default order.
    plain.update(int32_t(mWalked->getIndex()));
    // Gives a late texture the chance to arrive, so the unchanged order below is not just a matter
    // of checking too early.
    mMap.advance(0.1);
    for (const auto& line : plain.getMLines())
        EXPECT_EQ(line->getZIndex(), 0);

    const QxEngine::QxPosition first = mWalked->getPositions().front();
    // The last case has two positions but no length, so counting positions would not be enough to
    // tell that there is nothing to draw.
    const struct
    {
        const char* what;
        std::vector<QxEngine::QxPosition> positions;
    } cases[] = {{"no position", {}}, {"one position", {first}}, {"one point twice", {first, first}}};
    for (const auto& c : cases) {
        ZQRPathInstructionDecorator none(mResources, mPositionUtils, 1.0, copyAs(3, c.positions), mApplication,
                                         mColors);
        // No usable path gives an empty list of lines. The calls that follow have to cope with
        // that, and the test passes them by not failing.
        EXPECT_TRUE(none.getMLines().empty()) << c.what;
        // Every operation still answers.
        none.update(3);
        none.updateColors(3, mColors);
        none.setVisible(true);
        none.dispose();
    }
}

// Instruction 3 against current instructions on either side: past and future lie in the order of their
// index and stand still, the current one is drawn over them and scrolls.
TEST_F(InstructionDecorators, TheRouteLineRestylesByStateOfItsInstruction)
{
    // The copy has index 3, which the current indices below lie above, at and below.
    ZQRPathInstructionDecorator path(mResources, mPositionUtils, 1.0, copyAs(3, mWalked->getPositions()),
                                     mApplication, mColors);
    ASSERT_EQ(path.getMLines().size(), 10u);
    // A current index of 5 has passed instruction 3, and 1 has not reached it. Both give -703,
    // which fits -700 less the index, while the current state gives -799: the lower number is
    // drawn on top.
    const struct
    {
        int32_t current;
        std::string_view state;
        int zIndex;
        float speed;
    } cases[] = {{5, "past", -703, 0.0f}, {3, "current", -799, 5.0f}, {1, "future", -703, 0.0f}};
    for (const auto& c : cases) {
        // The same decorator goes through all three states in turn, so each pass also has to undo
        // the style of the one before.
        path.update(c.current);
        // The decorator's own request must land before trackTexture asks for the same colours, so
        // that the second request is answered from the cache.
        mMap.advance(0.1);
        const ZQRResourceManager::TextureRef expected = trackTexture(c.state);
        ASSERT_TRUE(expected) << c.state;
        for (const auto& line : path.getMLines()) {
            // Compares texture objects, not their content. This relies on the cache handing out
            // the same object for the same name and colours.
            EXPECT_EQ(line->getTexture().get(), expected.get()) << c.state;
            EXPECT_EQ(line->getZIndex(), c.zIndex) << c.state;
            EXPECT_FLOAT_EQ(line->getTextureAnimationSpeed(), c.speed) << c.state;
        }
    }
}

// The past texture is cached, the current one is not: asked in that order, the current texture lands after
// the past one; the newer request, past, is what stays.
TEST_F(InstructionDecorators, OnlyTheNewestTextureRequestRestyles)
{
    // Asking once here puts the past texture in the cache, which sets up the order of arrival the
    // test depends on.
    const ZQRResourceManager::TextureRef past = trackTexture("past");
    ASSERT_TRUE(past);
    ZQRPathInstructionDecorator path(mResources, mPositionUtils, 1.0, copyAs(3, mWalked->getPositions()),
                                     mApplication, mColors);
    // Instruction 3 is current, so this request is for a texture not yet cached and stays pending
    // when the next call is made.
    path.update(3);
    path.update(5);
    // Checked before the map advances: the cached texture is applied within the update call
    // itself.
    EXPECT_EQ(path.getMLines().front()->getTexture().get(), past.get());
    // Now the older request is answered as well, and its result has to be dropped.
    mMap.advance(0.1);
    for (const auto& line : path.getMLines()) {
        EXPECT_EQ(line->getTexture().get(), past.get());
        // Order and speed must belong to the newest state too. Had the late answer been applied,
        // they would be -799 and 5.0.
        EXPECT_EQ(line->getZIndex(), -703);
        EXPECT_FLOAT_EQ(line->getTextureAnimationSpeed(), 0.0f);
    }
    // A request still on its way when the decorator goes finds nothing to restyle.
    {
        ZQRPathInstructionDecorator gone(mResources, mPositionUtils, 1.0, copyAs(4, mWalked->getPositions()),
                                         mApplication, mColors);
        // Works on a copy, as the dictionary is shared with the fixture. The changed background
        // has not been requested before in this test, so its texture is not cached and the request
        // really is pending.
        auto other = std::make_shared<ZQRNavigationColorDictionary>(*mColors);
        (*other)["background_current"] = platform::Color{0.5, 0.25, 0.125, 1.0};
        // The current index equals the decorator's own index 4, so the altered current background
        // is the one asked for. The scope then ends and destroys the decorator with the answer
        // outstanding.
        gone.updateColors(4, other);
    }
    // The answer arrives after the decorator is gone. There is nothing left to compare, so getting
    // past this line is the check.
    mMap.advance(0.1);
}

// The maneuver marker lies at the end of its stretch, turned along the last leg, and grows and moves up the
// drawing order while current; a floor change faces the camera; pins stand still.
TEST_F(InstructionDecorators, MarkersAndPinsTakeTheirPlaceSizeAndOrder)
{
    const std::vector<QxEngine::QxPosition>& positions = mWalked->getPositions();
    // The last leg runs from the second-to-last position to the last. mWalked has at least two
    // positions, so the index cannot fall below zero.
    const float heading =
        mPositionUtils->computeHeadingAngleFromA(positions[positions.size() - 2], positions.back());
    const uint32_t index = 4;
    ZQRManeuverInstructionDecorator turn(mResources, mPositionUtils, copyAs(index, positions), mApplication,
                                         eTurnLeft, 1.0, mColors);
    // Built with a factor of 2.0 where the others get 1.0, which shows further down in the size of
    // its icon.
    ZQRManeuverInstructionDecorator up(mResources, mPositionUtils, copyAs(index, positions), mApplication, eGoUp,
                                       2.0, mColors);
    // With a single position there is no last leg to take a direction from, and the expected
    // heading is 0.
    ZQRManeuverInstructionDecorator single(mResources, mPositionUtils, copyAs(index, {positions.back()}),
                                           mApplication, eTurnRight, 1.0, mColors);
    ZQRPinInstructionDecorator end(mResources, mPositionUtils, copyAs(index, positions), mApplication, eEnd,
                                   mColors);
    ASSERT_TRUE(turn.getMPoint() && up.getMPoint() && single.getMPoint() && end.getMPoint());

    // These values hold right after construction. The maneuver points still have order 0, which
    // update changes later, while the pin has its final -994 from the start.
    const struct
    {
        const char* what;
        Qx3DModule::QxPoint* point;
        QxEngine::QxAnchorMode anchor;
        QxEngine::QxVisibilityRamp ramp;
        float constantSize;
        float scale;
        int zIndex;
        QxEngine::QxOrientationConstraints constraints;
        float heading;
    } cases[] = {
        {"turn",
         turn.getMPoint().get(),
         QxEngine::eCenter,
         {0, 0, 900, 1000},
         150.0f,
         1.0f,
         0,
         {0, 0, 0},
         heading},
        {"go up", up.getMPoint().get(), QxEngine::eCenter, {0, 0, 900, 1000}, 150.0f, 1.0f, 0, {2, 2, 1}, 0.0f},
        {"one position",
         single.getMPoint().get(),
         QxEngine::eCenter,
         {0, 0, 900, 1000},
         150.0f,
         1.0f,
         0,
         {0, 0, 0},
         0.0f},
        {"end pin",
         end.getMPoint().get(),
         QxEngine::eBottom,
         {1, 5, 900, 1000},
         200.0f,
         20.0f,
         -994,
         {2, 2, 1},
         0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.point->getAnchorPosition(), c.anchor);
        const QxEngine::QxVisibilityRamp ramp = c.point->getVisibilityRamp();
        EXPECT_EQ(ramp.mStartVisible, c.ramp.mStartVisible);
        EXPECT_EQ(ramp.mFullyVisible, c.ramp.mFullyVisible);
        EXPECT_EQ(ramp.mStartInvisible, c.ramp.mStartInvisible);
        EXPECT_EQ(ramp.mFullyInvisible, c.ramp.mFullyInvisible);
        EXPECT_EQ(c.point->getGeometryConstantSizeDistance(), c.constantSize);
        // The factor 2.0 of the go-up marker does not appear here: its point keeps scale 1.0 and
        // the icon inside is enlarged instead. The pin does the reverse, with 20.0 on the point.
        EXPECT_FLOAT_EQ(c.point->getScale(), c.scale);
        EXPECT_EQ(c.point->getZIndex(), c.zIndex);
        EXPECT_TRUE(c.point->isDrawnOnTop());
        const QxEngine::QxOrientationConstraints constraints = c.point->getOrientationConstraints();
        EXPECT_EQ(constraints.mHeading, c.constraints.mHeading);
        EXPECT_EQ(constraints.mPitch, c.constraints.mPitch);
        EXPECT_EQ(constraints.mRoll, c.constraints.mRoll);
        // The heading is a computed angle, so a small tolerance is allowed.
        EXPECT_NEAR(c.point->getOrientation().mFirst, c.heading, 0.01f);
    }

    // Takes the common point decorator, so it reads maneuver markers and pins alike.
    const auto iconScale = [](const ZQRPointInstructionDecorator& decorator) {
        return decorator.getMPoint()->editMarker(0)->asIconMarker()->getScale();
    };
    // The normal icon size is 7.5 times the factor, and being current multiplies it by 1.2: 7.5
    // becomes 9.0, and 15.0 becomes 18.0. Index 4 is future for current 2 and past for current 6,
    // and both look the same.
    const struct
    {
        int32_t current;
        float turnScale;
        float upScale;
        int turnZ;
    } sizes[] = {{4, 9.0f, 18.0f, -993}, {2, 7.5f, 15.0f, -804}, {6, 7.5f, 15.0f, -804}};
    for (const auto& s : sizes) {
        turn.update(s.current);
        up.update(s.current);
        end.update(s.current);
        EXPECT_FLOAT_EQ(iconScale(turn), s.turnScale) << s.current;
        EXPECT_FLOAT_EQ(iconScale(up), s.upScale) << s.current;
        EXPECT_EQ(turn.getMPoint()->getZIndex(), s.turnZ) << s.current;
        // The pin ignores the current instruction, so neither its order nor its icon size moves.
        EXPECT_EQ(end.getMPoint()->getZIndex(), -994) << s.current;
        EXPECT_FLOAT_EQ(iconScale(end), 1.0f) << s.current;
    }
}

// The start pin stands at the instruction's own position; end and waypoint pins, and maneuver markers, need
// the instruction's positions: without any there is nothing to place.
TEST_F(InstructionDecorators, StartPinsStandAtTheInstructionAndNothingStandsWithoutPositions)
{
    // Uses a real instruction, as the position of its own is what this test compares.
    const Instruction first = mNavigation->getInstruction(0);
    ZQRPinInstructionDecorator start(mResources, mPositionUtils, first, mApplication, eStart, mColors);
    ASSERT_TRUE(start.getMPoint());
    const QxEngine::QxPosition at = start.getMPoint()->getPosition();
    const QxEngine::QxPosition expected = first->getPosition();
    // Compares the two ground coordinates and leaves out the height.
    EXPECT_NEAR(at.mXOrLongitude, expected.mXOrLongitude, 1e-3);
    EXPECT_NEAR(at.mYOrLatitude, expected.mYOrLatitude, 1e-3);

    const Instruction empty = copyAs(2, {});
    ZQRManeuverInstructionDecorator maneuver(mResources, mPositionUtils, empty, mApplication, eTurnLeft, 1.0,
                                             mColors);
    ZQRPinInstructionDecorator end(mResources, mPositionUtils, empty, mApplication, eEnd, mColors);
    // A null point is how a decorator shows that it had nothing to place.
    EXPECT_FALSE(maneuver.getMPoint());
    EXPECT_FALSE(end.getMPoint());
    // The casts give the list one element type, so both decorators go through the same calls of
    // their common base. Each call has to tolerate the null point.
    for (ZQRInstructionDecorator* decorator :
         {static_cast<ZQRInstructionDecorator*>(&maneuver), static_cast<ZQRInstructionDecorator*>(&end)}) {
        decorator->update(2);
        decorator->updateColors(2, mColors);
        decorator->setVisible(true);
        decorator->dispose();
    }
}

// The marker image arrives later and only the newest request sets it; a theme change recolours.
TEST_F(InstructionDecorators, MarkerImagesFollowTheNewestColours)
{
    ZQRManeuverInstructionDecorator turn(mResources, mPositionUtils, mWalked, mApplication, eTurnLeft, 1.0,
                                         mColors);
    ASSERT_TRUE(turn.getMPoint());
    // Reads the icon afresh on each call, because a finished request replaces it.
    const auto icon = [&] { return turn.getMPoint()->editMarker(0)->asIconMarker()->getIcon().get(); };
    // The image is still on its way, so the marker shows the shared empty texture first.
    EXPECT_EQ(icon(), mResources->getTextureEmpty().get());
    mMap.advance(0.1);
    // Requests the same marker image directly, to have an object to compare with. It uses the
    // current colours, which the marker is drawn in here even though update has not been called.
    const auto texture = [&](const ZQRNavigationColorDictionaryPtr& colors) {
        const auto c = ZQRNavigationColors::colorsOfState(colors, "current");
        ZQRResourceManager::TextureRef found;
        mResources->getTexture("marker_instruction_turn_left", c->mForeground, c->mBackground, c->mStroke,
                               [&](const ZQRResourceManager::TextureRef& t) { found = t; });
        mMap.advance(0.1);
        return found;
    };
    const ZQRResourceManager::TextureRef themed = texture(mColors);
    ASSERT_TRUE(themed);
    EXPECT_EQ(icon(), themed.get());

    // New colours (not cached, so they come later), then the old ones again (cached, at once): the old stay.
    auto other = std::make_shared<ZQRNavigationColorDictionary>(*mColors);
    (*other)["background_current"] = platform::Color{0.5, 0.25, 0.125, 1.0};
    // The first call leaves a request pending and the second is answered from the cache, so the
    // older answer arrives last and must not win.
    turn.updateColors(0, other);
    turn.updateColors(0, mColors);
    mMap.advance(0.1);
    EXPECT_EQ(icon(), themed.get());
    // Asked again with nothing newer behind it, so this time the new colours have to come through.
    turn.updateColors(0, other);
    mMap.advance(0.1);
    const ZQRResourceManager::TextureRef recoloured = texture(other);
    ASSERT_TRUE(recoloured);
    // Makes sure that the two images are different objects, without which the check below could
    // pass with the old icon still in place.
    EXPECT_NE(recoloured.get(), themed.get());
    EXPECT_EQ(icon(), recoloured.get());
}
