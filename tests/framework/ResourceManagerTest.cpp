// The resource manager: where a name is looked up and what it may not reach, caching, the recolouring of
// layered icons, pictures fetched over HTTP, and engine textures that exist only once the map is loaded.
#include "framework/ProbeComponents.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"
#include "support/TestEngine.h"

#include "framework/ZQRMapView.h"
#include "platform/drawing/Color.h"
#include "platform/drawing/Image.h"
#include "platform/runtime/RunLoop.h"
#include "renderer/QxITexture.h"
#include "sdk/bundles/ZQRBundleManifest.h"
#include "sdk/bundles/ZQRBundleReadySignal.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateMachine.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/loading/ZQRResourceManager.h"
#include "sdk/loading/ZQRSceneView.h"
#include "sdk/utilities/ZQRImage.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using platform::Color;
using platform::Image;
using platform::RunLoop;
using ImagePtr = ZQRResourceManager::ImagePtr;
using TextureRef = ZQRResourceManager::TextureRef;

namespace {

// A picture of one colour, written as a PNG.
void writeSolidPng(const std::string& path, int width, int height, const Color& color)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(platform::writePng(Image::solid(color, width, height), path)) << path;
}

class ResourceManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = std::dynamic_pointer_cast<ZQRResourceManager>(ZQRComponentRegistry::shared().create(
            "ZQRResourceManager", &mView,
            {{"id", "resourceManager"}, {"handles", {{{"signal", "BundleReady"}}, {{"signal", "MapLoaded"}}}}}));
        ASSERT_NE(mManager, nullptr);
        mResources = mDir.file("bundle/resources");
        std::filesystem::create_directories(mResources);
    }
    void TearDown() override
    {
        mManager.reset();
        RunLoop::main().runUntilIdle();
    }

    // The map bundle at mDir/bundle becomes ready: its resources folder is mResources.
    void bundleReady()
    {
        auto manifest = std::make_shared<ZQRBundleManifest>(mDir.file("bundle"), 0);
        ASSERT_EQ(manifest->getMResourcePath(), std::filesystem::canonical(mResources).string());
        ZQRNotificationCenter::postSyncNotificationWithSignal(
            std::make_shared<ZQRBundleReadySignal>(manifest, nullptr, "bundle"), &mView);
    }

    // Every picture delivered for the name, after the main loop has run dry.
    std::vector<ImagePtr> imagesOf(const std::string& name)
    {
        std::vector<ImagePtr> delivered;
        mManager->getImage(name, [&delivered](const ImagePtr& image) { delivered.push_back(image); });
        EXPECT_TRUE(delivered.empty()) << name << ": delivered within the call";
        RunLoop::main().runUntilIdle();
        return delivered;
    }

    TempDir mDir;
    std::string mResources;
    ZQRMapView mView{ZQRMapView::WithoutLoad{}};
    std::shared_ptr<ZQRResourceManager> mManager;
};

} // namespace

TEST_F(ResourceManagerTest, TheMapBundleComesBeforeTheSdkBundleAndNamesFoundNowhereNeverCallBack)
{
    // Before any bundle is ready, the SDK's own compass icon (40 points) at the screen's scale 1.
    std::vector<ImagePtr> images = imagesOf("icon_compass");
    ASSERT_EQ(images.size(), 1u);
    ASSERT_NE(images[0], nullptr);
    EXPECT_EQ(images[0]->mWidth, 40);
    EXPECT_EQ(images[0]->mScale, 1.0);

    // A map bundle with its own compass wins, for a manager that has not cached the SDK's one yet.
    writeSolidPng(mResources + "/icon_compass.png", 3, 2, {1, 0, 0, 1});
    writeSolidPng(mResources + "/double@2x.png", 4, 4, {0, 1, 0, 1});
    mManager = std::dynamic_pointer_cast<ZQRResourceManager>(ZQRComponentRegistry::shared().create(
        "ZQRResourceManager", &mView, {{"id", "resourceManager"}, {"handles", {{{"signal", "BundleReady"}}}}}));
    bundleReady();
    images = imagesOf("icon_compass");
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->mWidth, 3);
    EXPECT_EQ(images[0]->mHeight, 2);
    // A scale variant counts, and gives the picture its scale.
    images = imagesOf("double");
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->mScale, 2.0);
    EXPECT_EQ(images[0]->widthInPoints(), 2.0);

    EXPECT_TRUE(imagesOf("no_such_icon").empty());
    EXPECT_TRUE(imagesOf("").empty());
}

TEST_F(ResourceManagerTest, ACachedPictureIsNotReadAgain)
{
    bundleReady();
    writeSolidPng(mResources + "/cafe.png", 2, 2, {0, 0, 1, 1});
    const std::vector<ImagePtr> first = imagesOf("cafe.png");
    ASSERT_EQ(first.size(), 1u);
    std::filesystem::remove(mResources + "/cafe.png");
    // Still asynchronous, and the very same picture.
    const std::vector<ImagePtr> second = imagesOf("cafe.png");
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0], first[0]);

    // The recoloured picture is cached under its combined key: a cached one comes within the call.
    const Color fg{0, 1, 0, 1}, bg{1, 1, 1, 1}, stroke{0, 0, 0, 1};
    EXPECT_EQ(ZQRResourceManager::combinedKey("cafe.png", fg, bg, stroke), "cafe.png_#00FF00FF#FFFFFFFF#000000FF");
    std::vector<ImagePtr> recoloured;
    const auto keep = [&recoloured](const ImagePtr& image) { recoloured.push_back(image); };
    mManager->getImage("cafe.png", fg, bg, stroke, keep);
    RunLoop::main().runUntilIdle();
    ASSERT_EQ(recoloured.size(), 1u);
    ASSERT_NE(recoloured[0], nullptr);
    mManager->getImage("cafe.png", fg, bg, stroke, keep);
    ASSERT_EQ(recoloured.size(), 2u);
    EXPECT_EQ(recoloured[1], recoloured[0]);
    // Pure blue is the background layer: the picture is now white.
    EXPECT_EQ(std::vector<uint8_t>(recoloured[0]->pixel(0, 0), recoloured[0]->pixel(0, 0) + 4),
              (std::vector<uint8_t>{255, 255, 255, 255}));
}

TEST_F(ResourceManagerTest, NamesResolveOnlyInsideTheirFolder)
{
    bundleReady();
    writeSolidPng(mResources + "/icons/inside.png", 1, 1, {0, 1, 0, 1});
    const std::string outside = mDir.file("bundle/outside.png");
    writeSolidPng(outside, 1, 1, {1, 0, 0, 1});
    std::filesystem::create_symlink(outside, mResources + "/escape.png");
    std::filesystem::create_symlink(mResources + "/icons/inside.png", mResources + "/alias.png");
    std::filesystem::create_symlink(mDir.file("bundle"), mResources + "/up");

    const struct
    {
        std::string name;
        bool found;
    } cases[] = {
        {"icons/inside.png", true},
        {"alias.png", true},
        {"../outside.png", false},
        {"icons/../../outside.png", false},
        {"..", false},
        {outside, false},
        {"escape.png", false},
        {"up/outside.png", false},
        {"file://" + outside, false},
        {"ftp://127.0.0.1/outside.png", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(imagesOf(c.name).size(), c.found ? 1u : 0u) << c.name;
    EXPECT_EQ(ZQRResourceManager::resolveInside(mResources, "../outside.png"), std::nullopt);
    EXPECT_EQ(ZQRResourceManager::resolveInside(mResources + "/icons", "inside.png"),
              std::filesystem::canonical(mResources + "/icons/inside.png").string());
}

TEST(ResourceImages, RecolouringMixesTheLayersPerPixelAndKeepsAlpha)
{
    const Color stroke{1.0, 0.5, 0.25, 0.1};
    const Color foreground{0.2, 0.4, 0.6, 1.0};
    const Color background{0.5, 0.0, 1.0, 0.0};
    const struct
    {
        const char* what;
        std::array<uint8_t, 4> in;
        std::array<uint8_t, 4> out;
    } cases[] = {
        {"pure red is the stroke", {255, 0, 0, 255}, {255, 127, 63, 255}},
        {"a sum below 256 is not normalised", {100, 100, 0, 255}, {120, 90, 85, 255}},
        {"a sum of 400 is scaled by 255 / 400", {200, 200, 0, 255}, {153, 114, 108, 255}},
        {"half-transparent blue keeps its alpha", {0, 0, 255, 128}, {128, 0, 255, 128}},
        {"fully transparent stays so", {255, 255, 255, 0}, {0, 0, 0, 0}},
    };
    Image image(static_cast<int>(std::size(cases)), 1, 2.0);
    for (size_t i = 0; i < std::size(cases); ++i)
        std::copy(cases[i].in.begin(), cases[i].in.end(), image.pixel(static_cast<int>(i), 0));
    const Image result = ZQRImage::convertRGBLayers(image, foreground, background, stroke);
    ASSERT_EQ(result.mWidth, image.mWidth);
    EXPECT_EQ(result.mScale, 2.0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const uint8_t* pixel = result.pixel(static_cast<int>(i), 0);
        EXPECT_EQ((std::array<uint8_t, 4>{pixel[0], pixel[1], pixel[2], pixel[3]}), cases[i].out) << cases[i].what;
    }
    EXPECT_TRUE(ZQRImage::convertRGBLayers(Image(), foreground, background, stroke).isEmpty());
}

TEST_F(ResourceManagerTest, APictureFromTheWebComesOnTheMainLoopAndIsCachedAfter)
{
    TempDir served;
    // The server does not decode paths: the file has the name the encoded request asks for.
    writeSolidPng(served.file("pic%20one.png"), 5, 3, {0, 1, 0, 1});
    writeSolidPng(served.file("upper.png"), 2, 7, {0, 1, 0, 1});
    const std::string log = served.file("requests.log");
    LocalHttpServer server(served.file(""), {log, ""});

    const auto fetch = [this](const std::string& url) {
        std::vector<ImagePtr> delivered;
        bool onMain = true;
        mManager->getImage(url, [&](const ImagePtr& image) {
            onMain = onMain && RunLoop::main().isLoopThread();
            delivered.push_back(image);
        });
        RunLoop::main().runUntil([&delivered] { return !delivered.empty(); }, std::chrono::seconds(20));
        EXPECT_TRUE(onMain) << url;
        return delivered;
    };
    // The space is percent-encoded before the request goes out.
    std::vector<ImagePtr> images = fetch(server.url("pic one.png"));
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->mWidth, 5);
    // A second request is answered from the cache: the server hears the name once.
    const ImagePtr first = images[0];
    images = fetch(server.url("pic one.png"));
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0], first);
    // The scheme in capitals is a web address too.
    std::string upper = server.url("upper.png");
    upper.replace(0, 4, "HTTP");
    images = fetch(upper);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->mHeight, 7);

    std::ifstream lines(log);
    std::vector<std::string> requests;
    for (std::string line; std::getline(lines, line);)
        requests.push_back(line);
    EXPECT_EQ(requests, (std::vector<std::string>{"GET /pic%20one.png", "GET /upper.png"}));
}

TEST_F(ResourceManagerTest, TexturesAreMadeOnlyOnceTheMapIsLoaded)
{
    TestEngine engine(datasetsXml({{"d", {"a"}}}));
    std::vector<TextureRef> early;
    mManager->getTexture("icon_compass", [&early](const TextureRef& texture) { early.push_back(texture); });
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(early.empty());
    EXPECT_FALSE(mManager->getTextureEmpty());

    // The choreographer's scene view is the one that counts.
    registerProbeClasses();
    const nlohmann::json description = {
        {"machine", {{"initialState", "map"}, {"transitions", nlohmann::json::object()}}},
        {"components",
         {{{"class", "ZQRProbeComponent"},
           {"id", "uiChoreographer"},
           {"components", {{{"class", "ZQRSceneView"}, {"id", "sceneView"}}}}}}},
    };
    ZQRStateMachine machine(&mView, description);
    const std::shared_ptr<ZQRSceneView> sceneView = ZQRResourceManager::sceneViewOf(&machine);
    ASSERT_NE(sceneView, nullptr);
    EXPECT_EQ(sceneView, machine.getComponent("uiChoreographer")->getComponent("sceneView"));
    EXPECT_EQ(ZQRResourceManager::sceneViewOf(nullptr), nullptr);

    auto loaded = std::make_shared<ZQRMapLoadedSignal>(nullptr);
    loaded->setMQxApplication(&engine.application());
    ZQRNotificationCenter::postSyncNotificationWithSignal(loaded, &mView);
    EXPECT_EQ(mManager->getMQxTextureManager(), engine.engine().getTextureManager());
    // Without the view's machine the handler found no scene view: still no texture.
    mManager->getTexture("icon_compass", [&early](const TextureRef& texture) { early.push_back(texture); });
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(early.empty());

    mManager->setMSceneView(sceneView);
    std::vector<TextureRef> plain;
    mManager->getTexture("icon_compass", [&plain](const TextureRef& texture) { plain.push_back(texture); });
    RunLoop::main().runUntilIdle();
    ASSERT_EQ(plain.size(), 1u);
    ASSERT_TRUE(plain[0]);
    EXPECT_EQ(plain[0]->getWidth(), 40);
    // Cached: delivered within the call.
    mManager->getTexture("icon_compass", [&plain](const TextureRef& texture) { plain.push_back(texture); });
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain[1], plain[0]);
    EXPECT_TRUE(early.empty());

    // The recoloured texture of the same name is another one, cached under its key.
    std::vector<TextureRef> recoloured;
    const auto keep = [&recoloured](const TextureRef& texture) { recoloured.push_back(texture); };
    mManager->getTexture("icon_compass", {0, 1, 0, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, keep);
    RunLoop::main().runUntilIdle();
    ASSERT_EQ(recoloured.size(), 1u);
    ASSERT_TRUE(recoloured[0]);
    EXPECT_NE(recoloured[0], plain[0]);
    mManager->getTexture("icon_compass", {0, 1, 0, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, keep);
    ASSERT_EQ(recoloured.size(), 2u);
    EXPECT_EQ(recoloured[1], recoloured[0]);

    // The blank texture is made once.
    const TextureRef blank = mManager->getTextureEmpty();
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->getWidth(), 1);
    EXPECT_EQ(mManager->getTextureEmpty(), blank);

    // A name found nowhere gives no texture, and the manager's end leaves no callback behind.
    std::vector<TextureRef> missing;
    mManager->getTexture("no_such_icon", [&missing](const TextureRef& texture) { missing.push_back(texture); });
    mManager->getTexture("marker_position", [&missing](const TextureRef& texture) { missing.push_back(texture); });
    mManager.reset();
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(missing.empty());
}

TEST(ResourceManager, OnAMapViewTheSceneViewIsTheChoreographersChild)
{
    ZQRMapView view(platform::Rect{{0, 0}, {320, 480}});
    ZQRStateMachine* machine = view.getMStateMachine();
    ASSERT_NE(machine, nullptr);
    const auto manager = std::dynamic_pointer_cast<ZQRResourceManager>(machine->getComponent("resourceManager"));
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->getMSceneView(), nullptr);
    ZQRNotificationCenter::postSyncNotificationWithSignal(std::make_shared<ZQRMapLoadedSignal>(nullptr), &view);
    // The shipped description places the scene view under the choreographer once the choreographer exists.
    const std::shared_ptr<ZQRComponent> choreographer = machine->getComponent("uiChoreographer");
    const std::shared_ptr<ZQRComponent> expected =
        choreographer ? choreographer->getComponent("sceneView") : nullptr;
    EXPECT_EQ(manager->getMSceneView(), expected);
    RunLoop::main().runUntilIdle();
}
