/*
 * Turns JPEG or PNG bytes into an image, choosing the reader by the extension of the name. Loading
 * fetches the bytes first and uses the loader's own readers, while decoding works on bytes the
 * caller already has. An extension neither reader accepts gives null.
 */
#include "renderer/QxImageFileLoader.h"

#include "application/loading/QxFileAccess.h"
#include "foundation/QxDataBuffer.h"
#include "foundation/QxStringToolbox.h"
#include "renderer/QxImage.h"

QxRefPtr<QxEngine::QxImage> QxImageFileLoader::load(const std::string& uri)
{
    const std::string extension = QxStringToolbox::getExtension(uri);
    QxEngine::QxImageReader* reader = nullptr;
    if (mJpegReader.acceptsExtension(extension))
        reader = &mJpegReader;
    else if (mPngReader.acceptsExtension(extension))
        reader = &mPngReader;
    // Tested before the bytes are fetched, so an unsupported extension costs no file access.
    if (!reader)
        return nullptr;
    QxRefPtr<QxDataBuffer> data(new QxDataBuffer());
    if (!QxEngine::loadResource(uri, data.get(), mContext, false))
        return nullptr;
    return reader->read(data.get());
}

QxRefPtr<QxEngine::QxImage> QxImageFileLoader::decode(const std::string& uri, const QxDataBuffer* data)
{
    if (!data)
        return nullptr;
    // Readers of their own: a decode may run on any load thread.
    const std::string extension = QxStringToolbox::getExtension(uri);
    QxJpegImageReader jpeg;
    if (jpeg.acceptsExtension(extension))
        return jpeg.read(data);
    QxPngImageReader png;
    if (png.acceptsExtension(extension))
        return png.read(data);
    return nullptr;
}
