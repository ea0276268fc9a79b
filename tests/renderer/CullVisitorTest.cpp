/*
 * Builds small scenes in memory, runs the update and cull passes over them without drawing
 * anything, and checks by name which visuals come out, in which bin and in what order. A fixture
 * owns the scene, camera, bins, queue and visitors; its frame step runs the passes in their
 * required order, and the cull sorts visuals into bins that are then flushed into one queue.
 * Further cases cover the depth range, what a reset keeps, context flags and recorded debug
 * bounds. The last test drives the render context stack alone, without a scene.
 */
#include "bounds/QxBoundingBox.h"
#include "bounds/QxBoundingSphere.h"
#include "camera/QxCamera2.h"
#include "lod/QxSwitch.h"
#include "objects/QxVisual.h"
#include "renderbins/QxDepthSortedRenderBin.h"
#include "renderbins/QxDrawList.h"
#include "renderbins/QxRenderBinRegistry.h"
#include "renderbins/QxRenderContext.h"
#include "renderbins/QxRenderContextStack.h"
#include "renderbins/QxUnsortedRenderBin.h"
#include "renderer/traversal/QxCullVisitor.h"
#include "scene/QxCullMode.h"
#include "scene/QxIntContext.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"
#include "scene/QxTransformUpdateVisitor.h"
#include "scene/QxUpdateVisitor.h"
#include "transforms/QxTransform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// Marks a case that attaches no "cull" context at all. This differs from mode 5 further down,
// where a context is present but its value matches none of the modes.
constexpr int mscNoMode = -1;

// The camera at the origin looks down -z with a 90 degree square frustum from 1 to 100: at depth d it sees
// |x| and |y| below d. The bins are the viewer's four; "transparent" sorts back to front, the others keep
// the cull's order so that it can be checked. As in the viewer, the root is always entered (mode 3) and
// names the "scene" bin.
struct CullScene
{
    // Members are constructed in the order written, so the tags, camera, bins and queue must stay
    // above the visitors that receive them by reference or address.
    QxSpatialTagMap tags;
    QxCamera2 camera{true};
    QxRenderBinRegistry bins;
    QxDrawList queue;
    QxRefPtr<QxNode> root{new QxNode()};
    QxTransformUpdateVisitor transformPass{tags, false};
    QxUpdateVisitor updatePass{tags, &camera};
    QxCullVisitor cull{&bins, tags, &camera, &queue};

    CullScene()
    {
        camera.setPerspective(90.0f, 1.0f, 1.0f, 100.0f);
        bins.addBin("background", new QxUnsortedRenderBin());
        bins.addBin("scene", new QxUnsortedRenderBin());
        bins.addBin("transparent", new QxDepthSortedRenderBin(QxDepthSortedRenderBin::eBackToFront));
        bins.addBin("overlay", new QxUnsortedRenderBin());
        root->setName("root");
        root->editRenderContext()->setRenderBin(bins.getBin("scene"));
        setMode(*root, eCullAlways);
    }

    // A unit box at the centre, or no bound at all with `bounded` false.
    QxVisual* visual(QxNode* parent, const std::string& name, const QxVec3f& centre, bool bounded = true)
    {
        // The bound stays at the local origin and the position goes into the translation, so a
        // visual is placed only by its transform. The raw pointer is returned so that a test can
        // still add a mode, a bin or another bound.
        QxVisual* visual = new QxVisual();
        visual->setName(name);
        if (bounded)
            visual->setLocalBound(new QxBoundingBox(QxVec3f(0, 0, 0), QxVec3f(1, 1, 1)));
        visual->editLocalTransform().setTranslation(centre);
        // The translation is edited in place, so the world transform is marked dirty by hand for
        // the transform pass in frame() to pick up.
        visual->setWorldTransformDirty(true, true);
        parent->addChild(visual);
        return visual;
    }

    QxNode* group(QxNode* parent, const std::string& name)
    {
        QxNode* node = new QxNode();
        node->setName(name);
        parent->addChild(node);
        return node;
    }

    void setMode(QxSpatial& spatial, int mode)
    {
        // With mscNoMode the spatial is left untouched, which lets the case tables pass their mode
        // column through without a branch.
        if (mode != mscNoMode)
            spatial.setContext(tags.getOrCreateTag("cull"), new QxIntContext(mode));
    }

    void setBin(QxSpatial& spatial, const std::string& bin)
    {
        // The name must be one of the four bins added in the constructor.
        spatial.editRenderContext()->setRenderBin(bins.getBin(bin));
    }

    // The passes, then the cull; the names of the queue.
    Names frame()
    {
        // The order matters: the cull tests bounds in the world, so transforms and updates have to
        // run first on whatever a test has just built or changed.
        root->accept(transformPass);
        updatePass.beginFrame();
        root->accept(updatePass);
        // Set on each frame so that a test which turned culling off gets the normal behaviour back
        // here.
        cull.setCullingEnabled(true);
        // Drops what the previous cull left in the bins. Without it, a second frame() on the same
        // scene would list the earlier visuals as well.
        cull.reset(false);
        root->accept(cull);
        // Until this point the visuals are only in the bins; flushing is what fills the queue that
        // is read next.
        cull.flush();
        return namesOf(queue);
    }

    Names binNames(const std::string& bin)
    {
        // Draws into a list of its own, so looking at a bin leaves the scene's queue alone. The
        // bin keeps its content and can be read or flushed again.
        QxDrawList list;
        bins.getBin(bin)->draw(list);
        return namesOf(list);
    }

    static Names namesOf(const QxDrawList& list)
    {
        Names names;
        // The list holds render nodes, which carry no name here, so each one is mapped back to its
        // spatial first.
        for (const auto& visual : list.getVisuals())
            names.push_back(QxSpatial::fromRenderNode(visual.get())->getName());
        return names;
    }
};

bool contains(const Names& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

TEST(CullVisitor, AVisualIsDrawnByItsModeAndItsBoundInTheFrustum)
{
    struct Case
    {
        const char* what;
        int mode;
        QxVec3f centre;
        bool bounded;
        bool drawn;
    };
    // At depth 10 the right plane is at x = 10, so the second row's box is centred on the plane
    // and half inside: touching the frustum is enough. Mode 5 needs both of its rows, since being
    // drawn in view rules out the hiding modes and being dropped out of view rules out the always
    // modes.
    const Case cases[] = {
        {"no mode, in view", mscNoMode, {0, 0, -10}, true, true},
        {"no mode, crossing the right plane", mscNoMode, {10, 0, -10}, true, true},
        {"no mode, behind the camera", mscNoMode, {0, 0, 10}, true, false},
        {"no mode, beyond the far plane", mscNoMode, {0, 0, -200}, true, false},
        {"no mode, without a bound", mscNoMode, {0, 0, -10}, false, false},
        {"hidden", eCullHidden, {0, 0, -10}, true, false},
        {"inactive", eCullInactive, {0, 0, -10}, true, false},
        {"update only", eCullUpdateOnly, {0, 0, -10}, true, false},
        {"always, out of view", eCullAlways, {0, 0, 10}, true, true},
        {"always, without a bound", eCullAlways, {0, 0, -10}, false, true},
        {"always subtree, out of view", eCullAlwaysSubtree, {0, 0, 10}, true, true},
        {"mode 5 is no mode: in view", 5, {0, 0, -10}, true, true},
        {"mode 5 is no mode: out of view", 5, {0, 0, 10}, true, false},
    };
    for (const Case& c : cases) {
        // A fresh scene for each row keeps modes, bins and flags from leaking into the next case.
        CullScene scene;
        scene.setMode(*scene.visual(scene.root.get(), "v", c.centre, c.bounded), c.mode);
        EXPECT_EQ(contains(scene.frame(), "v"), c.drawn) << c.what;
    }
}

// The three hiding modes on the group also suppress the child with mode 3, because the traversal
// never gets below the group. Mode 3 on the group covers only the group's own test, while the
// subtree mode also lifts the plane tests below it.
TEST(CullVisitor, AGroupsModeRulesItsWholeSubtree)
{
    struct Case
    {
        const char* what;
        int groupMode;
        Names drawn;
    };
    // Under the group: "in" in view, "out" behind the camera, "always" out of view with mode 3, "empty" in
    // view without a bound.
    const Case cases[] = {
        {"no mode", mscNoMode, {"always", "in"}},
        {"hidden", eCullHidden, {}},
        {"inactive", eCullInactive, {}},
        {"update only", eCullUpdateOnly, {}},
        {"always: the children are still tested", eCullAlways, {"always", "in"}},
        {"always subtree: no plane below, but bounds must not be empty",
         eCullAlwaysSubtree,
         {"always", "in", "out"}},
    };
    for (const Case& c : cases) {
        CullScene scene;
        QxNode* group = scene.group(scene.root.get(), "group");
        scene.setMode(*group, c.groupMode);
        scene.visual(group, "in", QxVec3f(0, 0, -10));
        scene.visual(group, "out", QxVec3f(0, 0, 10));
        scene.setMode(*scene.visual(group, "always", QxVec3f(0, 0, 10)), eCullAlways);
        // This one is expected in no row: even under an always subtree, a visual without a bound
        // and without a mode of its own is dropped.
        scene.visual(group, "empty", QxVec3f(0, 0, -10), false);
        Names drawn = scene.frame();
        // Children are visited last first, so the subtree row arrives as always, out, in. Sorting
        // lets the expected names be written alphabetically.
        std::sort(drawn.begin(), drawn.end());
        EXPECT_EQ(drawn, c.drawn) << c.what;
    }
}

TEST(CullVisitor, TheInnermostRenderContextWithABinChoosesIt)
{
    CullScene scene;
    QxNode* overlay = scene.group(scene.root.get(), "overlayGroup");
    scene.setBin(*overlay, "overlay");
    // The visual's own bin is the inner level and wins over the "overlay" bin of its group.
    scene.setBin(*scene.visual(overlay, "ownBin", QxVec3f(0, 0, -10)), "transparent");
    scene.visual(overlay, "inherited", QxVec3f(0, 0, -10));
    // A context without a bin inherits the bin of the level above.
    scene.visual(overlay, "binless", QxVec3f(0, 0, -10))->editRenderContext();
    scene.visual(scene.root.get(), "plain", QxVec3f(0, 0, -10));
    QxNode* background = scene.group(scene.root.get(), "backgroundGroup");
    scene.setBin(*background, "background");
    scene.visual(background, "back", QxVec3f(0, 0, -10));
    scene.frame();

    EXPECT_EQ(scene.binNames("transparent"), Names{"ownBin"});
    // "binless" was added after "inherited" and siblings are visited last first, so it leads.
    EXPECT_EQ(scene.binNames("overlay"), (Names{"binless", "inherited"}));
    EXPECT_EQ(scene.binNames("scene"), Names{"plain"});
    EXPECT_EQ(scene.binNames("background"), Names{"back"});
    EXPECT_EQ(scene.queue.getVisuals().size(), 5u);
    // Each context pushed on the way down must have been popped by the end of the traversal; a
    // leftover would colour the next cull.
    EXPECT_TRUE(scene.cull.getRenderContexts().isEmpty());

    // Without any render context on the way, visuals fall back to the "scene" bin.
    scene.root->setRenderContext(nullptr);
    // The group's context has to go too, or its children would still find "overlay". The contexts
    // of "ownBin" and the background group stay and keep working.
    overlay->setRenderContext(nullptr);
    scene.frame();
    // The root's children are visited from the last, so "plain" comes before the overlay group's
    // children. "binless" still has its context, but with no bin at any level it falls back as
    // well.
    EXPECT_EQ(scene.binNames("scene"), (Names{"plain", "binless", "inherited"}));
    EXPECT_EQ(scene.binNames("background"), Names{"back"});
    EXPECT_EQ(scene.binNames("transparent"), Names{"ownBin"});
}

TEST(CullVisitor, SiblingsAreVisitedLastFirstAndTheQueueFollowsTheBins)
{
    CullScene scene;
    QxNode* overlay = scene.group(scene.root.get(), "overlayGroup");
    scene.setBin(*overlay, "overlay");
    for (const char* name : {"first", "second", "third"})
        scene.visual(overlay, name, QxVec3f(0, 0, -10));
    QxNode* sceneGroup = scene.group(scene.root.get(), "sceneGroup");
    scene.visual(sceneGroup, "s1", QxVec3f(0, 0, -10));
    scene.visual(sceneGroup, "s2", QxVec3f(0, 0, -10));
    // The "scene" bin was added before "overlay", so its visuals come first. Both bins are
    // unsorted, so within each the names stand in visiting order, the reverse of how they were
    // added.
    EXPECT_EQ(scene.frame(), (Names{"s2", "s1", "third", "second", "first"}));
}

TEST(CullVisitor, OnlyTheEnabledChildrenOfASwitchAreCulled)
{
    CullScene scene;
    QxSwitch* choice = new QxSwitch();
    scene.root->addChild(choice);
    scene.visual(choice, "on", QxVec3f(0, 0, -10));
    scene.visual(choice, "off", QxVec3f(0, 0, -12));
    // Values go by child index, in the order of adding: 0 is "on" and 1 is "off". Both are in
    // view, so only the switch can keep the second one out.
    choice->setValue(0, true);
    choice->setValue(1, false);
    EXPECT_EQ(scene.frame(), Names{"on"});
}

TEST(CullVisitor, TheDepthRangeCoversWhatWasDrawnWithFloors)
{
    struct Sphere
    {
        float depth;
        float radius;
        int mode;
    };
    struct Case
    {
        const char* what;
        std::vector<Sphere> drawn;
        float minDepth;
        float maxDepth;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // The range runs from depth minus radius to depth plus radius: 10 - 1 = 9 and 40 + 2 = 42. The
    // third row ends at 0.6, raised to 1; the fourth starts at -1.5, raised to 0.01. With nothing
    // counted the starting values remain, and the far floor of 1 is not applied. The third sphere
    // lies wholly before the near plane at 1, so it needs the always mode to be drawn.
    const Case cases[] = {
        {"nothing drawn", {}, inf, 0.1f},
        {"the nearest and the farthest surface", {{10, 1, mscNoMode}, {40, 2, mscNoMode}}, 9.0f, 42.0f},
        {"far at least 1", {{0.5f, 0.1f, eCullAlways}}, 0.4f, 1.0f},
        {"near at least 0.01", {{0.5f, 2.0f, eCullAlways}}, 0.01f, 2.5f},
    };
    for (const Case& c : cases) {
        CullScene scene;
        int i = 0;
        for (const Sphere& sphere : c.drawn) {
            QxVisual* visual =
                scene.visual(scene.root.get(), "v" + std::to_string(i++), QxVec3f(0, 0, -sphere.depth));
            // Replaces the helper's box by a sphere, whose nearest and farthest depths follow
            // directly from its radius.
            visual->setLocalBound(new QxBoundingSphere(QxVec3f(0, 0, 0), sphere.radius));
            scene.setMode(*visual, sphere.mode);
        }
        // Drawn without a bound, it does not count.
        scene.setMode(*scene.visual(scene.root.get(), "unbounded", QxVec3f(0, 0, -70), false), eCullAlways);
        // The extra one is "unbounded". It is drawn at depth 70, and had it counted, no maximum
        // below 70 could come out.
        EXPECT_EQ(scene.frame().size(), c.drawn.size() + 1) << c.what;
        EXPECT_FLOAT_EQ(scene.cull.mMinDepth, c.minDepth) << c.what;
        EXPECT_FLOAT_EQ(scene.cull.mMaxDepth, c.maxDepth) << c.what;
    }
}

TEST(CullVisitor, ResetKeepingTheFrameEmptiesOnlyTheQueue)
{
    CullScene scene;
    scene.visual(scene.root.get(), "v", QxVec3f(0, 0, -10));
    scene.frame();
    const float minDepth = scene.cull.mMinDepth;
    scene.cull.reset(true);
    EXPECT_TRUE(scene.queue.getVisuals().empty());
    EXPECT_EQ(scene.binNames("scene"), Names{"v"}) << "the bins keep the last cull for picking";
    // Compared exactly, since a value that was kept must not differ even by rounding.
    EXPECT_EQ(scene.cull.mMinDepth, minDepth);
    // No traversal ran since the reset, so the name can only come back from the bins.
    scene.cull.flush();
    EXPECT_EQ(CullScene::namesOf(scene.queue), Names{"v"});
}

TEST(CullVisitor, DisabledCullingDrawsEverythingItsModesAllow)
{
    CullScene scene;
    QxNode* group = scene.group(scene.root.get(), "group");
    scene.setBin(*group, "overlay");
    scene.visual(group, "behind", QxVec3f(0, 0, 10));
    scene.setMode(*scene.visual(group, "inactive", QxVec3f(0, 0, -10)), eCullInactive);
    // Runs the transform and update passes. The cull is then repeated by hand, because frame()
    // would switch culling on again.
    scene.frame();
    scene.cull.setCullingEnabled(false);
    scene.cull.reset(false);
    scene.root->accept(scene.cull);
    scene.cull.flush();
    // Groups hand no render context down: the visual goes to the fallback bin.
    EXPECT_EQ(scene.binNames("scene"), Names{"behind"});
    EXPECT_TRUE(scene.binNames("overlay").empty());
}

TEST(CullVisitor, CullingClearsTheContextFlagsOfWhatItVisits)
{
    CullScene scene;
    QxNode* group = scene.group(scene.root.get(), "group");
    QxVisual* inView = scene.visual(group, "in", QxVec3f(0, 0, -10));
    QxNode* hidden = scene.group(scene.root.get(), "hidden");
    scene.setMode(*hidden, eCullHidden);
    QxVisual* underHidden = scene.visual(hidden, "under", QxVec3f(0, 0, -10));
    scene.frame();
    EXPECT_FALSE(scene.root->isContextDirty());
    EXPECT_FALSE(group->isContextDirty());
    EXPECT_FALSE(inView->isContextDirty());
    EXPECT_FALSE(hidden->isContextDirty());
    // The hidden group itself is visited and its flag cleared, but the traversal stops there, so
    // its child keeps the flag it had before the frame.
    EXPECT_TRUE(underHidden->isContextDirty()) << "a hidden subtree is not visited";

    inView->setContext(scene.tags.getOrCreateTag("query"), new QxIntContext(1));
    inView->setContextDirty(true);
    // The change was made two levels down, so the flag must have been carried up through the group
    // to the root.
    EXPECT_TRUE(scene.root->isContextDirty());
}

TEST(CullVisitor, TaggedGroupsRecordTheirBoundsForInspectionWhenAsked)
{
    CullScene scene;
    QxNode* parent = scene.group(scene.root.get(), "parent");
    // The parent is moved along z and the visual along x, so a record paired with the wrong
    // transform misses the expected (1, 0, -10) on at least one axis.
    parent->editLocalTransform().setTranslation(QxVec3f(0, 0, -10));
    parent->setWorldTransformDirty(true, true);
    QxNode* group = scene.group(parent, "group");
    scene.visual(group, "v", QxVec3f(1, 0, 0));
    for (const char* tag : {"debuglocalupdatebounds", "debugupdatebounds", "debuglocalbounds",
                            "debugparentlocalbounds", "debugworldbounds"})
        group->setTag(scene.tags.getOrCreateTag(tag), true);
    // Off by default: every point carries one of these tags, and the frames that show no debug bounds must
    // not pay for copying them.
    scene.frame();
    EXPECT_TRUE(scene.cull.getDebugBounds().empty());

    scene.cull.setRecordingDebugBounds(true);
    scene.frame();
    const auto& records = scene.cull.getDebugBounds();
    // One record for each of the five tags on the group. This has to be an assertion that stops
    // the test, since the loop below would pass without checking anything on an empty list.
    ASSERT_EQ(records.size(), 5u);
    // Each record's bound, carried by its transform, lies around the visual in the world.
    for (const auto& record : records) {
        // Transforming changes the bound in place, so a clone is moved and the record stays as the
        // cull left it.
        QxRefPtr<QxBound> placed(record.mBound->clone());
        placed->transform(record.mTransform);
        const QxVec3f centre = placed->getCenter();
        EXPECT_NEAR(centre[0], 1.0f, 1e-5f);
        EXPECT_NEAR(centre[2], -10.0f, 1e-5f);
    }
    // Recording is still switched on here; the reset alone empties the list.
    scene.cull.reset(false);
    EXPECT_TRUE(scene.cull.getDebugBounds().empty());
}

TEST(RenderContextStack, ABinOverridesItsAncestorsAndPopsRestoreThem)
{
    QxRefPtr<QxRenderBin> a(new QxUnsortedRenderBin()), b(new QxUnsortedRenderBin());
    // The stack is only checked for handing back the same pointer, so a plain counted object will
    // do as renderer data.
    QxRefPtr<QxRefCounted> data(new QxRefCounted());
    QxRefPtr<QxRenderContext> first(new QxRenderContext()), withB(new QxRenderContext()),
        empty(new QxRenderContext());
    first->setRenderBin(a.get());
    first->setRendererData(data.get());
    withB->setRenderBin(b.get());

    QxRenderContextStack stack;
    // Reading the current context is allowed on an empty stack and gives one without bin or data.
    EXPECT_EQ(stack.getCurrent().getRenderBin(), nullptr);
    stack.push(*first);
    EXPECT_EQ(stack.getCurrent().getRenderBin(), a.get());
    EXPECT_EQ(stack.getCurrent().getRendererData(), data.get());
    stack.push(*empty);
    EXPECT_EQ(stack.getCurrent().getRenderBin(), a.get()) << "a context without a bin inherits";
    stack.push(*withB);
    EXPECT_EQ(stack.getCurrent().getRenderBin(), b.get());
    EXPECT_EQ(stack.getCurrent().getRendererData(), data.get()) << "only the bin is taken from inner contexts";
    // Takes off withB, the innermost. The bin now comes from the first context again, through the
    // empty one that is still on top of it.
    stack.pop();
    EXPECT_EQ(stack.getCurrent().getRenderBin(), a.get());
    // These two pops remove the empty context and then the first, which brings the stack back to
    // its initial state.
    stack.pop();
    stack.pop();
    EXPECT_EQ(stack.getCurrent().getRenderBin(), nullptr);
    EXPECT_EQ(stack.getCurrent().getRendererData(), nullptr);
}
