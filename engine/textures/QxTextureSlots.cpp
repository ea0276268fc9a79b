/*
 * Manages two parallel arrays, textures and flags, that share one capacity, and adds helpers for
 * pixel buffers and the engine-wide texture folder. reserve has to come first, since at capacity 0
 * each index is rejected. add advances mCount, whereas the two load functions write straight into
 * a slot and leave the count alone. Only the folder is guarded by a mutex; the slots have no lock
 * of their own.
 */
#include "textures/QxTextureSlots.h"

#include "application/loading/QxFileAccess.h"
#include "images/QxImage.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureCube.h"
#include "threads/QxScopedLock.h"

namespace QxEngine {

namespace {

// Set from the main thread, read by whoever loads textures by name.
QxMutex& folderMutex()
{
    static QxMutex mutex;
    return mutex;
}

// Hands out a reference to the shared string, so callers hold folderMutex() for as long as they
// use it.
std::string& folder()
{
    static std::string path;
    return path;
}

} // namespace

QxTextureSlots::~QxTextureSlots()
{
    clear();
}

void QxTextureSlots::reserve(uint16_t count)
{
    if (count == 0)
        return;
    // Frees the previous arrays before their pointers are overwritten below.
    clear();
    mCapacity = count;
    // The trailing parentheses zero the flags; a plain new would leave them uninitialised.
    mSlotFlags = new int32_t[count]();
    mTextures = new ::QxRefPtr<QxGraphicsTexture>[count];
}

void QxTextureSlots::add(uint16_t index, QxGraphicsTexture* texture)
{
    // With capacity 4 and two textures added, only index 2 is accepted.
    if (index >= mCapacity || index != mCount)
        return;
    mTextures[index] = texture;
    ++mCount;
}

bool QxTextureSlots::remove(uint16_t index)
{
    if (index >= mCapacity)
        return false;
    mSlotFlags[index] = 0;
    mTextures[index] = nullptr;
    if (mCount > 0)
        --mCount;
    return true;
}

bool QxTextureSlots::loadFromFile(const std::string& name, uint16_t index, bool cube, bool autoMipmap)
{
    if (index >= mCapacity)
        return false;
    const std::string textureFolder = getResourceFolder();
    // No separator is inserted, so the folder must end with one: "img/" and "a.png" give
    // "img/a.png".
    const std::string path = textureFolder.empty() ? name : textureFolder + name;
    if (!fileExists(path))
        return false;
    ::QxRefPtr<QxGraphicsTexture> texture;
    if (cube)
        texture = new QxTextureCube(QxGraphicsTexture::eFormatEncoded, path);
    else
        texture = new QxTexture2D(QxGraphicsTexture::eFormatEncoded, path);
    texture->setAutoMipmap(autoMipmap);
    mTextures[index] = texture;
    return true;
}

bool QxTextureSlots::loadFromData(const ::QxRefPtr<QxDataBuffer>& bytes, uint16_t index, bool cube,
                                  bool autoMipmap)
{
    if (index >= mCapacity)
        return false;
    ::QxRefPtr<QxGraphicsTexture> texture;
    if (cube) {
        texture = new QxTextureCube(QxGraphicsTexture::eFormatEncoded, bytes);
    } else {
        texture = new QxTexture2D(QxGraphicsTexture::eFormatEncoded, 0, 0, 0);
        texture->loadImage(bytes.get());
    }
    texture->setAutoMipmap(autoMipmap);
    mTextures[index] = texture;
    return true;
}

// The pointers are reset to null so that a repeated call, such as the destructor's after an
// explicit clear, deletes nothing twice.
void QxTextureSlots::clear()
{
    mCount = 0;
    delete[] mTextures;
    mTextures = nullptr;
    delete[] mSlotFlags;
    mSlotFlags = nullptr;
    mCapacity = 0;
}

QxGraphicsTexture* QxTextureSlots::getTexture(uint16_t index) const
{
    return index < mCapacity ? mTextures[index].get() : nullptr;
}

bool allocateImageBuffer(int width, int height, unsigned char** data, unsigned char** start, unsigned* size,
                         int pixelCode)
{
    // A 4 x 2 image takes 24 bytes with pixel code 1 and 32 with any other code.
    const size_t bytes = QxImage::getByteCount(width, height, pixelCode == 1 ? 3 : 4);
    unsigned char* pixels = bytes > 0 ? new unsigned char[bytes] : nullptr;
    // Each output may be null, but data or start must be given, or nobody could free the array.
    if (data)
        *data = pixels;
    if (start)
        *start = pixels;
    if (size)
        *size = unsigned(bytes);
    return pixels != nullptr;
}

void setResourceFolder(const std::string& path)
{
    QxScopedLock lock(&folderMutex());
    folder() = path;
}

// Returns a copy made under the lock, so a later setResourceFolder does not alter it.
std::string getResourceFolder()
{
    QxScopedLock lock(&folderMutex());
    return folder();
}

} // namespace QxEngine
