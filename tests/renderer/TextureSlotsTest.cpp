/*
 * Exercises the fixed-capacity texture slots, the binding handle built on them and the allocation
 * of image buffers. Slots are reserved first and then filled in order, by hand, from a file in the
 * resource folder or from bytes in memory. A binding wraps one such slot and remembers a width and
 * height of its own. Reference counts are checked along the way, to show when a slot takes and
 * gives up its share of a texture.
 */
#include "support/ImageFiles.h"

#include "foundation/QxBinaryBuffer.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureBinding.h"
#include "textures/QxTextureCube.h"
#include "textures/QxTextureSlots.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace ImageFiles;
using QxEngine::QxTextureSlots;

namespace {

// A texture that only carries a name. The slot tests compare pointers and counts, so no such file
// has to exist.
QxRefPtr<QxTexture2D> namedTexture(const char* name)
{
    return QxRefPtr<QxTexture2D>(new QxTexture2D(QxGraphicsTexture::eFormatEncoded, std::string(name)));
}

} // namespace

TEST(TextureSlots, FillInOrderAndRemoveOnlyInsideTheirCapacity)
{
    QxRefPtr<QxTexture2D> a = namedTexture("a");
    QxRefPtr<QxTexture2D> b = namedTexture("b");
    QxTextureSlots slots;
    slots.add(0, a.get()); // no capacity yet
    EXPECT_EQ(slots.getCount(), 0);
    EXPECT_FALSE(slots.remove(0));

    slots.reserve(2);
    slots.add(1, b.get()); // out of order: ignored
    EXPECT_EQ(slots.getCount(), 0);
    EXPECT_EQ(slots.getTexture(1), nullptr);
    // An index is accepted when it equals the current count and lies below the capacity; hence 0
    // and then 1 work here, and 2 does not.
    slots.add(0, a.get());
    slots.add(1, b.get());
    slots.add(2, a.get()); // beyond the capacity
    EXPECT_EQ(slots.getCount(), 2);
    EXPECT_EQ(slots.getTexture(0), a.get());
    EXPECT_EQ(slots.getTexture(1), b.get());
    EXPECT_EQ(slots.getTexture(2), nullptr);
    // One reference is held here and one by slot 0. The refused add must not have taken a third.
    EXPECT_EQ(a->getRefCount(), 2);

    // Both indices lie outside the capacity of 2, the second being the largest 16-bit value;
    // neither may change the count.
    EXPECT_FALSE(slots.remove(2));
    EXPECT_FALSE(slots.remove(65535));
    EXPECT_EQ(slots.getCount(), 2);
    EXPECT_TRUE(slots.remove(1));
    EXPECT_EQ(slots.getTexture(1), nullptr);
    EXPECT_EQ(b->getRefCount(), 1);
    // The second call finds the slots empty and still returns true, because index 0 is inside the
    // capacity.
    EXPECT_TRUE(slots.remove(0));
    EXPECT_TRUE(slots.remove(0)); // the count never wraps below 0
    EXPECT_EQ(slots.getCount(), 0);

    slots.add(0, a.get());
    // Clearing gives up the capacity along with the textures, so the slots would have to be
    // reserved again before the next add.
    slots.clear();
    EXPECT_EQ(slots.getCapacity(), 0);
    EXPECT_EQ(a->getRefCount(), 1);
}

TEST(TextureSlots, LoadFromTheTextureFolderOrFromBytes)
{
    const std::string folder = testing::TempDir();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before anything loads it.
    std::ofstream(folder + "slot-texture.png", std::ios::binary) << smallPng();
    QxTextureSlots slots;
    slots.reserve(2);

    QxEngine::setResourceFolder(folder);
    EXPECT_FALSE(slots.loadFromFile("missing.png", 0, false, true));
    EXPECT_EQ(slots.getTexture(0), nullptr);
    // The file exists; it is the index, equal to the capacity, that is refused.
    EXPECT_FALSE(slots.loadFromFile("slot-texture.png", 2, false, true));
    ASSERT_TRUE(slots.loadFromFile("slot-texture.png", 0, false, true));
    const QxGraphicsTexture* file = slots.getTexture(0);
    EXPECT_EQ(file->getFileName(), folder + "slot-texture.png");
    EXPECT_EQ(file->getKind(), QxEngine::QxGraphicsResource::eKindFile);
    EXPECT_FALSE(file->hasPixels()); // read when first drawn
    EXPECT_TRUE(file->isAutoMipmap());
    // The third argument chooses the cube class for the same file.
    ASSERT_TRUE(slots.loadFromFile("slot-texture.png", 1, true, false));
    EXPECT_NE(dynamic_cast<const QxTextureCube*>(slots.getTexture(1)), nullptr);
    QxEngine::setResourceFolder("");
    // The same name loaded into this slot above; with the folder changed it is no longer found.
    EXPECT_FALSE(slots.loadFromFile("slot-texture.png", 0, false, true));

    // A 2D texture decodes its bytes at once; a cube keeps them as they are.
    QxRefPtr<QxDataBuffer> bytes = bufferOf(smallPng());
    // Slots 0 and 1 are occupied by now, so loading also has to replace what a slot holds.
    ASSERT_TRUE(slots.loadFromData(bytes, 0, false, false));
    EXPECT_EQ(slots.getTexture(0)->getFormat(), QxGraphicsTexture::eRGBA8888);
    EXPECT_EQ(slots.getTexture(0)->getLevelWidth(0), 3);
    ASSERT_TRUE(slots.loadFromData(bytes, 1, true, true));
    EXPECT_EQ(slots.getTexture(1)->getData(), bytes.get());
    EXPECT_EQ(slots.getTexture(1)->getFormat(), QxGraphicsTexture::eFormatEncoded);
    EXPECT_FALSE(slots.loadFromData(bytes, 7, false, false));
}

TEST(TextureBinding, HandlesKeepTheirTextureInSlotZeroAndTheSizeTheyWereMadeWith)
{
    QxRefPtr<QxTexture2D> sized(new QxTexture2D(QxGraphicsTexture::eRGBA8888, 8, 4, 1));
    struct Case
    {
        const char* name;
        QxEngine::QxRefPtr<QxEngine::QxTextureBinding> handle;
        int width;
        int height;
        int format; // of the texture in slot 0; -1: no texture
    };
    const std::string png = smallPng();
    const std::string garbage = "no picture";
    // The size comes from the texture when one is given, from the arguments when bytes are given,
    // and is -1 for a null texture. The picture is 3 x 2, yet its handle reports 100 x 50. Bytes
    // that do not decode still leave an encoded texture without pixels in the slot. The strings
    // are named variables declared earlier, so their bytes outlive the handles.
    const Case cases[] = {
        {"library texture", new QxEngine::QxTextureBinding(sized.get()), 8, 4, QxGraphicsTexture::eRGBA8888},
        {"null texture", new QxEngine::QxTextureBinding(static_cast<QxGraphicsTexture*>(nullptr)), -1, -1, -1},
        {"image bytes: the size passed, not the picture's",
         new QxEngine::QxTextureBinding(
             QxEngine::QxBinaryBuffer(const_cast<char*>(png.data()), unsigned(png.size()), false), 100, 50, true),
         100, 50, QxGraphicsTexture::eRGBA8888},
        {"bytes that do not decode",
         new QxEngine::QxTextureBinding(
             QxEngine::QxBinaryBuffer(const_cast<char*>(garbage.data()), unsigned(garbage.size()), false), 16, 16,
             false),
         16, 16, QxGraphicsTexture::eFormatEncoded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.handle->getWidth(), c.width);
        EXPECT_EQ(c.handle->getHeight(), c.height);
        const QxGraphicsTexture* texture = c.handle->getTextureSlots().getTexture(0);
        EXPECT_EQ(c.handle->getTextureSlots().getCapacity(), 1);
        if (c.format < 0) {
            EXPECT_EQ(texture, nullptr);
            continue;
        }
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getFormat(), c.format);
        EXPECT_EQ(texture->hasPixels(), c.format != QxGraphicsTexture::eFormatEncoded);
    }
    EXPECT_EQ(cases[2].handle->getTextureSlots().getTexture(0)->isAutoMipmap(), true);
}

TEST(TextureSlots, ImageBuffersHoldThreeOrFourBytesPerPixel)
{
    struct Case
    {
        int width;
        int height;
        int code;
        unsigned size;
    };
    // Code 1 takes three bytes per pixel, 4 * 2 * 3 = 24; codes 0 and 7 take four, giving 32. An
    // empty side gives no buffer. The last case would need 2^42 bytes, which does not fit a 32-bit
    // size, so it must be refused and not wrapped.
    const Case cases[] = {{4, 2, 1, 24}, {4, 2, 0, 32}, {4, 2, 7, 32}, {0, 2, 1, 0}, {1 << 20, 1 << 20, 0, 0}};
    for (const Case& c : cases) {
        // Deliberately wrong starting values: a refused request has to overwrite them with null
        // and 0, not leave them as they were.
        unsigned char* data = reinterpret_cast<unsigned char*>(1);
        unsigned char* start = nullptr;
        unsigned size = 99;
        EXPECT_EQ(QxEngine::allocateImageBuffer(c.width, c.height, &data, &start, &size, c.code), c.size > 0);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(data, start);
        EXPECT_EQ(data == nullptr, c.size == 0);
        // The caller owns the buffer. After a refusal the pointer is null, and deleting null does
        // nothing.
        delete[] data;
    }
}
