#pragma once

#include "textures/QxGraphicsTexture.h"

class QxGraphicsObject;

// A cube texture whose six faces lie in one image: a vertical strip of square faces in the order +X, -X,
// +Y, -Y, +Z, -Z, face 0 at the start of the buffer; a face is the image height / 6 high.
class QxTextureCube : public QxGraphicsTexture
{
public:
    // No pixels until the file is loaded.
    QxTextureCube(int format, const std::string& fileName);
    // References the bytes unchanged; no levels.
    QxTextureCube(int format, const QxRefPtr<QxDataBuffer>& data);

    QxTextureCube(const QxTextureCube&) = delete;
    QxTextureCube& operator=(const QxTextureCube&) = delete;
    // Asks the renderer that realised the texture to release its back-end object.
    ~QxTextureCube() override;

    // The levels of one face, then the size of all six.
    void computeMipLevels() override;
    // Replaces the bytes, then reads them as a legacy PowerVR header (version 2: thirteen little-endian
    // 32-bit fields): one with a surface count of 1 is rewritten in place as a cube map (height and data
    // size / 6, surface count 6, cube flag 0x1000). Bytes shorter than the header are left alone.
    void setData(const QxRefPtr<QxDataBuffer>& data) override;
    // The pixel buffer + face x size / 6 + the level's offset; null without pixels, for a face outside
    // 0..5 or a level outside the table, or beyond the buffer.
    unsigned char* getFaceLevelData(int face, int level);

    QxGraphicsObject* getRealisation() const override { return mRealisation; }
    const QxTextureCube* asTextureCube() const override { return this; }

private:
    friend class QxRenderer;

    mutable QxGraphicsObject* mRealisation = nullptr;
};
