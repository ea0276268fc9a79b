/*
 * Checks how a tap becomes a pick report. Visuals are put straight into the viewer's render bins,
 * as a cull would leave them, and a synthetic click goes to the pick handler, which searches those
 * bins along the camera ray and tells the registered callbacks and listeners. A dataset must be
 * loaded first, because its pickTags attribute decides which visuals count. The fakes write to one
 * shared log, so that a test can compare the order of calls across objects as a single list.
 */
#include "support/GeometryBuilders.h"
#include "support/TestEngine.h"

#include "application/loading/QxConfig.h"
#include "camera/QxCamera2.h"
#include "camera/QxInputEvent.h"
#include "picking/QxPickCallback.h"
#include "picking/QxPickHandler.h"
#include "picking/QxPickListener.h"
#include "picking/QxPickResult.h"
#include "picking/QxPickableContext.h"
#include "renderbins/QxDrawList.h"
#include "renderbins/QxRenderBinRegistry.h"
#include "renderbins/QxUnsortedRenderBin.h"
#include "scene/QxSpatialTagMap.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// A venue whose one dataset lists the pick tags.
std::string pickDataset(const std::string& name, const std::string& pickTags)
{
    return "<dataset name=\"" + name + "\" pickTags=\"" + pickTags +
           "\"><layer name=\"ground\" type=\"QxEmptyLayer\"/></dataset>";
}

// The bin of the name; one of the unsorted kind where the viewer has none yet.
QxRenderBin& binNamed(QxEngine::QxViewer& viewer, const std::string& name)
{
    QxRenderBinRegistry& bins = *viewer.getRenderBins();
    if (!bins.getBin(name))
        bins.addBin(name, QxUnsortedRenderBin::create());
    return *bins.getBin(name);
}

// The camera at height 10 looking straight down, north up: a tap at the centre casts the ray down the z axis.
void lookDownFromTen(QxEngine::QxViewer& viewer)
{
    viewer.getCamera()->setPosition(QxVec3f(0, 0, 10));
    viewer.getCamera()->setOrientation(QxVec3f(0, 0, -1), QxVec3f(0, 1, 0), QxVec3f(1, 0, 0));
}

// A strip of five vertices at height z whose middle triangle, wound like the others only once its last two
// corners are swapped, lies under the origin.
QxVisual* stripAt(const std::string& name, float z)
{
    // The middle triangle is (-1, -1), (0, 1), (1, -1), clockwise seen from above; with its last
    // two corners swapped it runs counter-clockwise like its neighbours. At y = 0 it spans x from
    // -0.5 to 0.5, so a ray down the z axis meets it and not the first or third triangle.
    QxVisual* visual = makeVisual(name, {makeBatch("P3f",
                                                   {QxVec3f(-2, 1, z), QxVec3f(-1, -1, z), QxVec3f(0, 1, z),
                                                    QxVec3f(1, -1, z), QxVec3f(2, 1, z)},
                                                   QxGeometry::eTriangleStrip)});
    // The outermost corners are sqrt(5), about 2.24, from the centre, so a radius of 3 encloses
    // the strip.
    visual->setWorldBound(new QxBoundingSphere(QxVec3f(0, 0, z), 3.0f));
    return visual;
}

QxInputEvent tapAt(float x, float y, QxInputEvent::Type type = QxInputEvent::eSynthClick)
{
    QxInputEvent event(type);
    event.addTouchPoint(x, y);
    return event;
}

// Writes what it hears into a shared log, and may run an action first.
class LoggingListener : public QxPickListener
{
public:
    LoggingListener(std::vector<std::string>& log, const std::string& label) : mLog(log), mLabel(label) {}
    void onPick(QxPickResult& result) override
    {
        // The entry is written before the action runs, so whatever the action triggers appears
        // behind this listener's own line. A result without a node logs as a question mark.
        mLog.push_back(mLabel + ":" + (result.mNode ? result.mNode->getName() : "?"));
        mResults.push_back(result);
        if (mAction)
            mAction();
    }
    std::vector<std::string>& mLog;
    std::string mLabel;
    std::vector<QxPickResult> mResults;
    std::function<void()> mAction;
};

// A callback is told nothing about the hit, so its log entry is the bare label, whereas a
// listener's entry also carries the node name.
class LoggingCallback : public QxPickCallback
{
public:
    LoggingCallback(std::vector<std::string>& log, const std::string& label) : mLog(log), mLabel(label) {}
    void notifyPicked() override { mLog.push_back(mLabel); }
    std::vector<std::string>& mLog;
    std::string mLabel;
};

std::set<std::string> tagNames(const std::set<std::uint32_t>& ids, QxSpatialTagMap& tagMap)
{
    std::set<std::string> names;
    for (std::uint32_t id : ids)
        names.insert(tagMap.getTagName(QxSpatialTag(id)));
    return names;
}

} // namespace

// Each case refills the bins by hand, taps the centre and compares the one logged pick with the
// expected node, hit height and triangle.
TEST(Picking, TapReportsTheNearestVisibleDrawableOfTheLastFrame)
{
    // The accepted tags come out as a, b and pickable, so the cases tagged c or with a leading
    // blank must be passed over.
    TestEngine engine(pickDataset("venue", "a,,b"));
    QxEngine::QxViewer& viewer = engine.viewer();
    ASSERT_EQ(viewer.loadDataset(0), 0);
    lookDownFromTen(viewer);
    std::vector<std::string> log;
    LoggingListener listener(log, "listener");
    QxPickHandler& handler = engine.context().getPickHandler();
    handler.addPickListener(&listener);

    struct Drawn
    {
        const char* bin;
        const char* name; // "strip" draws the strip
        float z;
        const char* tag;
        bool facingDown;
    };
    struct Case
    {
        const char* what;
        std::vector<Drawn> drawn; // in the order the cull added them
        const char* expected;     // "" when the tap hits nothing
        float hitZ;
        int primitiveIndex;
    };
    // With the camera at z = 10 a hit at height z lies 10 - z along the ray: the marker at 4 is 6
    // away and beats the floor at 10. Height 20 gives -10 and height 10 gives 0, and neither
    // counts as a hit. In the tie both distances are 8, and the scene bin wins although the
    // transparent visual was added first.
    const Case cases[] = {
        {"an equal-distance tie goes to the scene bin",
         {{"transparent", "transparent", 2, "a", false}, {"scene", "scene", 2, "a", false}},
         "scene",
         2,
         0},
        {"the nearer drawable wins whatever its bin",
         {{"scene", "floor", 0, "a", false}, {"transparent", "marker", 4, "b", false}},
         "marker",
         4,
         0},
        {"a triangle seen from behind is not picked",
         {{"scene", "ceiling", 6, "a", true}, {"scene", "floor", 0, "a", false}},
         "floor",
         0,
         0},
        {"a hit behind the camera never wins",
         {{"scene", "behind", 20, "a", false}, {"transparent", "ahead", 1, "a", false}},
         "ahead",
         1,
         0},
        {"only behind the camera: nothing is picked", {{"scene", "behind", 20, "a", false}}, "", 0, 0},
        {"a hit at the camera itself never wins",
         {{"scene", "at the eye", 10, "a", false}, {"transparent", "ahead", 1, "a", false}},
         "ahead",
         1,
         0},
        {"the middle triangle of a strip keeps the strip's winding",
         {{"scene", "strip", 3, "b", false}},
         "strip",
         3,
         1},
        {"untagged, other-tagged and ' a' drawables are not pickable",
         {{"scene", "untagged", 8, "", false},
          {"scene", "other", 7, "c", false},
          {"scene", "blank a", 6, " a", false},
          {"transparent", "marked", 5, "pickable", false}},
         "marked",
         5,
         0},
        {"bins other than scene and transparent are not searched",
         {{"overlay", "logo", 9, "a", false},
          {"background", "sky", 8, "a", false},
          {"scene", "floor", 0, "a", false}},
         "floor",
         0,
         0},
    };
    QxSpatialTagMap& tags = *viewer.getTagMap();
    for (const Case& c : cases) {
        // Without the reset, visuals of the previous case would still be in the bins and could win
        // the pick.
        viewer.getRenderBins()->resetBins();
        for (const Drawn& drawn : c.drawn) {
            QxRefPtr<QxVisual> visual = std::string(drawn.name) == "strip"
                                            ? stripAt(drawn.name, drawn.z)
                                            : triangleAt(drawn.name, drawn.z, drawn.facingDown);
            if (*drawn.tag)
                visual->setTag(tags.getOrCreateTag(drawn.tag), true);
            binNamed(viewer, drawn.bin).add(visual.get(), viewer.getCamera());
        }
        log.clear();
        listener.mResults.clear();
        QxInputEvent tap = tapAt(0.5f, 0.5f);
        // The handler neither claims nor consumes the tap, even on a hit; the outcome shows only
        // in what the listener heard.
        EXPECT_FALSE(handler.handleInputEvent(tap)) << c.what;
        EXPECT_FALSE(tap.isConsumed()) << c.what;
        if (!*c.expected) {
            EXPECT_TRUE(log.empty()) << c.what;
            continue;
        }
        // This has to stop the test on a mismatch, because the next line reads the first stored
        // result.
        ASSERT_EQ(log, std::vector<std::string>{"listener:" + std::string(c.expected)}) << c.what;
        const QxPickResult& result = listener.mResults[0];
        EXPECT_EQ(result.mGeometryIndex, 0) << c.what;
        EXPECT_EQ(result.mPrimitiveIndex, c.primitiveIndex) << c.what;
        EXPECT_NEAR(result.mPoint[0], 0.0f, 1e-4f) << c.what;
        EXPECT_NEAR(result.mPoint[1], 0.0f, 1e-4f) << c.what;
        EXPECT_NEAR(result.mPoint[2], c.hitZ, 1e-4f) << c.what;
    }

    // Only clicks pick.
    log.clear();
    QxInputEvent release = tapAt(0.5f, 0.5f, QxInputEvent::eTouchPointRelease);
    handler.handleInputEvent(release);
    EXPECT_TRUE(log.empty());
    // The listener lives on the stack and is destroyed before the engine, so it is taken out of
    // the handler by hand.
    handler.removePickListener(&listener);
}

TEST(Picking, HitNodeCallbacksRunBeforeEveryListenerInRegistrationOrder)
{
    TestEngine engine(pickDataset("venue", "a"));
    QxEngine::QxViewer& viewer = engine.viewer();
    ASSERT_EQ(viewer.loadDataset(0), 0);
    lookDownFromTen(viewer);
    QxRefPtr<QxVisual> floor = triangleAt("floor", 0);
    floor->setTag(viewer.getTagMap()->getOrCreateTag("a"), true);
    std::vector<std::string> log;
    QxRefPtr<QxPickableContext> pickable(new QxPickableContext());
    QxRefPtr<QxPickCallback> first(new LoggingCallback(log, "first"));
    QxRefPtr<QxPickCallback> second(new LoggingCallback(log, "second"));
    pickable->addCallback(first.get());
    pickable->addCallback(second.get());
    // The callbacks belong to this one node: they sit in its context under the pickable tag, while
    // listeners are registered with the handler and hear of picks on other nodes too.
    floor->setContext(viewer.getTagMap()->getOrCreateTag("pickable"), pickable.get());
    binNamed(viewer, "scene").add(floor.get(), nullptr);

    QxPickHandler& handler = engine.context().getEventState();
    LoggingListener one(log, "one"), two(log, "two"), late(log, "late");
    handler.addPickListener(&one);
    handler.addPickListener(&two);
    // The list keeps duplicates: a listener registered twice is called twice, at both of its
    // places.
    handler.addPickListener(&one);
    // A listener added during a pick hears that pick.
    two.mAction = [&] {
        handler.addPickListener(&late);
        two.mAction = nullptr;
    };
    QxInputEvent tap = tapAt(0.5f, 0.5f);
    handler.handleInputEvent(tap);
    EXPECT_EQ(log,
              (std::vector<std::string>{"first", "second", "one:floor", "two:floor", "one:floor", "late:floor"}));

    log.clear();
    // Removal takes out the first matching entry only: one, two, one, late becomes two, one, late,
    // and then two, one once late has gone. That is why one is heard after two on the second tap.
    handler.removePickListener(&one);
    handler.removePickListener(&late);
    pickable->removeCallback(first.get());
    handler.handleInputEvent(tap);
    EXPECT_EQ(log, (std::vector<std::string>{"second", "two:floor", "one:floor"}));
    handler.removePickListener(&one);
    handler.removePickListener(&two);
}

TEST(Picking, PickTagsAreTheSelectedDatasetsNonEmptyPiecesAndPickable)
{
    struct Case
    {
        const char* what;
        std::string datasets;
        std::set<std::string> expected;
    };
    // Pieces are split at commas and kept as written: " a,b ," gives " a", "b " and an empty
    // piece, which is dropped. The tag pickable joins each set, even without the attribute. The
    // name in the last case, pasted between single quotes in an XPath test, would select the
    // dataset called other and yield z instead of a.
    const Case cases[] = {
        {"empty pieces are dropped", pickDataset("venue", "a,,b"), {"a", "b", "pickable"}},
        {"pieces are not trimmed", pickDataset("venue", " a,b ,"), {" a", "b ", "pickable"}},
        {"no attribute: pickable alone",
         "<dataset name=\"venue\"><layer name=\"ground\" type=\"QxEmptyLayer\"/></dataset>",
         {"pickable"}},
        {"a name with quotes and brackets is found", pickDataset("it's &quot;x&quot;]", "a"), {"a", "pickable"}},
        {"a name that would be an XPath expression is only a name",
         pickDataset("' or @name='other", "a") + pickDataset("other", "z"),
         {"a", "pickable"}},
    };
    for (const Case& c : cases) {
        TestEngine engine(c.datasets);
        QxEngine::QxViewer& viewer = engine.viewer();
        const QxPickHandler& handler = engine.context().getPickHandler();
        // Not even pickable is accepted until a dataset has been loaded, and it goes again on
        // unloading.
        EXPECT_TRUE(handler.getPickTags().empty()) << c.what << ": nothing is pickable before a dataset";
        ASSERT_EQ(viewer.loadDataset(0), 0) << c.what;
        EXPECT_EQ(tagNames(handler.getPickTags(), *viewer.getTagMap()), c.expected) << c.what;
        viewer.unloadDataset();
        EXPECT_TRUE(handler.getPickTags().empty()) << c.what << ": unloading drops the tags";
    }
}
