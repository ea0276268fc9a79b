#pragma once

#include "textures/QxGraphicsTexture.h"

class QxGraphicsObject;

// A plain two-dimensional texture.
class QxTexture2D : public QxGraphicsTexture
{
public:
    // No pixels until the file is loaded.
    QxTexture2D(int format, const std::string& fileName);
    // References the bytes unchanged; no levels.
    QxTexture2D(int format, const QxRefPtr<QxDataBuffer>& data);
    // Computes the levels and allocates their bytes uninitialised. Format 0, size 0 x 0 and 0 levels make
    // an empty texture for loadImage; so does a size an image may not have.
    QxTexture2D(int format, int width, int height, int levelCount);
    QxTexture2D(const QxTexture2D&) = delete;
    QxTexture2D& operator=(const QxTexture2D&) = delete;
    // Asks the renderer that realised the texture to release its back-end object.
    ~QxTexture2D() override;

    // A 1 x 1 eRGBA8888 texture of one level; each component x 255, truncated, clamped to 0..255.
    static QxRefPtr<QxTexture2D> createColorTexture(float red, float green, float blue, float alpha);

    // New level tables for a buffer the caller fills; the pixel buffer is not reallocated.
    void setSize(int width, int height, int levelCount);

    QxGraphicsObject* getRealisation() const override { return mRealisation; }
    const QxTexture2D* asTexture2D() const override { return this; }

private:
    friend class QxRenderer;

    mutable QxGraphicsObject* mRealisation = nullptr;
};
