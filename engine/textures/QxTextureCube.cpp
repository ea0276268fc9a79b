/*
 * Treats one buffer as six equal faces, each holding its own full mip chain. The level tables
 * describe a single face while the total size covers six, and getFaceLevelData relies on that
 * split to find a face. Data set from outside may have its header rewritten in place to match.
 */
#include "textures/QxTextureCube.h"

#include "renderer/QxGraphicsObject.h"
#include "renderer/QxRenderer.h"

#include <cstdint>

namespace {

// Byte offsets of the legacy PowerVR (version 2) header fields that a cube rewrite touches.
constexpr unsigned scHeightOffset = 4;
constexpr unsigned scFlagsOffset = 16;
constexpr unsigned scDataSizeOffset = 20;
constexpr unsigned scSurfaceCountOffset = 48;
constexpr unsigned scHeaderSize = 52;
constexpr uint32_t scCubeMapFlag = 0x1000;

uint32_t readLittleEndian(const unsigned char* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void writeLittleEndian(unsigned char* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

} // namespace

QxTextureCube::QxTextureCube(int format, const std::string& fileName) : QxGraphicsTexture(format, fileName) {}

QxTextureCube::QxTextureCube(int format, const QxRefPtr<QxDataBuffer>& data) : QxGraphicsTexture(format, data) {}

QxTextureCube::~QxTextureCube()
{
    if (QxGraphicsObject* realisation = mRealisation)
        realisation->getRenderer()->unbind(this);
}

void QxTextureCube::computeMipLevels()
{
    QxGraphicsTexture::computeMipLevels();
    // Only the total grows; level sizes and offsets stay those of one face.
    mSize *= 6;
}

void QxTextureCube::setData(const QxRefPtr<QxDataBuffer>& data)
{
    QxGraphicsTexture::setData(data);
    if (!data || !data->getData() || data->getSize() < scHeaderSize)
        return;
    unsigned char* header = data->getData();
    // A rewritten header has count 6, so setting the same buffer again does not divide its fields
    // twice.
    if (readLittleEndian(header + scSurfaceCountOffset) != 1)
        return;
    writeLittleEndian(header + scHeightOffset, readLittleEndian(header + scHeightOffset) / 6);
    writeLittleEndian(header + scDataSizeOffset, readLittleEndian(header + scDataSizeOffset) / 6);
    writeLittleEndian(header + scSurfaceCountOffset, 6);
    // The OR keeps the other flag bits.
    writeLittleEndian(header + scFlagsOffset, readLittleEndian(header + scFlagsOffset) | scCubeMapFlag);
}

unsigned char* QxTextureCube::getFaceLevelData(int face, int level)
{
    if (face < 0 || face >= 6 || !mData || !mData->getData() || level < 0 || level >= mscTableSize)
        return nullptr;
    // A 4 x 4 RGBA8888 face with 3 levels takes 64 + 16 + 4 = 84 bytes, 504 for six; face 2, level
    // 1 starts at 168 + 64 = 232. The wide type keeps face x size from overflowing.
    const long long offset = static_cast<long long>(face) * mSize / 6 + mLevelOffsets[level];
    if (offset < 0 || offset >= static_cast<long long>(mData->getSize()))
        return nullptr;
    return mData->getData() + offset;
}
