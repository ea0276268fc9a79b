/*
 * Loads the bytes into a texture of the encoded format and, if they decode, compares the level's
 * size with the pixel buffer before reading it.
 */
#include "FuzzTextureCheck.h"

#include "FuzzCheck.h"
#include "buffers/QxDataBuffer.h"
#include "textures/QxTexture2D.h"

void fuzzDecodeTexture(const QxDataBuffer& bytes)
{
    QxRefPtr<QxTexture2D> texture(new QxTexture2D(QxGraphicsTexture::eFormatEncoded, "fuzz"));
    if (!texture->loadImage(&bytes))
        return;
    FUZZ_CHECK(texture->getLevelCount() == 1);
    const int size = texture->getLevelSize(0);
    const QxDataBuffer* pixels = texture->getData();
    FUZZ_CHECK(size > 0 && pixels && pixels->getSize() >= unsigned(size));
    const unsigned char* level = texture->getLevelData(0);
    FUZZ_CHECK(level);
    // Volatile keeps the compiler from dropping reads whose sum nobody uses.
    volatile unsigned sum = 0;
    for (int i = 0; i < size; ++i)
        sum = sum + level[i];
}
