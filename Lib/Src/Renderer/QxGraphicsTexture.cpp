/*
 * Passes the file name or bytes to the resource base and records the pixel format beside them.
 */
#include "Renderer/QxGraphicsTexture.h"

QxGraphicsTexture::QxGraphicsTexture(int format, const std::string& fileName)
    : QxGraphicsResource(fileName), mFormat(format)
{}

QxGraphicsTexture::QxGraphicsTexture(int format, const QxRefPtr<QxDataBuffer>& data)
    : QxGraphicsResource(data), mFormat(format)
{}

QxGraphicsTexture::~QxGraphicsTexture() = default;
