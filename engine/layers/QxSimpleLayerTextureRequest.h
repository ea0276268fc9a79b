#pragma once

#include "layerdata/QxArchiveEntryRequest.h"

#include <cstdint>
#include <string>

class QxGraphicsTexture;
class QxSimpleLayer;

// Reads entry `id` of a simple layer's texture library into the entry's texture. run() (load thread)
// reads the entry, which must be a byte array (an encoded PNG or JPEG file), and decodes it into a new
// texture of the request's own, leaving the entry's texture, which frames may be drawing, alone. Made by
// the layer for a new entry, and by QxResourceRequestFactory for a texture whose image was released.
// complete() (main thread) has the entry's texture take the decoded image (QxGraphicsTexture::takeImage),
// ends its load and, under the layer's texture mutex, binds it to every drawable that uses the entry, then
// marks the scene changed without asking for a frame. An entry that is missing, not a byte array or not a
// readable image leaves the texture without pixels, marked failed (QxGraphicsResource::isLoadFailed) so
// that frames do not read the entry again and again, and the drawables as they were.
class QxSimpleLayerTextureRequest : public QxArchiveEntryRequest
{
public:
    QxSimpleLayerTextureRequest(QxSimpleLayer* layer, uint32_t id, QxGraphicsTexture* texture);
    ~QxSimpleLayerTextureRequest() override;

    void complete() override;
    int getKind() const override { return eTextureArchive; }
    float getPriority() const override { return 0.0f; }
    void cancel(bool remove) override;
    // "simple_" followed by the layer's name and "_tex".
    const char* getTypeName() const override { return mName.c_str(); }

    uint32_t getId() const { return getEntry(); }

private:
    std::string deliver(const QxObject& entry) override;
    QxArchiveManager* getArchiveManager() const override;

    // Released by cancel(), under the request's mutex.
    QxRefPtr<QxSimpleLayer> mLayer;
    QxRefPtr<QxGraphicsTexture> mTexture;
    // The image run() decoded, for complete() to publish; null when nothing could be decoded.
    QxRefPtr<QxGraphicsTexture> mImage;
    std::string mName;
};
