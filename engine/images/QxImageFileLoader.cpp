#include "images/QxImageFileLoader.h"

#include "application/loading/QxFileAccess.h"
#include "buffers/QxDataBuffer.h"
#include "foundation/QxStringToolbox.h"
#include "images/QxImage.h"
#include "images/QxJpegImageReader.h"
#include "images/QxPngImageReader.h"

QxRefPtr<QxEngine::QxImage> QxImageFileLoader::load(const std::string& uri)
{
    // Nothing is read for a kind no reader takes.
    const std::string extension = QxStringToolbox::getExtension(uri);
    if (!QxJpegImageReader().acceptsExtension(extension) && !QxPngImageReader().acceptsExtension(extension))
        return nullptr;
    QxRefPtr<QxDataBuffer> data(new QxDataBuffer());
    if (!QxEngine::loadResource(uri, data.get(), mContext, false))
        return nullptr;
    return decode(uri, data.get());
}

QxRefPtr<QxEngine::QxImage> QxImageFileLoader::decode(const std::string& uri, const QxDataBuffer* data)
{
    if (!data)
        return nullptr;
    // Readers keep no state: one of its own for each decode, which may run on any load thread.
    const std::string extension = QxStringToolbox::getExtension(uri);
    QxJpegImageReader jpeg;
    if (jpeg.acceptsExtension(extension))
        return jpeg.read(data);
    QxPngImageReader png;
    if (png.acceptsExtension(extension))
        return png.read(data);
    return nullptr;
}
