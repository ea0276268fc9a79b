#include "bounds/QxBoundingSphere.h"
#include "camera/QxCamera2.h"
#include "objects/QxVisual.h"
#include "renderbins/QxDepthSortedRenderBin.h"
#include "renderbins/QxDrawList.h"
#include "renderbins/QxProgramRenderBin.h"
#include "renderbins/QxRenderBinRegistry.h"
#include "renderbins/QxUnsortedRenderBin.h"
#include "renderer/QxGraphicsProgram.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechnique.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderstates/QxMaterialState.h"
#include "renderstates/QxStateSet.h"
#include "transforms/QxTransform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// A visual whose world bound is a unit sphere at `centre`.
QxRefPtr<QxVisual> visualAt(const std::string& name, const QxVec3f& centre, int zIndex = 0)
{
    QxRefPtr<QxVisual> visual(new QxVisual());
    visual->setName(name);
    visual->setWorldBound(new QxBoundingSphere(centre, 1.0f));
    visual->setZIndex(zIndex);
    return visual;
}

Names namesOf(const QxDrawList& list)
{
    Names names;
    for (const auto& visual : list.getVisuals())
        names.push_back(QxSpatial::fromRenderNode(visual.get())->getName());
    return names;
}

// The names of the visuals a bin hands out for picking (forEach).
Names namesOf(QxRenderBin& bin)
{
    Names names;
    bin.forEach([&names](QxRenderNode& node) { names.push_back(QxSpatial::fromRenderNode(&node)->getName()); });
    return names;
}

// The camera at the origin looks down -z: the depth of a point is -z.
struct CameraAtOrigin
{
    QxCamera2 camera{true};
};

} // namespace

TEST(RenderBinRegistry, UnknownNamesAndTypesGiveNothingAndTheFirstCreatorStays)
{
    QxRenderBinRegistry registry;
    EXPECT_EQ(registry.getBin("scene"), nullptr);
    EXPECT_EQ(registry.createBin("program"), nullptr);

    registry.registerBinType("sorted", &QxDepthSortedRenderBin::createFrontToBack);
    registry.registerBinType("sorted", &QxDepthSortedRenderBin::createBackToFront);
    QxRefPtr<QxRenderBin> bin(registry.createBin("sorted"));
    ASSERT_NE(bin, nullptr);
    EXPECT_EQ(static_cast<QxDepthSortedRenderBin*>(bin.get())->getSortMode(),
              QxDepthSortedRenderBin::eFrontToBack);
}

// The viewer's four bins: whatever order the cull adds in, a frame draws background, scene, transparent,
// overlay; removing a bin drops its items and its place in that order.
TEST(RenderBinRegistry, BinsDrawInRegistrationOrderWhateverTheCullOrder)
{
    QxRenderBinRegistry registry;
    registry.registerBinType("unsorted", &QxUnsortedRenderBin::create);
    registry.registerBinType("program", &QxProgramRenderBin::create);
    registry.registerBinType("backToFront", &QxDepthSortedRenderBin::createBackToFront);
    const char* const bins[][2] = {
        {"background", "unsorted"}, {"scene", "program"}, {"transparent", "backToFront"}, {"overlay", "unsorted"}};
    for (const auto& bin : bins)
        ASSERT_TRUE(registry.addBin(bin[0], registry.createBin(bin[1])));
    EXPECT_FALSE(registry.addBin("scene", registry.createBin("unsorted"))) << "bin names are unique";

    CameraAtOrigin view;
    const std::pair<const char*, const char*> added[] = {
        {"overlay", "o"}, {"transparent", "t"}, {"scene", "s"}, {"background", "b"}, {"overlay", "o2"}};
    for (const auto& [bin, name] : added)
        registry.getBin(bin)->add(visualAt(name, QxVec3f(0, 0, -5)).get(), &view.camera);

    QxDrawList queue;
    registry.drawBins(queue);
    EXPECT_EQ(namesOf(queue), (Names{"b", "s", "t", "o", "o2"}));

    QxRefPtr<QxVisual> held = visualAt("kept", QxVec3f(0, 0, -5));
    registry.getBin("transparent")->add(held.get(), &view.camera);
    EXPECT_EQ(held->getRefCount(), 2);
    EXPECT_TRUE(registry.removeBin("transparent"));
    EXPECT_FALSE(registry.removeBin("transparent"));
    EXPECT_EQ(held->getRefCount(), 1) << "a removed bin lets its items go";
    EXPECT_EQ(registry.getBin("transparent"), nullptr);
    queue.clear();
    registry.drawBins(queue);
    EXPECT_EQ(namesOf(queue), (Names{"b", "s", "o", "o2"}));

    registry.resetBins();
    queue.clear();
    registry.drawBins(queue);
    EXPECT_TRUE(queue.getVisuals().empty());
}

TEST(DepthSortedRenderBin, OrdersByZIndexThenByDepthAlongTheView)
{
    struct Visual
    {
        const char* name;
        float depth;
        int zIndex;
    };
    struct Case
    {
        const char* what;
        QxDepthSortedRenderBin::SortMode mode;
        std::vector<Visual> added;
        Names expected;
    };
    using Mode = QxDepthSortedRenderBin;
    const Case cases[] = {
        {"back to front: the farther first",
         Mode::eBackToFront,
         {{"near", 5, 0}, {"far", 50, 0}},
         {"far", "near"}},
        {"front to back: the nearer first", Mode::eFrontToBack, {{"far", 50, 0}, {"near", 5, 0}}, {"near", "far"}},
        {"back to front: a higher z-index first, even when nearer",
         Mode::eBackToFront,
         {{"far0", 50, 0}, {"near1", 5, 1}},
         {"near1", "far0"}},
        {"front to back: a lower z-index first, even when farther",
         Mode::eFrontToBack,
         {{"near1", 5, 1}, {"far0", 50, 0}},
         {"far0", "near1"}},
        {"back to front: behind the camera comes last within its z-index",
         Mode::eBackToFront,
         {{"behind", -3, 0}, {"front", 3, 0}, {"top", -10, 2}},
         {"top", "front", "behind"}},
        {"front to back: behind the camera comes first",
         Mode::eFrontToBack,
         {{"front", 3, 0}, {"behind", -3, 0}},
         {"behind", "front"}},
        {"negative z-indices sort as numbers",
         Mode::eBackToFront,
         {{"minus", 1, -1}, {"zero", 1, 0}, {"plus", 1, 1}},
         {"plus", "zero", "minus"}},
    };
    CameraAtOrigin view;
    for (const Case& c : cases) {
        QxRefPtr<QxDepthSortedRenderBin> bin(new QxDepthSortedRenderBin(c.mode));
        for (const Visual& v : c.added)
            bin->add(visualAt(v.name, QxVec3f(0.3f, -0.2f, -v.depth), v.zIndex).get(), &view.camera);
        QxDrawList queue;
        bin->draw(queue);
        EXPECT_EQ(namesOf(queue), c.expected) << c.what;
        EXPECT_EQ(namesOf(*bin), c.expected) << c.what << ": picking sees the drawing order";
    }
}

// Many visuals share their z-index and depth (the points of a map, labels at one spot): the bin puts
// them in the order sorting its items by the pair of keys gives, in both modes, with enough items for the
// sort to partition rather than only insert.
TEST(DepthSortedRenderBin, EqualKeysComeOutAsSortingTheItemsByTheirKeysDoes)
{
    CameraAtOrigin view;
    for (const auto mode : {QxDepthSortedRenderBin::eBackToFront, QxDepthSortedRenderBin::eFrontToBack}) {
        QxRefPtr<QxDepthSortedRenderBin> bin(new QxDepthSortedRenderBin(mode));
        std::vector<QxRefPtr<QxVisual>> visuals;
        std::srand(7);
        for (int i = 0; i < 300; ++i) {
            const float depth = float(std::rand() % 7 - 2) * 1.5f;
            visuals.push_back(visualAt("v" + std::to_string(i), QxVec3f(0, 0, -depth), std::rand() % 3 - 1));
            bin->add(visuals.back().get(), &view.camera);
        }
        // The same items, as a plain sort of the (visual, depth) pairs orders them: once for the draw, and
        // again for the picking that follows it.
        auto expectedItems = bin->getItems();
        const bool backToFront = mode == QxDepthSortedRenderBin::eBackToFront;
        const auto sortAndName = [backToFront, &expectedItems] {
            std::sort(expectedItems.begin(), expectedItems.end(), [backToFront](const auto& a, const auto& b) {
                const std::int32_t za = a.mVisual->getDrawZIndex(), zb = b.mVisual->getDrawZIndex();
                return backToFront ? za > zb || (za == zb && a.mDepth > b.mDepth)
                                   : za < zb || (za == zb && a.mDepth < b.mDepth);
            });
            Names names;
            for (const auto& item : expectedItems)
                names.push_back(QxSpatial::fromRenderNode(item.mVisual.get())->getName());
            return names;
        };
        QxDrawList queue;
        bin->draw(queue);
        EXPECT_EQ(namesOf(queue), sortAndName()) << "mode " << mode;
        EXPECT_EQ(namesOf(*bin), sortAndName()) << "mode " << mode << ": picking sorts again";
    }
}

// Unlike depths, z-indices count as they are when the bin sorts: set after the visuals were added, between
// a draw and the picking that follows it, or between two adds.
TEST(DepthSortedRenderBin, ZIndicesAreThoseOfTheVisualsWhenTheBinSorts)
{
    CameraAtOrigin view;
    QxRefPtr<QxDepthSortedRenderBin> bin(new QxDepthSortedRenderBin(QxDepthSortedRenderBin::eBackToFront));
    QxRefPtr<QxVisual> near = visualAt("near", QxVec3f(0, 0, -5));
    QxRefPtr<QxVisual> far = visualAt("far", QxVec3f(0, 0, -50));
    QxRefPtr<QxVisual> mid = visualAt("mid", QxVec3f(0, 0, -20));
    bin->add(near.get(), &view.camera);
    bin->add(far.get(), &view.camera);

    near->setZIndex(1);
    QxDrawList queue;
    bin->draw(queue);
    EXPECT_EQ(namesOf(queue), (Names{"near", "far"})) << "set after the adds";

    far->setZIndex(2);
    EXPECT_EQ(namesOf(*bin), (Names{"far", "near"})) << "set after the draw, before the picking";

    // Set on a visual already in the bin, then another added: the later add does not make the earlier
    // z-index hold.
    near->setZIndex(4);
    mid->setZIndex(3);
    bin->add(mid.get(), &view.camera);
    queue.clear();
    bin->draw(queue);
    EXPECT_EQ(namesOf(queue), (Names{"near", "mid", "far"})) << "set between two adds";

    bin->reset();
    near->setZIndex(0);
    bin->add(near.get(), &view.camera);
    bin->add(far.get(), &view.camera);
    far->setZIndex(0);
    queue.clear();
    bin->draw(queue);
    EXPECT_EQ(namesOf(queue), (Names{"far", "near"})) << "after a reset";
}

TEST(DepthSortedRenderBin, DepthIsTakenWhenAddedAlongTheCameraDirection)
{
    QxCamera2 camera(true);
    camera.setPosition(QxVec3f(10, 0, 0));
    camera.setOrientation(QxVec3f(1, 0, 0), QxVec3f(0, 0, 1), QxVec3f(0, -1, 0));
    QxRefPtr<QxDepthSortedRenderBin> bin(new QxDepthSortedRenderBin(QxDepthSortedRenderBin::eBackToFront));
    // Off-axis offsets do not count, only the distance along the view direction.
    QxRefPtr<QxVisual> a = visualAt("a", QxVec3f(14, 100, 0));
    QxRefPtr<QxVisual> b = visualAt("b", QxVec3f(20, 0, -3));
    QxRefPtr<QxVisual> noBound(new QxVisual());
    noBound->setName("origin");
    noBound->editLocalTransform().setTranslation(QxVec3f(17, 0, 0));
    noBound->editWorldTransform() = noBound->getLocalTransform();
    noBound->setWorldBound(nullptr);
    // An empty bound still has a centre: a new visual's is the origin, behind this camera.
    QxRefPtr<QxVisual> empty(new QxVisual());
    empty->setName("empty");
    bin->add(a.get(), &camera);
    bin->add(b.get(), &camera);
    bin->add(noBound.get(), &camera);
    bin->add(empty.get(), &camera);

    // Moving a visual after it was added does not change its key.
    b->setWorldBound(new QxBoundingSphere(QxVec3f(0, 0, 0), 1.0f));
    QxDrawList queue;
    bin->draw(queue);
    EXPECT_EQ(namesOf(queue), (Names{"b", "origin", "a", "empty"}));
    std::map<std::string, float> depths;
    for (const auto& item : bin->getItems())
        depths[QxSpatial::fromRenderNode(item.mVisual.get())->getName()] = item.mDepth;
    EXPECT_FLOAT_EQ(depths["a"], 4.0f);
    EXPECT_FLOAT_EQ(depths["b"], 10.0f);
    EXPECT_FLOAT_EQ(depths["origin"], 7.0f) << "a visual without a bound is measured at its world origin";
    EXPECT_FLOAT_EQ(depths["empty"], -10.0f);
}

namespace {

// One technique per program, with an optional material on its pass; visuals draw it through their first
// batch.
struct ProgramScene
{
    QxRefPtr<QxGraphicsProgram> programA{new QxGraphicsProgram()};
    QxRefPtr<QxGraphicsProgram> programB{new QxGraphicsProgram()};
    QxRefPtr<QxMaterialState> red{new QxMaterialState()};
    QxRefPtr<QxMaterialState> blue{new QxMaterialState()};

    QxRefPtr<QxRenderingTechnique> technique(QxGraphicsProgram* program, QxMaterialState* material)
    {
        QxRefPtr<QxRenderingTechnique> technique(new QxRenderingTechnique(1, "t"));
        QxRefPtr<QxStateSet> pass(new QxStateSet());
        pass->setProgram(program);
        pass->setMaterialState(material);
        technique->setPassStateSet(0, pass.get());
        return technique;
    }

    QxRefPtr<QxVisual> visual(const std::string& name, QxRenderingTechniqueInstance* instance)
    {
        QxRefPtr<QxModel> model(new QxModel());
        QxRefPtr<QxRenderBatch> batch(new QxRenderBatch());
        batch->setTechnique(instance);
        model->addRenderBatch(batch.get());
        QxRefPtr<QxVisual> visual(new QxVisual(model.get()));
        visual->setName(name);
        return visual;
    }
};

} // namespace

TEST(ProgramRenderBin, VisualsSharingAProgramAndMaterialAreDrawnTogether)
{
    ProgramScene scene;
    QxRefPtr<QxRenderingTechnique> aRed = scene.technique(scene.programA.get(), scene.red.get());
    QxRefPtr<QxRenderingTechnique> aBlue = scene.technique(scene.programA.get(), scene.blue.get());
    QxRefPtr<QxRenderingTechnique> bRed = scene.technique(scene.programB.get(), scene.red.get());

    // An instance whose own first pass names another program wins over its technique's.
    QxRefPtr<QxRenderingTechniqueInstance> overridden(bRed->createInstance());
    overridden->getPassStateSet(0)->setProgram(scene.programA.get());
    overridden->getPassStateSet(0)->setMaterialState(scene.blue.get());
    // An instance whose passes hold no program of their own draws with its technique's.
    QxRefPtr<QxRenderingTechniqueInstance> plain(aRed->createInstance());
    ASSERT_EQ(plain->getPassStateSet(0)->getProgram(), scene.programA.get());

    struct Added
    {
        const char* name;
        QxRefPtr<QxRenderingTechniqueInstance> instance;
        const char* group;
    };
    const Added added[] = {
        {"aRed1", aRed->createInstance(), "A red"},
        {"bRed1", bRed->createInstance(), "B red"},
        {"aBlue1", aBlue->createInstance(), "A blue"},
        {"aRed2", aRed->createInstance(), "A red"},
        {"bRed2", bRed->createInstance(), "B red"},
        {"over", overridden, "A blue"},
        {"aRed3", plain, "A red"},
        {"none", nullptr, "none"},
        {"aBlue2", aBlue->createInstance(), "A blue"},
    };
    QxRefPtr<QxProgramRenderBin> bin(new QxProgramRenderBin());
    std::map<std::string, std::string> groupOf;
    for (const Added& a : added) {
        bin->add(scene.visual(a.name, a.instance.get()).get(), nullptr);
        groupOf[a.name] = a.group;
    }
    // A visual without a model is keyed like one without a technique.
    QxRefPtr<QxVisual> empty(new QxVisual());
    empty->setName("empty");
    bin->add(empty.get(), nullptr);
    groupOf["empty"] = "none";

    QxDrawList queue;
    bin->draw(queue);
    const Names drawn = namesOf(queue);
    ASSERT_EQ(drawn.size(), groupOf.size());
    // Each group is one run: once left, it never comes back.
    std::vector<std::string> runs;
    for (const std::string& name : drawn)
        if (runs.empty() || runs.back() != groupOf[name])
            runs.push_back(groupOf[name]);
    EXPECT_EQ(runs.size(), 4u) << ::testing::PrintToString(drawn);
    // Programs are grouped before materials: the two A groups are neighbours.
    const auto a1 = std::find(runs.begin(), runs.end(), "A red");
    const auto a2 = std::find(runs.begin(), runs.end(), "A blue");
    EXPECT_EQ(std::abs(int(a1 - a2)), 1) << ::testing::PrintToString(runs);

    EXPECT_EQ(namesOf(*bin), drawn);
    // The groups come in the order their programs and materials were made, whatever their addresses, and each
    // keeps the order its visuals were added in: blended draws come in the same order on every run.
    EXPECT_EQ(drawn,
              (Names{"none", "empty", "aRed1", "aRed2", "aRed3", "aBlue1", "over", "aBlue2", "bRed1", "bRed2"}));
}
