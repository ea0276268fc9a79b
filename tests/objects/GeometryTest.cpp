/*
 * Drives a geometry handle through its life in a running test engine: joining, moving in and
 * leaving layers, changing its visibility ramp, gaining and losing listeners, and being tapped.
 * The fixture loads a dataset with two layers and builds geometries by hand, wiring a scene node,
 * its contexts and an alpha node to the implementation behind the handle. The tests act mainly
 * through the handle and then look at the scene itself, at tags, contexts, parents and host nodes,
 * to see that both agree. Layers are shared within a test, so geometries are taken out again
 * before the next case or the end.
 */
#include "support/GeometryBuilders.h"
#include "support/TestEngine.h"

#include "archive/QxInstanceFactory.h"
#include "bounds/QxBoundingBox.h"
#include "camera/QxCamera2.h"
#include "camera/QxInputEvent.h"
#include "foundation/QxPositionToolbox.h"
#include "geometry/QxGeometryPrivate.h"
#include "layers/QxHostedLayerPrivate.h"
#include "lod/QxVisibilityRampFunction.h"
#include "objects/QxAlphaNode.h"
#include "objects/QxIGeometry.h"
#include "objects/QxIGeometryCallback.h"
#include "objects/QxIGeometryEvent.h"
#include "objects/QxQueryContext.h"
#include "objects/QxRampContext.h"
#include "picking/QxPickHandler.h"
#include "picking/QxPickableContext.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxLayerDescriptor.h"
#include "scene/QxLayerManager.h"
#include "scene/QxNode.h"
#include "scene/QxQuadtreeLayoutDescriptor.h"
#include "scene/QxSpatialTagMap.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using Qx3DModule::QxGeometryPrivate;
using Qx3DModule::QxIGeometry;
using QxEngine::QxPosition;

namespace {

// Writes what it hears into a shared log ("label:type:ID") and may run an action afterwards.
class LoggingGeometryListener : public Qx3DModule::QxIGeometryCallback
{
public:
    // Keeps a reference to the log, not a copy, so the log has to outlive the listener's last
    // event. Several listeners writing to one log show the order in which they were called.
    LoggingGeometryListener(std::vector<std::string>& log, const std::string& label) : mLog(log), mLabel(label) {}
    void handleGeometryEvent(const Qx3DModule::QxIGeometryEvent& event) override
    {
        // The local reference keeps the geometry alive through the action, which may change the
        // very objects that are sending the event.
        QxEngine::QxRefPtr<QxIGeometry> geometry = event.getGeometry();
        mLog.push_back(mLabel + ":" + std::to_string(event.getType()) + ":" +
                       (geometry ? geometry->getID() : "?"));
        // Runs after the entry is written, so whatever the action does to the listener list cannot
        // hide that this listener was called. An empty function is skipped, as calling one would
        // throw.
        if (mAction)
            mAction();
    }
    std::vector<std::string>& mLog;
    std::string mLabel;
    std::function<void()> mAction;
};

// A geometry built as the point and line builders build theirs: a top node carrying the "query" context
// (with the ID) and the "ramp" context (the furthest visible distance), an alpha node fading it, and one
// visual below, a triangle facing up around the node's origin.
struct Geometry
{
    // These references are the test's own, so node and visual can still be examined after the
    // geometry has left its layer or the layer is gone.
    QxRefPtr<QxNode> node;
    QxRefPtr<QxVisual> visual;
    QxEngine::QxRefPtr<QxIGeometry> handle;

    // The unchecked cast relies on build(), which installs a QxGeometryPrivate in each handle.
    QxGeometryPrivate& implementation() { return *static_cast<QxGeometryPrivate*>(handle->getPrivate()); }
};

class GeometryTest : public ::testing::Test
{
protected:
    // Loads the single dataset "venue" and looks up its two layers, which exist only once the load
    // has succeeded. The load is checked with EXPECT because the ASSERT macros contain a return
    // and cannot be used in a constructor.
    GeometryTest() : engine(datasetsXml({{"venue", {"ground", "roofs"}}}))
    {
        EXPECT_EQ(viewer().loadDataset(0), 0);
        ground = engine.engine().getLayerManager()->editLayer("ground");
        roofs = engine.engine().getLayerManager()->editLayer("roofs");
    }

    QxEngine::QxViewer& viewer() { return engine.viewer(); }
    QxSpatialTagMap& tags() { return *viewer().getTagMap(); }
    // Tags the coordinates with the scene's own reference system, the one the tests expect back
    // from the handle, so results can be compared number by number.
    QxPosition scene(double x, double y, double z)
    {
        return QxPosition(x, y, z, engine.engine().getPositionToolbox()->getSceneSRS());
    }

    // Puts the parts together in the order they depend on each other. An empty ID builds a
    // geometry that counts as having none, and furthest decides which host node a layer will hang
    // it under.
    Geometry build(const std::string& id, bool notifyOnClick, float furthest = 5000.0f)
    {
        Geometry g;
        g.node = new QxNode();
        g.node->setName("geometry " + id);
        g.visual = triangleAt("visual " + id, 0.0f);
        g.visual->setLocalBound(new QxBoundingBox());
        g.node->addChild(g.visual.get());
        g.node->setContext(tags().getOrCreateTag("query"),
                           new QxQueryContext({{"Qx3DModule::QxIGeometry", ""}, {"ID", id}}));
        // The same distance also ends the ramp function of the alpha node below. The two have to
        // agree, since the layer places the node by one and the fading follows the other.
        g.node->setContext(tags().getOrCreateTag("ramp"), new QxRampContext(furthest));
        g.handle = new QxIGeometry();
        auto* implementation =
            new QxGeometryPrivate(g.handle.get(), g.node, &engine.engine(), !id.empty(), notifyOnClick);
        g.handle->setPrivate(implementation);
        QxRefPtr<QxAlphaNode> alpha(
            new QxAlphaNode(new QxVisibilityRampFunction(2.0f, 5.0f, 3000.0f, furthest), tags()));
        // The visual must already hang under the node at this point, because the node is all the
        // alpha node is given to find its drawables.
        alpha->collectDrawables(*g.node);
        g.node->addUpdateCallback(alpha.get());
        // One alpha node serves both as the node's update callback and as the one the
        // implementation knows, so there are not two of them fading the same visual.
        implementation->setAlphaNode(alpha.get());
        return g;
    }

    // The number of dispatchers listed in the node's pickable context; -1 without one.
    int pickCallbacks(QxSpatial& node)
    {
        QxSpatialContext* context = node.getContext(tags().getOrCreateTag("pickable"));
        QxPickableContext* pickable = context ? context->asPickableContext() : nullptr;
        // Zero and -1 mean different things: zero is a pickable context with no dispatcher in it,
        // as place selection alone leaves it, and -1 is no such context at all.
        return pickable ? static_cast<int>(pickable->getCallbacks().size()) : -1;
    }

    // Members are destroyed in reverse order, so the layer references below are released before
    // the engine. Keep the engine declared first.
    TestEngine engine;
    QxEngine::QxRefPtr<QxEngine::QxLayer> ground;
    QxEngine::QxRefPtr<QxEngine::QxLayer> roofs;
};

// How often the node hangs anywhere below the group.
int occurrences(const QxSpatial& group, const QxSpatial* node)
{
    // Counts places, not nodes: a node hanging under two hosts at once gives 2, which is how a
    // move that forgets the old host would show. The group itself is not counted, and null
    // children are skipped.
    int count = 0;
    // asNode() is called on a non-const object, hence the cast; the walk changes nothing. A
    // spatial that is not a group gives null here and ends the recursion.
    if (const QxNode* asGroup = const_cast<QxSpatial&>(group).asNode())
        for (const QxRefPtr<QxSpatial>& child : asGroup->getChildren())
            if (child)
                count += (child.get() == node) + occurrences(*child, node);
    return count;
}

::QxLayer& internal(const QxEngine::QxRefPtr<QxEngine::QxLayer>& layer)
{
    // Goes from the public layer to the scene's own layer class of the same name in the global
    // namespace. The result is a plain reference, good only while the public layer is held.
    return *layer->getHostedPrivate()->getLayer();
}

} // namespace

// Without an ID the flag stays off, whether it comes from the descriptor or from the setter. The
// node's tag is compared next to the getter each time, so the two cannot drift apart unnoticed.
TEST_F(GeometryTest, PlaceSelectionFlagNeedsAnID)
{
    struct Case
    {
        const char* id;
        bool descriptorFlag;
        bool expectedAtFirst;
        bool setTo;
        bool expectedAfter;
    };
    const Case cases[] = {
        {"", true, false, true, false},
        {"", false, false, true, false},
        {"P1", true, true, false, false},
        {"P1", false, false, true, true},
    };
    const QxSpatialTag& notifyTag = tags().getOrCreateTag("notifypoiselectedonclick");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("ID '") + c.id + "', descriptor flag " + std::to_string(c.descriptorFlag));
        Geometry g = build(c.id, c.descriptorFlag);
        EXPECT_EQ(g.handle->getID(), c.id);
        EXPECT_EQ(g.handle->getNotifyPOISelectedOnClick(), c.expectedAtFirst);
        EXPECT_EQ(g.node->hasTag(notifyTag), c.expectedAtFirst);
        g.handle->setNotifyPOISelectedOnClick(c.setTo);
        EXPECT_EQ(g.handle->getNotifyPOISelectedOnClick(), c.expectedAfter);
        EXPECT_EQ(g.node->hasTag(notifyTag), c.expectedAfter);
    }
}

// Walks two geometries through a sequence of changes. A pickable context is wanted for either of
// two reasons, a listener while in a layer or the place selection flag on a geometry with an ID,
// and goes away when neither holds.
TEST_F(GeometryTest, PickContextsFollowTheListenersAndThePlaceSelectionFlag)
{
    std::vector<std::string> log;
    QxEngine::QxRefPtr<Qx3DModule::QxIGeometryCallback> first(new LoggingGeometryListener(log, "first"));
    QxEngine::QxRefPtr<Qx3DModule::QxIGeometryCallback> second(new LoggingGeometryListener(log, "second"));
    struct Step
    {
        const char* what;
        std::function<void(QxIGeometry&)> action;
        int expected; // dispatchers in the context of every node of the geometry; -1: no context
    };
    struct Case
    {
        const char* id;
        bool flag;
        // The steps of a case act on the same geometry one after another, so each expected count
        // depends on all the steps before it and they cannot be reordered.
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"",
         true,
         {
             {"a listener outside a layer installs nothing", [&](QxIGeometry& g) { g.addListener(first); }, -1},
             {"joining a layer installs the dispatcher on every node",
              [&](QxIGeometry& g) { g.setLayer(ground, true); }, 1},
             {"the same listener again changes nothing", [&](QxIGeometry& g) { g.addListener(first); }, 1},
             {"a second listener shares the dispatcher", [&](QxIGeometry& g) { g.addListener(second); }, 1},
             {"a null listener is ignored", [&](QxIGeometry& g) { g.addListener(nullptr); }, 1},
             {"one listener left keeps it", [&](QxIGeometry& g) { g.removeListener(first); }, 1},
             {"the last listener takes the contexts away", [&](QxIGeometry& g) { g.removeListener(second); }, -1},
             {"without an ID the flag cannot make it pickable",
              [&](QxIGeometry& g) { g.setNotifyPOISelectedOnClick(true); }, -1},
         }},
        {"P1",
         true,
         {
             {"with the flag on, joining makes every node pickable",
              [&](QxIGeometry& g) { g.setLayer(ground, true); }, 0},
             {"a listener adds the dispatcher", [&](QxIGeometry& g) { g.addListener(first); }, 1},
             // The dispatcher stays listed, with nobody to tell.
             {"the last listener leaves the contexts for place selection",
              [&](QxIGeometry& g) { g.removeListener(first); }, 1},
             {"the flag off takes them away", [&](QxIGeometry& g) { g.setNotifyPOISelectedOnClick(false); }, -1},
             {"the flag on brings them back, even out of a layer",
              [&](QxIGeometry& g) {
                  // The layer is left first, so the contexts that come back owe nothing to it.
                  // They are new ones, which is why the count is 0 here and not the 1 that the
                  // remaining dispatcher gave two steps earlier.
                  g.setLayer(nullptr, true);
                  g.setNotifyPOISelectedOnClick(true);
              },
              0},
         }},
    };
    for (const Case& c : cases) {
        Geometry g = build(c.id, c.flag);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.what);
            step.action(*g.handle);
            EXPECT_EQ(pickCallbacks(*g.node), step.expected);
            // The visual is checked as well as the top node, because the contexts have to be
            // installed on, and removed from, each node of the geometry.
            EXPECT_EQ(pickCallbacks(*g.visual), step.expected);
        }
        // The layer is shared by the cases, so the geometry is taken out before the next one is
        // built. In the second case it is already out, and this changes nothing.
        g.handle->setLayer(nullptr, true);
    }
    // Installing and removing contexts must not send events by itself; no tap was made.
    EXPECT_TRUE(log.empty());
}

// A tap found by the engine's pick handler in the last frame reaches the listeners of the geometry drawn
// there, in order, over the list as it was when the tap came.
TEST_F(GeometryTest, TapOnTheGeometryReachesItsListenersInOrder)
{
    viewer().updateProjection(400, 400);
    // The camera looks straight down from 10 above the triangle, so the middle of the view falls
    // on it. That distance lies between 5, where the ramp is fully visible, and 3000, where it
    // begins to fade out.
    viewer().getCamera()->setPosition(QxVec3f(0, 0, 10));
    viewer().getCamera()->setOrientation(QxVec3f(0, 0, -1), QxVec3f(0, 1, 0), QxVec3f(1, 0, 0));
    Geometry g = build("P7", false);
    g.handle->setLayer(ground, true);

    std::vector<std::string> log;
    QxEngine::QxRefPtr<LoggingGeometryListener> first(new LoggingGeometryListener(log, "first"));
    QxEngine::QxRefPtr<LoggingGeometryListener> second(new LoggingGeometryListener(log, "second"));
    g.handle->addListener(first);
    g.handle->addListener(second);
    // The first listener removes the second in the middle of the dispatch. The second must still
    // hear the current tap and miss the next one.
    first->mAction = [&] { g.handle->removeListener(second); };
    // Draws the frame that the tap is looked up in, so it has to come after the geometry joined
    // the layer and before the tap.
    viewer().update();

    QxPickHandler& handler = engine.context().getPickHandler();
    QxInputEvent tap(QxInputEvent::eSynthClick);
    tap.addTouchPoint(0.5f, 0.5f);
    handler.handleInputEvent(tap);
    EXPECT_EQ(log, (std::vector<std::string>{"first:0:P7", "second:0:P7"}));

    log.clear();
    // The first listener's action runs again and removes a listener that is already gone, which
    // must do no harm.
    handler.handleInputEvent(tap);
    EXPECT_EQ(log, (std::vector<std::string>{"first:0:P7"}));

    // Out of the layer it is drawn no more, and a tap finds nothing.
    log.clear();
    g.handle->setLayer(nullptr, true);
    // A new frame is needed after leaving the layer, since picking goes by what the last frame
    // drew.
    viewer().update();
    handler.handleInputEvent(tap);
    EXPECT_TRUE(log.empty());
    // The geometry was declared before the log and so outlives it. The listener, which writes into
    // the log, is taken off while both still exist.
    g.handle->removeListener(first);
}

TEST_F(GeometryTest, BoundingPositionsAreTheWorldBoxCornersWhileInALayer)
{
    // Layer and geometry get different offsets, which add up on joining: (100, 0, 20) + (10, 20,
    // 30) puts the node at (110, 20, 50).
    ground->setPosition(scene(100, 0, 20), true);
    Geometry g = build("P1", true);
    g.handle->setPosition(scene(10, 20, 30), true);

    // Starts with one unrelated position, so the test can tell appending from replacing.
    std::vector<QxPosition> positions = {scene(-1, -1, -1)};
    g.handle->getBoundingPositions(positions);
    EXPECT_EQ(positions.size(), 1u) << "outside a layer nothing is appended";

    g.handle->setLayer(ground, true);
    g.handle->getBoundingPositions(positions);
    // The triangle spans x and y from -1 to 1 at height 0 around the node, which the layer moves.
    const double expected[8][3] = {{109, 19, 50}, {111, 19, 50}, {111, 21, 50}, {109, 21, 50},
                                   {109, 21, 50}, {111, 21, 50}, {111, 19, 50}, {109, 19, 50}};
    ASSERT_EQ(positions.size(), 9u);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE("corner " + std::to_string(i));
        // Skips the position that was in the list before the call.
        const QxPosition& p = positions[i + 1];
        EXPECT_NEAR(p.mXOrLongitude, expected[i][0], 1e-4);
        EXPECT_NEAR(p.mYOrLatitude, expected[i][1], 1e-4);
        EXPECT_NEAR(p.mZOrAltitude, expected[i][2], 1e-4);
        EXPECT_EQ(p.mSRS.get(), engine.engine().getPositionToolbox()->getSceneSRS().get());
    }
    g.handle->setLayer(nullptr, true);
}

// The layer places a geometry under the host node of its furthest visible distance; a ramp with another
// such distance moves it there, and only there.
TEST_F(GeometryTest, ARampWithAnotherFurthestDistanceMovesTheNodeToThatHost)
{
    struct Case
    {
        const char* what;
        bool joinFirst;
        QxEngine::QxVisibilityRamp ramp;
        // The last number of the ramp, which is the key of the host map. 400 and 5000 are exact in
        // both float and double, so looking them up by equality works.
        double expectedHost;
    };
    const Case cases[] = {
        {"the same furthest distance only replaces the ramp", true, {1, 2, 3, 5000}, 5000},
        {"another furthest distance moves the node", true, {1, 2, 300, 400}, 400},
        {"out of a layer the new distance places it on joining", false, {1, 2, 300, 400}, 400},
    };
    const QxSpatialTag& rampTag = tags().getOrCreateTag("ramp");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Geometry g = build("P1", true, 5000.0f);
        if (c.joinFirst)
            g.handle->setLayer(ground, true);
        // The ramp is set either after joining, when the node may have to move, or before it, when
        // the new distance just has to be remembered until the layer asks for it.
        g.handle->setVisibilityRamp(c.ramp);
        if (!c.joinFirst)
            g.handle->setLayer(ground, true);

        const QxEngine::QxVisibilityRamp ramp = g.handle->getVisibilityRamp();
        EXPECT_EQ(ramp.mStartVisible, c.ramp.mStartVisible);
        EXPECT_EQ(ramp.mFullyVisible, c.ramp.mFullyVisible);
        EXPECT_EQ(ramp.mStartInvisible, c.ramp.mStartInvisible);
        EXPECT_EQ(ramp.mFullyInvisible, c.ramp.mFullyInvisible);
        // The ramp context on the node must follow the new ramp, not just the handle's getter,
        // since it carries the distance that placement goes by.
        EXPECT_EQ(g.node->getContext(rampTag)->asRampContext()->getRamp(), c.expectedHost);

        const ::QxLayer::HostMap& hosts = internal(ground).getHostNodes();
        // Checked with ASSERT because at() below throws for a missing host.
        ASSERT_EQ(hosts.count(c.expectedHost), 1u);
        EXPECT_EQ(occurrences(*hosts.at(c.expectedHost).mNode, g.node.get()), 1);
        // One occurrence under the expected host and one in the whole layer together mean that no
        // other host still holds the node.
        EXPECT_EQ(occurrences(*internal(ground).getNode(), g.node.get()), 1) << "hung under one host only";
        g.handle->setLayer(nullptr, true);
        EXPECT_EQ(occurrences(*internal(ground).getNode(), g.node.get()), 0);
    }
}

// A geometry's position is that of its node in the scene: moving it in a layer takes it out and puts it in
// again (the layer places it afresh), and leaving a moved layer keeps it where it was in the scene.
TEST_F(GeometryTest, MovingInALayerPlacesTheGeometryAfresh)
{
    Geometry a = build("A", true);
    Geometry b = build("B", true);
    a.handle->setLayer(roofs, true);
    b.handle->setLayer(roofs, true);
    // Both geometries were built with the default furthest distance of 5000 and therefore share
    // this host, where their order shows which was inserted last.
    QxNode& host = *internal(roofs).getHostNodes().at(5000.0).mNode;
    ASSERT_EQ(host.getNumChildren(), 2u);
    EXPECT_EQ(host.getChild(0), a.node.get());

    a.handle->setPosition(scene(7, 8, 9), true);
    // The node is taken out and put back during the move, but the handle must still report the
    // same layer afterwards.
    EXPECT_EQ(a.handle->getLayer().get(), roofs.get());
    ASSERT_EQ(host.getNumChildren(), 2u);
    EXPECT_EQ(host.getChild(0), b.node.get());
    EXPECT_EQ(host.getChild(1), a.node.get()) << "a fresh insertion comes last";
    const QxPosition moved = a.handle->getPosition();
    EXPECT_DOUBLE_EQ(moved.mXOrLongitude, 7.0);
    EXPECT_DOUBLE_EQ(moved.mYOrLatitude, 8.0);
    EXPECT_DOUBLE_EQ(moved.mZOrAltitude, 9.0);

    // In a layer moved by (100, 0, 20): out of it, the geometry stays where it was in the scene; detached
    // keeping its position, it keeps its coordinates in the layer instead.
    ground->setPosition(scene(100, 0, 20), true);
    struct Case
    {
        const char* what;
        std::function<void(Geometry&)> leave;
        // The geometry is at (10, 0, 30) in a layer at (100, 0, 20). Leaving keeps its place in
        // the scene, so x is 10 + 100 = 110 and z is 30 + 20 = 50; detaching with its position
        // kept leaves 10 and 30.
        double expectedX;
        double expectedZ;
    };
    const Case cases[] = {
        {"leaving the layer", [](Geometry& g) { g.handle->setLayer(nullptr, true); }, 110, 50},
        {"detached keeping its position", [](Geometry& g) { g.implementation().detach(true); }, 10, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Geometry g = build("C", true);
        g.handle->setPosition(scene(10, 0, 30), true);
        g.handle->setLayer(ground, true);
        // The position was set before joining and read as 10; inside the moved layer the same node
        // reads as 10 + 100 = 110.
        EXPECT_DOUBLE_EQ(g.handle->getPosition().mXOrLongitude, 110.0);
        c.leave(g);
        EXPECT_EQ(g.handle->getLayer().get(), nullptr);
        EXPECT_EQ(g.node->getParent(), nullptr);
        const QxPosition p = g.handle->getPosition();
        EXPECT_DOUBLE_EQ(p.mXOrLongitude, c.expectedX);
        EXPECT_DOUBLE_EQ(p.mZOrAltitude, c.expectedZ);
    }
    a.handle->setLayer(nullptr, true);
    b.handle->setLayer(nullptr, true);
}

// A layer that goes while geometries are in it lets them go: they are in no layer afterwards, and can
// join another.
TEST_F(GeometryTest, GeometriesLeaveALayerThatGoes)
{
    QxEngine::QxInstanceFactory factory(&engine.application(), &engine.engine());
    // The layer is made here and not taken from the dataset, so that the test's reference decides
    // when it goes.
    QxEngine::QxRefPtr<QxEngine::QxLayer> markers = factory.instantiate(new QxEngine::QxLayerDescriptor(
        "markers", std::make_shared<QxEngine::QxQuadtreeLayoutDescriptor>(512.0f, 3)));
    ASSERT_TRUE(markers);
    Geometry g = build("P1", true);
    g.handle->setLayer(markers, true);
    EXPECT_EQ(g.handle->getLayer().get(), markers.get());
    // One reference is the test's own handle, so at least one more must belong to the layer.
    EXPECT_GE(g.handle->getNbReferences(), 2) << "the layer holds the geometry";

    // Dropping the reference lets the layer go with the geometry still inside. The geometry must
    // then have no layer and no parent, and the test's handle must be the one reference left.
    markers = nullptr;
    EXPECT_EQ(g.handle->getLayer().get(), nullptr);
    EXPECT_EQ(g.node->getParent(), nullptr);
    EXPECT_EQ(g.handle->getNbReferences(), 1);
    // Lets the viewer work off whatever is queued before the geometry joins another layer.
    viewer().runPendingTasks();

    g.handle->setLayer(ground, true);
    EXPECT_EQ(g.handle->getLayer().get(), ground.get());
    g.handle->setLayer(nullptr, true);
}

// Uses a geometry outside any layer. Setting a local position on a node without the tag is
// accepted but has no effect, and reading it back gives zero.
TEST_F(GeometryTest, LocalPositionIsTheAnimatedOffsetOfAnAnimatableNode)
{
    struct Case
    {
        const char* what;
        bool animatable;
        QxVec3f expected;
    };
    const Case cases[] = {
        {"an animatable node takes it", true, QxVec3f(1, 2, 3)},
        {"another node has none", false, QxVec3f(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Geometry g = build("P1", true);
        // The tag has to be in place before the position is set, since it decides whether the node
        // takes the offset.
        g.node->setTag(tags().getOrCreateTag("animatable"), c.animatable);
        g.handle->setLocalPosition(scene(1, 2, 3));
        const QxPosition p = g.handle->getLocalPosition();
        EXPECT_EQ(p.mXOrLongitude, c.expected.x());
        EXPECT_EQ(p.mYOrLatitude, c.expected.y());
        EXPECT_EQ(p.mZOrAltitude, c.expected.z());
        // The reference system is the scene's in both cases, so a caller can use the zero result
        // like any other position.
        EXPECT_EQ(p.mSRS.get(), engine.engine().getPositionToolbox()->getSceneSRS().get());
    }
}
