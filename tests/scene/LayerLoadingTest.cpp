/*
 * Makes layers from XML elements and checks them against real archive files in a temporary folder.
 * The fixture writes the same small quadtree archive inside and outside the bundle folder;
 * makeHost() supplies a host whose relative paths start at the bundle, and create() sends an
 * element through that host's layer registry. The tests then look at the returned layer, its node
 * and the failures the host has gathered. Layer names and failures pile up per host, so table rows
 * that must start afresh get their own. Placing models is a separate call on a finished layer.
 */
#include "support/LayerTestHost.h"
#include "support/TempDir.h"

#include "animation/QxAnimationContext.h"
#include "animation/QxAnimationStack.h"
#include "application/loading/QxLayerDescription.h"
#include "layerdata/QxDataLayoutWriter.h"
#include "layerdata/QxRealArchive.h"
#include "layers/QxGradientLayer.h"
#include "layers/QxLayerLoader.h"
#include "layers/QxLayerRegistry.h"
#include "layers/QxSimpleLayer.h"
#include "layers/QxTerrainLayer.h"
#include "scene/QxNode.h"
#include "scene/QxUpdateVisitor.h"
#include "textures/QxTexture2D.h"
#include "tiles/QxPagedLOD.h"
#include "tiles/QxQuadtreeLayout.h"
#include "transforms/QxTransform.h"
#include "xml/QxXmlDocument.h"

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

// A bundle folder holding the configuration and a layer archive whose root is a quadtree layout.
class LayerLoadingTest : public ::testing::Test
{
protected:
    // The folders must exist before the archives are written, since opening an output stream does
    // not create them.
    LayerLoadingTest()
    {
        std::filesystem::create_directories(dir.file("bundle"));
        std::filesystem::create_directories(dir.file("outside"));
        writeLayout(dir.file("bundle/ground.bin"));
        // A valid archive outside the bundle, so that a refusal to read it can only come from
        // where it lies.
        writeLayout(dir.file("outside/ground.bin"));
    }

    // Returns void because the ASSERT macros leave the function with a plain return. The host
    // serves only to supply the manager for the writer. The writer is declared after the stream
    // and so is destroyed before it, and the file is closed when the function ends, ready for the
    // tests to read.
    void writeLayout(const std::string& path)
    {
        LayerTestHost host;
        QxRefPtr<QxQuadtreeLayout> layout(QxQuadtreeLayout::create(0, 1));
        layout->setRootSize(100.0f);
        std::ofstream file(path, std::ios::binary);
        QxDataLayoutWriter writer(layout.get(), &host.manager());
        ASSERT_TRUE(writer.begin(file));
        ASSERT_TRUE(writer.finish());
    }

    // A host whose configuration lies in the bundle folder.
    std::unique_ptr<LayerTestHost> makeHost()
    {
        auto host = std::make_unique<LayerTestHost>();
        // No configuration file is written; what matters is the folder in its path, from which
        // relative archive names are resolved.
        qxResolveResourcePath(host->mConfig, dir.file("bundle") + "/qx_config.xml");
        // The texture that a gradient layer's gradientTexture attribute can find by name.
        host->mTextures.addTexture("heat", new QxTexture2D(QxGraphicsTexture::eFormatEncoded, "heat.png"),
                                   "config");
        return host;
    }

    // Returns null when the registry refuses the element. The layer belongs to the registry, so
    // the pointer is good only as long as the host lives. The XML document ends with this call,
    // which is why loadModels() has to be given a newly parsed one.
    static QxLayer* create(LayerTestHost& host, const std::string& xml)
    {
        QxXmlDocument document(xml);
        std::string name;
        std::string type;
        document.getString("@name", name, "");
        document.getString("@type", type, "");
        return host.manager().getLayerRegistry()->createLayer({name, type, document}, &host.manager());
    }

    TempDir dir;
};

// The first child of the layer's node that is a paged LOD, passing over empty slots and other
// kinds of children; null if the layer has no node or no such child.
QxPagedLOD* layoutRoot(QxLayer& layer)
{
    QxNode* node = layer.getNode();
    for (unsigned i = 0; node && i < node->getNumChildren(); ++i)
        if (QxPagedLOD* root = node->getChild(int(i)) ? node->getChild(int(i))->asPagedLOD() : nullptr)
            return root;
    return nullptr;
}

} // namespace

// The registry makes layers from their elements, with the attribute defaults, and gives their node an
// animation context and stack.
TEST_F(LayerLoadingTest, LayersComeFromTheirElementsWithTheirDefaults)
{
    struct Case
    {
        const char* xml;
        const char* nodeName;
        // The square root of the LODFactor attribute: 4 gives 2, and the default corresponds to
        // 1.5. The load factor is treated the same way, 0.25 giving 0.5 and the default
        // corresponding to 0.8.
        float lodFactor;
        float loadFactor;
        // 0 when the policy is absent or unknown, 1 for eCamView, 2 for eWorldAxisZ.
        int distanceMode;
        bool noUnload;
        QxVec3f translation;
    };
    // A translation counts only with exactly three numbers: "1,2" and "1,2,3,4" both leave the
    // node at the origin instead of being filled up or cut, and the layer still loads.
    const Case cases[] = {
        {R"(<layer name="ground" type="QxSimpleLayer" archive="ground.bin"/>)", "QxSimpleLayer::ground",
         std::sqrt(1.5f), std::sqrt(0.8f), 0, false, QxVec3f(0, 0, 0)},
        {R"(<layer name="ground" type="QxSimpleLayer" archive="ground.bin" LODFactor="4" loadFactor="0.25"
                 distancePolicy="eWorldAxisZ" noUnload="on" translate="1,2,3"/>)",
         "QxSimpleLayer::ground", 2.0f, 0.5f, 2, true, QxVec3f(1, 2, 3)},
        {R"(<layer name="ground" type="QxSimpleLayer" archive="ground.bin" translate="1,2" distancePolicy="x"/>)",
         "QxSimpleLayer::ground", std::sqrt(1.5f), std::sqrt(0.8f), 0, false, QxVec3f(0, 0, 0)},
        {R"(<layer name="ground" type="QxSimpleLayer" archive="ground.bin" translate="1,2,3,4"/>)",
         "QxSimpleLayer::ground", std::sqrt(1.5f), std::sqrt(0.8f), 0, false, QxVec3f(0, 0, 0)},
        {R"(<layer name="ground" type="QxGradientLayer" archive="ground.bin" distancePolicy="eCamView"/>)",
         "QxGradientLayer::ground", std::sqrt(1.5f), std::sqrt(0.8f), 1, false, QxVec3f(0, 0, 0)},
        {R"(<layer name="ground" type="QxTerrainLayer" demArchive="ground.bin" translate="0,0,-5"/>)",
         "QxTerrainLayer::ground", std::sqrt(1.5f), std::sqrt(0.8f), 0, false, QxVec3f(0, 0, -5)},
    };
    for (const Case& c : cases) {
        // Every row names its layer "ground", and a registry refuses a name it already holds, so
        // each row needs its own host.
        std::unique_ptr<LayerTestHost> host = makeHost();
        QxLayer* layer = create(*host, c.xml);
        ASSERT_NE(layer, nullptr) << c.xml;
        EXPECT_EQ(layer->getName(), "ground");
        EXPECT_FLOAT_EQ(layer->getLODFactor(), c.lodFactor) << c.xml;
        EXPECT_FLOAT_EQ(layer->getLoadFactor(), c.loadFactor) << c.xml;
        QxNode* node = layer->getNode();
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getName(), c.nodeName);
        EXPECT_TRUE(node->hasContext(layer->getLayerNameTag()));
        EXPECT_NE(node->getContext(host->mTags.getOrCreateTag("animation")), nullptr) << c.xml;
        EXPECT_NE(node->getContext(host->mTags.getOrCreateTag("animationStack")), nullptr) << c.xml;
        QxPagedLOD* root = layoutRoot(*layer);
        ASSERT_NE(root, nullptr) << c.xml;
        EXPECT_EQ(root->getDistanceMode(), c.distanceMode) << c.xml;
        EXPECT_EQ(root->getNoUnload(), c.noUnload) << c.xml;
        EXPECT_TRUE(root->hasContext(layer->getLayerNameTag()));

        // The translation holds through the frames that run the node's animation stack.
        QxUpdateVisitor update(host->mTags, &host->mCamera);
        // With culling off, the outcome does not depend on where the host's camera stands.
        update.setCullingEnabled(false);
        update.beginFrame();
        node->accept(update);
        // Read after the traversal on purpose: an animation stack that did not know the
        // translation could have replaced it during the frame.
        EXPECT_EQ(node->getLocalTransform().getTranslation(), c.translation) << c.xml;
    }

    std::unique_ptr<LayerTestHost> host = makeHost();
    QxLayer* simple = create(*host, R"(<layer name="ground" type="QxSimpleLayer" archive="ground.bin"/>)");
    ASSERT_NE(simple, nullptr);
    EXPECT_TRUE(simple->getNode()->hasContext(host->mTags.getOrCreateTag("layerRoot")));
    EXPECT_EQ(static_cast<QxSimpleLayer*>(simple)->getLibrary(), nullptr);
    // Refused one after the other on the host that already holds "ground", so the first row fails
    // by its name alone, with an archive that is perfectly readable.
    const char* refused[] = {
        R"(<layer name="ground" type="QxSimpleLayer" archive="ground.bin"/>)", // the name is taken
        R"(<layer name="other" type="QxEmptyLayer" archive="ground.bin"/>)",   // no loader
        R"(<layer name="other" type="QxSimpleLayer" archive="missing.bin"/>)", // no archive
        R"(<layer name="other" type="QxSimpleLayer"/>)",
        R"(<layer name="other" type="QxGradientLayer" archive=""/>)",
    };
    for (const char* xml : refused)
        EXPECT_EQ(create(*host, xml), nullptr) << xml;
    // Refused elements must leave no trace in the registry, and the first layer must still be the
    // one registered under its name.
    ASSERT_EQ(host->manager().getLayerRegistry()->getLayers().size(), 1u);
    EXPECT_EQ(host->manager().getLayerRegistry()->getLayers()[0].get(), simple);

    QxLayer* gradient = create(*host, R"(<layer name="heat" type="QxGradientLayer" archive="ground.bin"
                                              spotPrefix="hot" gradientTexture="heat"/>)");
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(static_cast<QxGradientLayer*>(gradient)->getSpotPrefix(), "hot");
    EXPECT_EQ(static_cast<QxGradientLayer*>(gradient)->getGradientTexture(), host->mTextures.getTexture("heat"));
    // Differs from the simple layer above, whose library stays null when the element names none.
    EXPECT_NE(static_cast<QxGradientLayer*>(gradient)->getLibrary(), nullptr) << "made even without a path";
}

// Archive paths are read inside the bundle folder only: ".." may not climb out of it, and an absolute path
// must already lie in it.
TEST_F(LayerLoadingTest, ArchivePathsStayInTheBundleFolder)
{
    struct Case
    {
        const char* base;
        const char* path;
        bool accepted;
        const char* resolved;
    };
    // What counts is whether the path ever climbs above the base: "tiles/../ground.bin" goes down
    // and back up and stays inside, while "tiles/../../d/../x.bin" leaves at its second "..", and
    // coming back through "d" does not help. Absolute paths are compared by whole folder names, so
    // "/b/dx" is not inside "/b/d". A path that names the folder itself is refused, an empty one
    // is accepted as naming nothing. With an empty base, only relative paths that do not climb can
    // pass.
    const Case cases[] = {
        {"/b/d/", "ground.bin", true, "/b/d/ground.bin"},
        {"/b/d/", "tiles/../ground.bin", true, "/b/d/ground.bin"},
        {"/b/d", "tiles/ground.bin", true, "/b/d/tiles/ground.bin"},
        {"/b/d/", "/b/d/tiles/ground.bin", true, "/b/d/tiles/ground.bin"},
        {"/b/d/", "", true, ""},
        {"/b/d/", "../ground.bin", false, ""},
        {"/b/d/", "tiles/../../d/../x.bin", false, ""},
        {"/b/d/", "/etc/passwd", false, ""},
        {"/b/d/", "/b/dx/ground.bin", false, ""},
        {"/b/d/", "/b/d/../x.bin", false, ""},
        {"/b/d/", ".", false, ""},
        {"", "ground.bin", true, "ground.bin"},
        {"", "../ground.bin", false, ""},
        {"", "/ground.bin", false, ""},
    };
    for (const Case& c : cases) {
        // A start value that no row expects: it shows that the result is overwritten in every
        // case, with an empty string on refusal.
        std::string resolved = "unchanged";
        EXPECT_EQ(QxLayerLoader::resolvePath(c.base, c.path, resolved), c.accepted) << c.base << " " << c.path;
        EXPECT_EQ(resolved, c.resolved) << c.base << " " << c.path;
    }

    // The file outside exists, but is not read.
    std::unique_ptr<LayerTestHost> host = makeHost();
    EXPECT_EQ(create(*host, R"(<layer name="a" type="QxSimpleLayer" archive="../outside/ground.bin"/>)"), nullptr);
    EXPECT_EQ(create(*host, "<layer name=\"b\" type=\"QxSimpleLayer\" archive=\"" +
                                dir.file("outside/ground.bin") + "\"/>"),
              nullptr);
    // An absolute path is no reason for refusal in itself; this one lies in the bundle and loads.
    EXPECT_NE(create(*host, "<layer name=\"c\" type=\"QxSimpleLayer\" archive=\"" + dir.file("bundle/ground.bin") +
                                "\"/>"),
              nullptr);
    // Casting a null pointer gives null again, so the check on the next line still catches a layer
    // that was not made.
    QxTerrainLayer* terrain = static_cast<QxTerrainLayer*>(
        create(*host, R"(<layer name="d" type="QxTerrainLayer" demArchive="../outside/ground.bin"/>)"));
    ASSERT_NE(terrain, nullptr) << "a terrain without its DEM still loads";
    // The elevation archive object exists even after the refusal, but with neither root nor path,
    // so code using it has to check the root and not only the archive.
    EXPECT_EQ(terrain->getDemArchive()->getRoot(), nullptr);
    EXPECT_EQ(terrain->getDemArchive()->getPath(), "");
    // Each refusal is reported to the host, naming the archive's role and the path it was given.
    const std::vector<std::string> failures = host->failures();
    // One each for a, b and d, in the order of the calls; c loaded and adds none.
    ASSERT_EQ(failures.size(), 3u);
    EXPECT_EQ(failures[0], "the archive of the layer 'a' is not read: its path '../outside/ground.bin' leads out "
                           "of the bundle folder");
    EXPECT_EQ(failures[2], "the elevation archive of the layer 'd' is not read: its path '../outside/ground.bin' "
                           "leads out of the bundle folder");
}

// An archive that does not load is a failure reported to the host with the file and why, whether the layer
// is then left out (its own archive) or loads without it (its texture library). An empty path names no
// archive: nothing to report.
TEST_F(LayerLoadingTest, ArchivesThatDoNotLoadAreReportedWithTheFileAndWhy)
{
    const std::string bundle = dir.file("bundle");
    const std::uintmax_t size = std::filesystem::file_size(bundle + "/ground.bin");
    std::filesystem::copy_file(bundle + "/ground.bin", bundle + "/cut.bin");
    // One byte less is enough: the archive must be recognised as incomplete even when almost all
    // of it is there.
    std::filesystem::resize_file(bundle + "/cut.bin", size - 1);
    dir.write("bundle/empty.bin", "");
    // Content that is neither missing nor empty, but no archive either. The zero bytes are added
    // as a counted string, because a literal would end at the first of them.
    dir.write("bundle/text.bin", std::string("\x81\x84QSG9") + std::string(64, '\0'));
    // A folder with an archive's name: it exists, so a test for existence alone would let it
    // through.
    std::filesystem::create_directories(bundle + "/folder.bin");
    struct Case
    {
        const char* archive;
        std::string reason;
    };
    const Case cases[] = {
        {"missing.bin", "it does not exist"},
        {"folder.bin", "it is not a regular file"},
        {"empty.bin", "it is empty"},
        {"cut.bin", "it is cut short"},
        {"text.bin", "it holds no readable archive"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<LayerTestHost> host = makeHost();
        EXPECT_EQ(
            create(*host, std::string("<layer name=\"a\" type=\"QxSimpleLayer\" archive=\"") + c.archive + "\"/>"),
            nullptr)
            << c.archive;
        // Comparing the whole list also proves that a failure is reported just once, without
        // follow-up messages from later steps.
        EXPECT_EQ(host->failures(), std::vector<std::string>{"the archive of the layer 'a' does not load from " +
                                                             bundle + "/" + c.archive + ": " + c.reason});
    }

    std::unique_ptr<LayerTestHost> host = makeHost();
    EXPECT_NE(create(*host, R"(<layer name="b" type="QxSimpleLayer" archive="ground.bin" library="empty.bin"/>)"),
              nullptr);
    EXPECT_NE(create(*host, R"(<layer name="c" type="QxTerrainLayer" demArchive="ground.bin"/>)"), nullptr);
    // The single entry comes from layer b, which was made all the same. Layer c names nothing but
    // its elevation archive, and the paths it leaves out are not reported.
    EXPECT_EQ(host->failures(),
              std::vector<std::string>{"the texture library of the layer 'b' does not load from " + bundle +
                                       "/empty.bin: it is empty"});
}

// The "./model" children of a layer element (QxLayer::loadModels) place copies of the model library's prototypes
// in the layer; forced-visible ones under the persistent host nodes. A model without prototype is skipped.
TEST_F(LayerLoadingTest, ModelsOfTheElementArePlaced)
{
    std::unique_ptr<LayerTestHost> host = makeHost();
    std::filesystem::create_directories(dir.file("bundle/data"));
    QxRefPtr<QxVisual> chair(visualWithBatches(1));
    // Saved under "data" in the bundle, while the model element below says just "chair.bin": the
    // model manager looks for resources in that subfolder.
    ASSERT_TRUE(host->manager().saveFile(chair.get(), dir.file("bundle/data/chair.bin"), "bin"));
    // No x.bin is ever written, so "bad" gets no prototype and the count below is 1, not 2.
    QxXmlDocument models(R"(<models><model id="chair" resource="chair.bin"/><model id="bad" resource="x.bin"/>
                            </models>)");
    host->getModelManager()->load(models, "config");
    ASSERT_EQ(host->getModelManager()->getModelCount(), 1u);

    // Three cases in one element: a plain model, one that is forced visible, and "table", which
    // the library does not know.
    const std::string element = R"(<layer name="ground" type="QxSimpleLayer" archive="ground.bin">
                                      <model resource="chair"/>
                                      <model resource="chair" forceVisible="true"/>
                                      <model resource="table"/>
                                    </layer>)";
    QxLayer* layer = create(*host, element);
    ASSERT_NE(layer, nullptr);
    // Making the layer places nothing yet: the viewer places the models once the dataset's projection exists.
    auto placed = [&](const QxLayer::HostMap& hosts) {
        int count = 0;
        for (const auto& [ramp, entry] : hosts)
            for (const auto& child : entry.mNode->getChildren())
                count += child && child->hasTag(host->mTags.getOrCreateTag("qxmodel")) ? 1 : 0;
        return count;
    };
    EXPECT_EQ(placed(layer->getHostNodes()) + placed(layer->getPersistentHostNodes()), 0);
    layer->loadModels(QxXmlDocument(element));
    // Of the three model elements one lands here and one under the persistent hosts; "table" is
    // dropped without hindering the others.
    EXPECT_EQ(placed(layer->getHostNodes()), 1);
    EXPECT_EQ(placed(layer->getPersistentHostNodes()), 1);
    // The copy holds the prototype's visual under a node of its own (after the host's four tile slots).
    QxSpatial* slot = layer->getHostNodes().at(-1.0).mNode->getChild(4);
    QxNode* copy = slot ? slot->asNode() : nullptr;
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->getNumChildren(), 1u);
    EXPECT_NE(copy->getChild(0)->asVisual(), nullptr);
    EXPECT_NE(copy->getChild(0), chair.get());
}
