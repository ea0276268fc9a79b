#pragma once

#include "foundation/QxRefCounted.h"

#include <cstddef>
#include <memory>

namespace QxEngine {

// One decoded picture: 8-bit channels interleaved (red, green, blue[, alpha]), rows without gaps and
// stored bottom row first, as textures keep them.
class QxImage : public QxRefCounted
{
public:
    // Images come from downloaded files: a side or a pixel count above these is refused rather than
    // allocated (2^26 pixels is 256 MiB of RGBA).
    static constexpr int mscMaxSide = 16384;
    static constexpr long long mscMaxPixels = 1LL << 26;

    // The byte count of an image of that size, or 0 when any value is not positive, a side or the pixel
    // count is above its limit, or the components are not 1 to 4. Computed in 64 bits.
    static size_t getByteCount(int width, int height, int components);

    // Allocates the pixels uninitialised. A size that getByteCount refuses gives an empty image (0 x 0,
    // no pixels): readers check the size first.
    QxImage(int width, int height, int components);
    // Takes `pixels` (allocated with new[], getByteCount(width, height, components) bytes in the image's
    // layout) as its own. A size that getByteCount refuses gives an empty image and releases them.
    QxImage(int width, int height, int components, std::unique_ptr<unsigned char[]> pixels);
    QxImage(const QxImage&) = delete;
    QxImage& operator=(const QxImage&) = delete;
    ~QxImage() override;

    int getWidth() const { return mWidth; }
    int getHeight() const { return mHeight; }
    int getComponents() const { return mComponents; }
    unsigned char* getData() { return mData; }
    const unsigned char* getData() const { return mData; }
    // width x height x components.
    size_t getSize() const { return size_t(mWidth) * size_t(mHeight) * size_t(mComponents); }

private:
    int mWidth = 0;
    int mHeight = 0;
    int mComponents = 0;
    unsigned char* mData = nullptr;
};

} // namespace QxEngine
