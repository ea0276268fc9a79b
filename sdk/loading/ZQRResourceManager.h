#pragma once
#include "sdk/framework/ZQRComponent.h"
#include "sdk/loading/ZQRTexture.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QxITextureManager;
class ZQRBundleManifest;
class ZQRBundleReadySignal;
class ZQRComponentRegistry;
class ZQRMapLoadedSignal;
class ZQRSceneView;
class ZQRStateMachine;

namespace platform {
struct Color;
struct Image;
} // namespace platform

// Where the screens and markers get their pictures ("resourceManager" in the state machine's description):
// an image by name or web address, the same recoloured with three theme colours (ZQRImage::convertRGBLayers),
// or an engine texture made from either. Every result is cached for the life of the component under its
// name, or under the combined key of a recoloured one (combinedKey), and nothing is evicted.
//
// A name is looked up, in order, in the unpacked map bundle's resources folder (known from
// ZQRBundleReadySignal), in the SDK's resource bundle (ZQRMapView::getBundle) and in the host program's
// own folder (the executable's); the first picture found wins. Names come from downloaded place data too,
// so a name only ever resolves inside one of those folders: an absolute path, a ".." component, or a
// symbolic link leading out of the folder finds nothing there. A name without extension is the PNG of that
// name, preferring the "@2x" or "@3x" variant that matches the main screen's scale (the picture then has
// that scale). A name found in no folder is fetched when it is an http or https address, through the HTTP
// transport on its worker; the picture is decoded there and comes back on the main loop, which calls back
// and then caches it. A name found nowhere, a failed or non-2xx download, or bytes that are no picture end
// without a callback: callers keep their blank texture or previous image.
//
// Textures are made only once the map is loaded (ZQRMapLoadedSignal gives the engine's texture manager, and
// the choreographer's "sceneView" child must be known): a texture request made before never calls back. A
// texture of a picture that is missing or cannot be encoded is cached and delivered empty.
//
// Callbacks run on the main thread. Image callbacks always come in a later turn of the main loop than the
// request (also for a cached image); a cached texture, or a cached recoloured image, is delivered within
// the call. A callback still waiting when the component is destroyed is never called. Main thread only.
class ZQRResourceManager : public ZQRComponent, public std::enable_shared_from_this<ZQRResourceManager>
{
public:
    static constexpr std::string_view mscClassName = "ZQRResourceManager";
    // The most bytes a downloaded picture may have.
    static constexpr std::uint64_t mscMaxDownloadBytes = 32u << 20;

    using ImagePtr = std::shared_ptr<const platform::Image>;
    // Receives the picture; null only where an operation says "none".
    using ImageCallback = std::function<void(const ImagePtr& image)>;
    using TextureRef = QxEngine::QxRefPtr<QxEngine::QxITexture>;
    // Receives the texture, which may be empty.
    using TextureCallback = std::function<void(const TextureRef& texture)>;

    ZQRResourceManager(ZQRMapView* mapView, const nlohmann::json& element);
    // Empties every cached engine texture first (the engine still exists then), then the caches.
    ~ZQRResourceManager() override;
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    // Takes the engine's texture manager and, when the map view's state machine has a "uiChoreographer"
    // with a "sceneView" child, that child. A different texture manager (another engine) drops the textures
    // made with the previous one.
    void handleMapLoaded(const ZQRMapLoadedSignal& signal);
    // Keeps the bundle's manifest: its resources folder is the first place a name is looked up.
    void handleBundleReady(const ZQRBundleReadySignal& signal);

    // The picture of a name or web address. An empty name does nothing.
    void getImage(const std::string& name, ImageCallback callback);
    // The picture recoloured; none when the picture exists but cannot be recoloured. A picture found
    // nowhere never calls back.
    void getImage(const std::string& name, const platform::Color& foreground, const platform::Color& background,
                  const platform::Color& stroke, ImageCallback callback);
    // The engine texture of the picture; see the class comment for when it comes.
    void getTexture(const std::string& name, TextureCallback callback);
    // The engine texture of the recoloured picture, cached under the combined key.
    void getTexture(const std::string& name, const platform::Color& foreground, const platform::Color& background,
                    const platform::Color& stroke, TextureCallback callback);
    // The shared one-by-one transparent texture markers show until their icon arrives; made at the first
    // call; empty before the map is loaded.
    TextureRef getTextureEmpty();

    // The name followed by "_" and the hexadecimal codes (ZQRColor::hexColorCode) of the foreground,
    // background and stroke colours: the cache key of a recoloured picture or texture.
    static std::string combinedKey(const std::string& name, const platform::Color& foreground,
                                   const platform::Color& background, const platform::Color& stroke);
    // The canonical path of the regular file `name` names inside `folder`: none for an empty or absolute
    // name, one with a ".." component, a missing file, or a file whose canonical path (symbolic links
    // followed) is not below the canonical folder.
    static std::optional<std::string> resolveInside(const std::string& folder, const std::string& name);
    // The picture `name` names in the folder (see the class comment for names without extension and the
    // scale variants); null when there is none inside the folder or it does not decode.
    static ImagePtr imageNamed(const std::string& folder, const std::string& name);
    // The choreographer's "sceneView" child in the machine; null without either.
    static std::shared_ptr<ZQRSceneView> sceneViewOf(const ZQRStateMachine* machine);

    QxITextureManager* getMQxTextureManager() const { return mQxTextureManager; }
    void setMQxTextureManager(QxITextureManager* manager) { mQxTextureManager = manager; }
    // Textures are made only while a scene view is known. Held weakly: it belongs to the choreographer.
    std::shared_ptr<ZQRSceneView> getMSceneView() const { return mSceneView.lock(); }
    void setMSceneView(const std::shared_ptr<ZQRSceneView>& sceneView) { mSceneView = sceneView; }
    const std::shared_ptr<ZQRBundleManifest>& getMBundleManifest() const { return mBundleManifest; }

private:
    void lookUpImage(const std::string& name, const ImageCallback& callback);
    ImagePtr findLocalImage(const std::string& name) const;
    void fetchImageFromURL(const std::string& name, ImageCallback callback);
    void deliverFetchedImage(std::uint64_t request, const std::string& name, const ImagePtr& image);
    ZQRTexture makeTexture(const ImagePtr& image);
    void releaseTextures();

    QxITextureManager* mQxTextureManager = nullptr;
    TextureRef mTextureEmpty;
    std::shared_ptr<ZQRBundleManifest> mBundleManifest;
    std::weak_ptr<ZQRSceneView> mSceneView;
    std::map<std::string, ImagePtr> mImageCache;
    std::map<std::string, ImagePtr> mImageColoredCache;
    std::map<std::string, ZQRTexture> mTextureCache;
    // The callbacks of downloads under way, by request number: they stay on the main thread, and a
    // destroyed manager drops them.
    std::map<std::uint64_t, ImageCallback> mPendingFetches;
    std::uint64_t mNextFetch = 1;
};
