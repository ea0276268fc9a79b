#pragma once

#include "foundation/QxRefPtr.h"

#include <cstdint>
#include <string>

class QxDataBuffer;
class QxGraphicsTexture;

namespace QxEngine {

// A fixed-capacity array of texture references; slot 0 is the texture users of a handle take.
class QxTextureSlots
{
public:
    QxTextureSlots() = default;
    QxTextureSlots(const QxTextureSlots&) = delete;
    QxTextureSlots& operator=(const QxTextureSlots&) = delete;
    virtual ~QxTextureSlots();

    // Capacity n, every slot empty; 0 does nothing. Reserving again drops the old slots first.
    void reserve(uint16_t count);
    // Slots fill strictly in order: stored only at index = getCount() below the capacity.
    void add(uint16_t index, QxGraphicsTexture* texture);
    // Empties the slot and lowers the count (never below 0). False, nothing changed, for an index outside
    // the capacity.
    bool remove(uint16_t index);
    // A file texture (format 0; loaded when first drawn) of the engine texture folder + name, or of the
    // name alone while no folder is set, stored directly in the slot. False, slot unchanged, when the file
    // does not open for reading or the index is outside the capacity.
    bool loadFromFile(const std::string& name, uint16_t index, bool cube, bool autoMipmap);
    // A cube texture takes the bytes as its pixel buffer as they are; a 2D texture decodes them at once
    // (PNG or JPEG; bytes that do not decode leave it without pixels). False only for an index outside
    // the capacity.
    bool loadFromData(const ::QxRefPtr<QxDataBuffer>& bytes, uint16_t index, bool cube, bool autoMipmap);
    // Releases every texture and the arrays; capacity 0.
    void clear();

    uint16_t getCount() const { return mCount; }
    uint16_t getCapacity() const { return mCapacity; }
    // Null for an empty slot or an index outside the capacity.
    QxGraphicsTexture* getTexture(uint16_t index) const;

private:
    uint16_t mCount = 0;
    uint16_t mCapacity = 0;
    int32_t* mSlotFlags = nullptr;
    ::QxRefPtr<QxGraphicsTexture>* mTextures = nullptr;
};

// An uninitialised pixel array of width x height x 3 bytes for pixel code 1 (RGB), x 4 otherwise (RGBA).
// Both result pointers receive it (the caller frees it with delete[]), `size` its byte count. False, with
// null results and size 0, for a size an image may not have.
bool allocateImageBuffer(int width, int height, unsigned char** data, unsigned char** start, unsigned* size,
                         int pixelCode);

// The engine-wide texture folder that loadFromFile puts before names (the viewer sets it to the
// configuration's images folder). Any thread.
void setResourceFolder(const std::string& folder);
std::string getResourceFolder();

} // namespace QxEngine
