#pragma once

#include "Renderer/QxGraphicsTexture.h"

// A plain two-dimensional texture.
class QxTexture2D : public QxGraphicsTexture
{
public:
    // No pixels until the file is loaded.
    QxTexture2D(int format, const std::string& fileName) : QxGraphicsTexture(format, fileName) {}
    // References the bytes unchanged.
    QxTexture2D(int format, const QxRefPtr<QxDataBuffer>& data) : QxGraphicsTexture(format, data) {}
};
