/*
 * Chooses a load request for a texture from the scheme at the start of its URI. The two archive
 * schemes share one path: splitEntry parses layer and index, findEntryLayer looks the layer up,
 * and createRequest checks its class before casting. A URI that has an archive scheme but fails
 * one of these steps gives null; it does not fall through to the general URI request.
 */
#include "application/QxResourceRequestFactory.h"

#include "application/QxUriTextureRequest.h"
#include "application/QxViewer.h"
#include "classes/QxClassType.h"
#include "labels/QxTextTextureJob.h"
#include "layers/QxLayerRegistry.h"
#include "layers/QxSimpleLayer.h"
#include "layers/QxSimpleLayerTextureRequest.h"
#include "layers/QxTerrainImageRequest.h"
#include "layers/QxTerrainLayer.h"

#include <cstdint>
#include <limits>

namespace {

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// "<layer>/<index>" after the scheme: false without "/", or unless everything after it is the index. The
// URI names a texture of a layer's archive; whatever else follows the index (more path, "..") is not an
// entry of it.
bool splitEntry(const std::string& rest, std::string& layer, uint32_t& index)
{
    const size_t slash = rest.find('/');
    if (slash == std::string::npos)
        return false;
    layer = rest.substr(0, slash);
    std::string digits = rest.substr(slash + 1);
    if (startsWith(digits, "0x") || startsWith(digits, "0X"))
        digits = digits.substr(2);
    uint64_t value = 0;
    size_t used = 0;
    // The bound on value stops the loop once 32 bits are exceeded, long before 64 bits could
    // overflow. "4294967296" is read in full and then refused by the test below.
    while (used < digits.size() && digits[used] >= '0' && digits[used] <= '9' && value <= UINT32_MAX) {
        value = value * 10 + uint64_t(digits[used] - '0');
        ++used;
    }
    if (used == 0 || used != digits.size() || value > UINT32_MAX)
        return false;
    index = uint32_t(value);
    return true;
}

} // namespace

QxResourceRequestFactory::QxResourceRequestFactory(QxResourceAccessHolder* holder, QxLayerRegistry* layers,
                                                   QxEngine::QxViewer* viewer)
    : mHolder(holder), mLayers(layers), mViewer(viewer)
{}

QxRefPtr<QxLoadRequest> QxResourceRequestFactory::createRequest(const std::string& uri,
                                                                QxGraphicsTexture* texture) const
{
    static const char* const archiveScheme = "textureArchive://";
    static const char* const terrainScheme = "terrainTextureArchive://";
    if (uri.empty())
        return nullptr;
    // The job is given the texture and the viewer, not the URI.
    if (startsWith(uri, "text://"))
        return QxRefPtr<QxLoadRequest>(new QxTextTextureJob(mViewer, texture));
    if (startsWith(uri, archiveScheme)) {
        uint32_t index = 0;
        QxLayer* layer = findEntryLayer(uri.substr(std::char_traits<char>::length(archiveScheme)), index);
        // The class check has to come before the static_cast, which verifies nothing itself.
        if (!layer || !layer->getType()->isKindOf("QxSimpleLayer"))
            return nullptr;
        return QxRefPtr<QxLoadRequest>(
            new QxSimpleLayerTextureRequest(static_cast<QxSimpleLayer*>(layer), index, texture));
    }
    if (startsWith(uri, terrainScheme)) {
        uint32_t index = 0;
        QxLayer* layer = findEntryLayer(uri.substr(std::char_traits<char>::length(terrainScheme)), index);
        // Tile ids are signed: a larger number names no tile.
        if (!layer || !layer->getType()->isKindOf("QxTerrainLayer") ||
            index > uint32_t(std::numeric_limits<int32_t>::max()))
            return nullptr;
        return QxRefPtr<QxLoadRequest>(
            new QxTerrainImageRequest(static_cast<QxTerrainLayer*>(layer), nullptr, int(index), texture));
    }
    QxRefPtr<QxUriTextureRequest> request(new QxUriTextureRequest(uri, mHolder, mViewer));
    request->setTexture(texture);
    // The returned pointer takes its own reference before the local one is released.
    return QxRefPtr<QxLoadRequest>(request.get());
}

// A missing registry and an unparsable entry both give null, so the caller has a single failure to
// test.
QxLayer* QxResourceRequestFactory::findEntryLayer(const std::string& rest, uint32_t& index) const
{
    std::string name;
    if (!mLayers || !splitEntry(rest, name, index))
        return nullptr;
    return mLayers->findLayer(name);
}
