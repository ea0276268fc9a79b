#pragma once

#include "foundation/QxRefPtr.h"

#include <cstdint>
#include <string>

class QxGraphicsTexture;
class QxLayer;
class QxLayerRegistry;
class QxLoadRequest;
class QxResourceAccessHolder;

namespace QxEngine {
class QxViewer;
}

// Turns the file name of a texture that waits for its image into the load request that fetches it:
// - "textureArchive://<layer>/<entry>": entry <entry> (decimal; a "0x" prefix is skipped, the digits
//   still read as decimal) of the texture library of the simple layer of that name; nothing may follow
//   the digits;
// - "terrainTextureArchive://<layer>/<tile>": a QxTerrainImageRequest that reloads the image of tile
//   <tile> (read as the entry above) of the terrain layer of that name into the texture, which a tile
//   already draws (terrain layers give a new tile's texture its request themselves; this one serves a
//   texture whose pixels the renderer released);
// - "text://": a QxTextTextureJob, which renders the URL's text (labels attach one to the textures they
//   make; this one serves a texture whose image was released, or one named by a host or a bundle). The job
//   makes itself the texture's load job;
// - anything else: a QxUriTextureRequest for the name as a resource path or URL.
// Main thread only.
class QxResourceRequestFactory
{
public:
    // None is owned; all must outlive the factory and its requests.
    QxResourceRequestFactory(QxResourceAccessHolder* holder, QxLayerRegistry* layers, QxEngine::QxViewer* viewer);

    // The request for the URI with `texture` as its target, or null when none can be made (an archive URI
    // without entry, or whose layer is not loaded or is not of the scheme's kind).
    QxRefPtr<QxLoadRequest> createRequest(const std::string& uri, QxGraphicsTexture* texture) const;

private:
    // The loaded layer named by "<layer>/<entry>" (the URI after its scheme) with the entry in `index`;
    // null when there is none or the entry is not a whole number.
    QxLayer* findEntryLayer(const std::string& rest, uint32_t& index) const;

    QxResourceAccessHolder* mHolder;
    QxLayerRegistry* mLayers;
    QxEngine::QxViewer* mViewer;
};
