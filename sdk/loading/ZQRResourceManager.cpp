/*
 * Turns a name or web address into a decoded picture, a recoloured copy or an engine texture. The
 * requests are layered: a texture request asks for a picture, a recoloured picture asks for the
 * plain one, and only that last step reads folders or starts a download; the caches are filled on
 * the way back. Pictures need no engine, while textures also need handleMapLoaded to have supplied
 * the texture manager and the scene view. Work that outlasts a call holds the component weakly and
 * ends silently once it is destroyed.
 */
#include "sdk/loading/ZQRResourceManager.h"

#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "application/QxITextureManager.h"
#include "foundation/QxBinaryBuffer.h"
#include "foundation/QxColor.h"
#include "framework/ZQRMapView.h"
#include "platform/drawing/Color.h"
#include "platform/drawing/Image.h"
#include "platform/network/HttpTransport.h"
#include "platform/runtime/RunLoop.h"
#include "platform/storage/Paths.h"
#include "platform/views/Screen.h"
#include "renderer/QxITexture.h"
#include "sdk/bundles/ZQRBundleManifest.h"
#include "sdk/bundles/ZQRBundleReadySignal.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRStateMachine.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/loading/ZQRSceneView.h"
#include "sdk/utilities/ZQRColor.h"
#include "sdk/utilities/ZQRHttpLimits.h"
#include "sdk/utilities/ZQRImage.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool startsWithNoCase(const std::string& text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

// Only these go to the network: a name from place data must not reach other schemes.
bool isWebAddress(const std::string& name)
{
    return startsWithNoCase(name, "http://") || startsWithNoCase(name, "https://");
}

// Percent-encodes every byte outside the characters a URL's query may hold as they are (letters, digits
// and !$&'()*+,-./:;=?@_~); "%" is encoded too, as a space is.
std::string percentEncodeForQuery(const std::string& text)
{
    static constexpr std::string_view allowed = "!$&'()*+,-./:;=?@_~";
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) && byte < 0x80) {
            encoded += c;
        } else if (allowed.find(c) != std::string_view::npos) {
            encoded += c;
        } else {
            // The high four bits pick the first digit and the low four the second: a space (0x20)
            // becomes "%20". The index comes from the unsigned byte, as a negative char would
            // point before the table.
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 0x0F];
        }
    }
    return encoded;
}

// The scale a file's "@2x" or "@3x" suffix (before the extension) gives; 1 without one.
double scaleOfFileName(const fs::path& path)
{
    const std::string stem = path.stem().string();
    for (int scale = 2; scale <= 3; ++scale) {
        const std::string suffix = "@" + std::to_string(scale) + "x";
        if (stem.size() > suffix.size() && stem.compare(stem.size() - suffix.size(), suffix.size(), suffix) == 0)
            return scale;
    }
    return 1.0;
}

// The picture scales to try for the main screen: its own (rounded, 1 to 3), then larger, then smaller.
// Scale 1 is the file without suffix.
std::vector<int> preferredScales()
{
    const double screen = platform::Screen::getMainScale();
    // lround has no defined result for NaN or infinity, so such a scale counts as 1. A screen of 2
    // gives the order 2, 3, 1: a larger picture is tried before a smaller one.
    const int own = std::clamp(static_cast<int>(std::lround(std::isfinite(screen) ? screen : 1.0)), 1, 3);
    std::vector<int> scales = {own};
    for (int scale = own + 1; scale <= 3; ++scale)
        scales.push_back(scale);
    for (int scale = own - 1; scale >= 1; --scale)
        scales.push_back(scale);
    return scales;
}

} // namespace

ZQRResourceManager::ZQRResourceManager(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{}

ZQRResourceManager::~ZQRResourceManager()
{
    releaseTextures();
    mImageCache.clear();
    mImageColoredCache.clear();
    mPendingFetches.clear();
    mQxTextureManager = nullptr;
}

void ZQRResourceManager::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRResourceManager>()
        .handles(&ZQRResourceManager::handleBundleReady)
        .handles(&ZQRResourceManager::handleMapLoaded);
}

// Drops the shared empty texture too, so getTextureEmpty makes its next one with the manager known
// by then. Pictures stay cached, as they do not depend on the engine.
void ZQRResourceManager::releaseTextures()
{
    for (auto& entry : mTextureCache)
        entry.second.setMTexture(TextureRef());
    mTextureCache.clear();
    mTextureEmpty = TextureRef();
}

void ZQRResourceManager::handleMapLoaded(const ZQRMapLoadedSignal& signal)
{
    QxITextureManager* manager = nullptr;
    if (QxApplication::QxIApplication* application = signal.getMQxApplication()) {
        if (QxEngine::QxIEngine* engine = application->getEngine())
            manager = engine->getTextureManager();
    }
    // A signal without application or engine gives null here, which also differs from an earlier
    // manager and so drops its textures. The same manager announced again keeps them.
    if (manager != mQxTextureManager)
        releaseTextures();
    mQxTextureManager = manager;
    const ZQRMapView* mapView = getMapView();
    if (std::shared_ptr<ZQRSceneView> sceneView = sceneViewOf(mapView ? mapView->getMStateMachine() : nullptr))
        mSceneView = sceneView;
}

void ZQRResourceManager::handleBundleReady(const ZQRBundleReadySignal& signal)
{
    mBundleManifest = signal.getMBundleManifest();
}

std::shared_ptr<ZQRSceneView> ZQRResourceManager::sceneViewOf(const ZQRStateMachine* machine)
{
    const std::shared_ptr<ZQRComponent> choreographer =
        machine ? machine->getComponent("uiChoreographer") : nullptr;
    if (!choreographer)
        return nullptr;
    return std::dynamic_pointer_cast<ZQRSceneView>(choreographer->getComponent("sceneView"));
}

std::string ZQRResourceManager::combinedKey(const std::string& name, const platform::Color& foreground,
                                            const platform::Color& background, const platform::Color& stroke)
{
    return name + "_" + ZQRColor::hexColorCode(foreground) + ZQRColor::hexColorCode(background) +
           ZQRColor::hexColorCode(stroke);
}

std::optional<std::string> ZQRResourceManager::resolveInside(const std::string& folder, const std::string& name)
{
    // A zero byte would end the path early at the system call, so the file opened could differ
    // from the name checked.
    if (folder.empty() || name.empty() || name.find('\0') != std::string::npos)
        return std::nullopt;
    const fs::path relative(name);
    if (relative.has_root_path())
        return std::nullopt;
    for (const fs::path& part : relative) {
        if (part == "..")
            return std::nullopt;
    }
    std::error_code error;
    // Both sides are made canonical, because a folder reached through a link would otherwise not
    // match its own files. With the error code, a missing path is reported instead of thrown.
    const fs::path base = fs::canonical(folder, error);
    if (error)
        return std::nullopt;
    const fs::path full = fs::canonical(base / relative, error);
    if (error || !fs::is_regular_file(full, error))
        return std::nullopt;
    // Component by component, so that "/a/bc" is not taken for a path below "/a/b".
    const auto [inBase, inFull] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
    // The folder's components must all match, and the file must have at least one more. For folder
    // /a/b, the file /a/b/c.png passes with c.png left over; /a/bc/c.png already differs at "b".
    if (inBase != base.end() || inFull == full.end())
        return std::nullopt;
    return full.string();
}

ZQRResourceManager::ImagePtr ZQRResourceManager::imageNamed(const std::string& folder, const std::string& name)
{
    if (folder.empty() || name.empty())
        return nullptr;
    const fs::path asGiven(name);
    const bool hasExtension = asGiven.has_extension() && asGiven.stem() != "";
    const std::string extension = hasExtension ? asGiven.extension().string() : std::string(".png");
    const std::string stem = hasExtension ? name.substr(0, name.size() - extension.size()) : name;
    std::vector<std::string> candidates;
    for (int scale : preferredScales())
        candidates.push_back(scale == 1 ? stem + extension : stem + "@" + std::to_string(scale) + "x" + extension);
    if (!hasExtension)
        candidates.push_back(name);
    for (const std::string& candidate : candidates) {
        const std::optional<std::string> path = resolveInside(folder, candidate);
        if (!path)
            continue;
        auto image = std::make_shared<platform::Image>();
        // A file that exists but does not decode does not end the search: the next candidate is
        // tried. The scale is read from the resolved path, so for a symbolic link the target's
        // name counts.
        if (platform::readImage(*path, *image, nullptr, scaleOfFileName(*path)))
            return image;
    }
    return nullptr;
}

void ZQRResourceManager::getImage(const std::string& name, ImageCallback callback)
{
    if (name.empty())
        return;
    // Posted even when the picture is cached, so the caller's own call has finished before its
    // callback runs. The weak pointer lets the task outlive the component.
    platform::RunLoop::main().post([weak = weak_from_this(), name, callback = std::move(callback)] {
        if (const std::shared_ptr<ZQRResourceManager> self = weak.lock())
            self->lookUpImage(name, callback);
    });
}

void ZQRResourceManager::lookUpImage(const std::string& name, const ImageCallback& callback)
{
    const auto cached = mImageCache.find(name);
    if (cached != mImageCache.end()) {
        const ImagePtr image = cached->second;
        if (callback)
            callback(image);
        return;
    }
    // Folders come before the web test, so an address too is first tried as a file name. Reading
    // and decoding happen on the main loop here, unlike for a download.
    if (ImagePtr image = findLocalImage(name)) {
        mImageCache[name] = image;
        if (callback)
            callback(image);
        return;
    }
    fetchImageFromURL(name, callback);
}

ZQRResourceManager::ImagePtr ZQRResourceManager::findLocalImage(const std::string& name) const
{
    if (mBundleManifest && mBundleManifest->getMResourcePath()) {
        if (ImagePtr image = imageNamed(*mBundleManifest->getMResourcePath(), name))
            return image;
    }
    if (ImagePtr image = imageNamed(ZQRMapView::getBundle(), name))
        return image;
    // Names may come from downloaded place data: no file path of the name's own choosing is opened, only
    // files inside the folders above and the host program's own folder.
    return imageNamed(platform::executableDirectory(), name);
}

void ZQRResourceManager::fetchImageFromURL(const std::string& name, ImageCallback callback)
{
    if (!isWebAddress(name))
        return;
    // The number, not the name, identifies a request: two requests for one address before the
    // first answer start two downloads, each with its own callback.
    const std::uint64_t request = mNextFetch++;
    mPendingFetches.emplace(request, std::move(callback));
    platform::HttpRequest http;
    http.mUrl = percentEncodeForQuery(name);
    http.mMaxBodyBytes = mscMaxDownloadBytes;
    ZQRHttpLimits::apply(ZQRHttpLimits::ePicture, http);
    // The completion runs on the transport's worker: the picture is decoded there, and only the request's
    // number, the name and the picture go back to the main loop.
    platform::HttpTransport::shared().send(
        std::move(http), [weak = weak_from_this(), request, name](const platform::HttpResponse& response) {
            ImagePtr image;
            if (response.succeeded() && response.mStatus >= 200 && response.mStatus < 300) {
                auto decoded = std::make_shared<platform::Image>();
                if (platform::decodeImage(response.mBody, *decoded))
                    image = std::move(decoded);
            }
            // Posted for a failure too, with a null picture: deliverFetchedImage must still remove
            // the waiting callback.
            platform::RunLoop::main().post([weak, request, name, image] {
                if (const std::shared_ptr<ZQRResourceManager> self = weak.lock())
                    self->deliverFetchedImage(request, name, image);
            });
        });
}

void ZQRResourceManager::deliverFetchedImage(std::uint64_t request, const std::string& name, const ImagePtr& image)
{
    const auto pending = mPendingFetches.find(request);
    if (pending == mPendingFetches.end())
        return;
    // Taken out of the map before it is called, so the entry is gone whatever the callback does,
    // and also when there is no picture to deliver.
    const ImageCallback callback = std::move(pending->second);
    mPendingFetches.erase(pending);
    // Nothing is remembered about a failure, so a later request for the name tries the folders and
    // the network again.
    if (!image)
        return;
    if (callback)
        callback(image);
    // A request for the same name made inside the callback still finds this entry, because
    // getImage posts its lookup to a later turn.
    mImageCache[name] = image;
}

void ZQRResourceManager::getImage(const std::string& name, const platform::Color& foreground,
                                  const platform::Color& background, const platform::Color& stroke,
                                  ImageCallback callback)
{
    const std::string key = combinedKey(name, foreground, background, stroke);
    const auto cached = mImageColoredCache.find(key);
    if (cached != mImageColoredCache.end()) {
        const ImagePtr image = cached->second;
        if (callback)
            callback(image);
        return;
    }
    // The plain request caches the original under its own name, so the same picture in another set
    // of colours is converted without a new read or download.
    getImage(name, [weak = weak_from_this(), key, foreground, background, stroke,
                    callback = std::move(callback)](const ImagePtr& image) {
        const std::shared_ptr<ZQRResourceManager> self = weak.lock();
        if (!self)
            return;
        ImagePtr recoloured;
        if (image) {
            platform::Image converted = ZQRImage::convertRGBLayers(*image, foreground, background, stroke);
            if (!converted.isEmpty()) {
                recoloured = std::make_shared<platform::Image>(std::move(converted));
                self->mImageColoredCache[key] = recoloured;
            }
        }
        if (callback)
            callback(recoloured);
    });
}

ZQRTexture ZQRResourceManager::makeTexture(const ImagePtr& image)
{
    ZQRTexture holder;
    if (!image || !mQxTextureManager)
        return holder;
    std::vector<std::uint8_t> png;
    if (!platform::encodePng(*image, png) || png.empty())
        return holder;
    // The encoded bytes in png end with this function, so the buffer gets a heap copy; nothing
    // here deletes that array after handing it over.
    char* bytes = new char[png.size()];
    std::memcpy(bytes, png.data(), png.size());
    const QxEngine::QxRefPtr<QxEngine::QxBinaryBuffer> buffer =
        new QxEngine::QxBinaryBuffer(bytes, static_cast<unsigned>(png.size()), true);
    holder.setMTexture(mQxTextureManager->createTexture(buffer, true));
    return holder;
}

void ZQRResourceManager::getTexture(const std::string& name, TextureCallback callback)
{
    const auto cached = mTextureCache.find(name);
    if (cached != mTextureCache.end()) {
        // A reference of its own keeps the texture alive during the callback, even if that leads
        // to releaseTextures.
        const TextureRef texture = cached->second.getMTexture();
        if (callback)
            callback(texture);
        return;
    }
    getImage(name, [weak = weak_from_this(), name, callback = std::move(callback)](const ImagePtr& image) {
        const std::shared_ptr<ZQRResourceManager> self = weak.lock();
        // Without a scene view no texture is cached and no callback made, but the picture itself
        // is already cached, so a request repeated after the map has loaded can use it.
        if (!self || !self->getMSceneView())
            return;
        const ZQRTexture holder = self->makeTexture(image);
        // Stored before the callback, because a cached texture is delivered within the call: a
        // request for this name from inside the callback is answered at once.
        self->mTextureCache[name] = holder;
        if (callback)
            callback(holder.getMTexture());
    });
}

void ZQRResourceManager::getTexture(const std::string& name, const platform::Color& foreground,
                                    const platform::Color& background, const platform::Color& stroke,
                                    TextureCallback callback)
{
    const std::string key = combinedKey(name, foreground, background, stroke);
    const auto cached = mTextureCache.find(key);
    if (cached != mTextureCache.end()) {
        const TextureRef texture = cached->second.getMTexture();
        if (callback)
            callback(texture);
        return;
    }
    getImage(name, foreground, background, stroke,
             [weak = weak_from_this(), key, callback = std::move(callback)](const ImagePtr& image) {
                 const std::shared_ptr<ZQRResourceManager> self = weak.lock();
                 if (!self || !self->getMSceneView())
                     return;
                 // The picture may be null here, when recolouring failed. The empty texture is
                 // then cached, so later requests get it without another conversion until
                 // releaseTextures clears the map.
                 const ZQRTexture holder = self->makeTexture(image);
                 self->mTextureCache[key] = holder;
                 if (callback)
                     callback(holder.getMTexture());
             });
}

ZQRResourceManager::TextureRef ZQRResourceManager::getTextureEmpty()
{
    // Without a manager nothing is stored, so a call after the map has loaded still makes the
    // texture. One object then serves every caller until releaseTextures drops it.
    if (!mTextureEmpty && mQxTextureManager)
        mTextureEmpty = mQxTextureManager->createColorTexture(QxEngine::QxColor{0.0f, 0.0f, 0.0f, 0.0f}, 1, 1);
    return mTextureEmpty;
}
