#pragma once

#include "foundation/QxRefPtr.h"

#include <string>

class QxDataBuffer;
class QxResourceAccessHolder;

namespace QxEngine {
class QxImage;
}

// Reads an image file whole through the engine's resource loading and decodes it by the file's extension:
// exactly "jpg" for JPEG, exactly "png" for PNG. Used by tools. One load at a time per loader.
class QxImageFileLoader
{
public:
    // The resource access is borrowed; null makes every load fail.
    explicit QxImageFileLoader(QxResourceAccessHolder* context) : mContext(context) {}
    QxImageFileLoader(const QxImageFileLoader&) = delete;
    QxImageFileLoader& operator=(const QxImageFileLoader&) = delete;
    virtual ~QxImageFileLoader() = default;

    // Null for an extension neither reader takes (nothing is read then), a resource that does not load,
    // and bytes that are not a complete image of the extension's kind.
    QxRefPtr<QxEngine::QxImage> load(const std::string& uri);
    // The image in bytes already read, decoded by the extension of `uri` as load does; any thread.
    static QxRefPtr<QxEngine::QxImage> decode(const std::string& uri, const QxDataBuffer* data);

private:
    QxResourceAccessHolder* mContext;
};
