#pragma once

#include "meshcodec/QxCTMCodec.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One packed array of a stream: read from the stream first (QxCTMStream::readPackedData), inflated later,
// on any thread (QxCTMStream::inflate), so that the arrays of one stream can inflate side by side.
struct QxCTMPackedArray
{
    size_t mN = 0;
    size_t mK = 0;
    int mWidth = 4;
    bool mSigned = false;
    unsigned char mProperties[5] = {};
    // Released once inflated.
    std::vector<unsigned char> mPacked;
    // The n x k values in element order once inflated without error.
    std::vector<uint32_t> mValues;
    QxCTM::CTMenum mError = QxCTM::CTM_NONE;
};

// The primitive encodings of a compressed mesh stream over the caller's read or write callback: UINT,
// FLOAT, STRING and TAG values (little-endian), and packed integer and float arrays compressed with LZMA.
//
// Sizes read from a stream are never trusted with memory: bytes are read into buffers that grow as the
// bytes arrive, and packed data is unpacked into a buffer that grows as it decompresses, so a lying count
// costs at most about twice what the stream really holds. A count larger than its packed data could unpack
// to at LZMA's densest is refused before anything is read for it.
class QxCTMStream
{
public:
    // A buffer of up to this size is allocated at once for a size the stream announced; larger ones grow as
    // their bytes arrive.
    static constexpr size_t mscTrustedBytes = size_t(256) << 10;

    QxCTMStream(QxCTM::CTMreadfn read, void* userData) : mRead(read), mUserData(userData) {}
    QxCTMStream(QxCTM::CTMwritefn write, void* userData) : mWrite(write), mUserData(userData) {}

    // False when the stream ends first (the callback gave fewer bytes than asked for).
    bool read(void* destination, size_t size);
    bool readUInt(uint32_t& value);
    bool readFloat(float& value);
    bool readString(std::string& text);
    // True when the next four bytes are the tag.
    bool readTag(const char* tag);
    // `size` bytes, read into a buffer that grows as they arrive; false when the stream ends first.
    bool readBytes(std::vector<unsigned char>& bytes, size_t size);
    // `count` values of T as the stream stores them, straight into `values`, which grows as they arrive
    // past mscTrustedBytes (never more than twice what has arrived); false when the stream ends first.
    template <class T> bool readArray(std::vector<T>& values, size_t count)
    {
        values.clear();
        const size_t trusted = mscTrustedBytes / sizeof(T);
        while (values.size() < count) {
            const size_t offset = values.size();
            const size_t more = std::min(count - offset, offset < trusted ? trusted : offset);
            values.resize(offset + more);
            if (!read(values.data() + offset, more * sizeof(T)))
                return false;
        }
        return true;
    }

    // False when the callback takes fewer bytes than given; every later write then fails too.
    bool write(const void* source, size_t size);
    bool writeUInt(uint32_t value);
    bool writeFloat(float value);
    bool writeString(const std::string& text);
    bool writeTag(const char* tag);

    // Packed arrays of n elements of k components, `width` 4 (ints, floats) or 2 (shorts) bytes per value,
    // signed values zig-zag mapped (never for floats, whose bit patterns travel as unsigned values).
    // Reading takes the packed data off the stream into `array` without inflating it: CTM_LZMA_ERROR when it
    // is cut short or too small to hold n x k values.
    QxCTM::CTMenum readPackedData(QxCTMPackedArray& array, size_t n, size_t k, int width, bool isSigned);
    // Inflates an array read by readPackedData into its n x k values in element order, widened to 32 bits
    // (signed values sign-extended), and releases its packed data; sets its error to CTM_LZMA_ERROR when the
    // data does not unpack to exactly n x k values, CTM_OUT_OF_MEMORY when memory runs out. Never throws;
    // touches nothing but `array`, so arrays may inflate on several threads at once.
    static void inflate(QxCTMPackedArray& array);
    // CTM_FILE_ERROR when the callback refuses bytes, CTM_LZMA_ERROR when compression fails.
    QxCTM::CTMenum writePacked(const uint32_t* values, size_t n, size_t k, int width, bool isSigned,
                               unsigned level);

private:
    QxCTM::CTMreadfn mRead = nullptr;
    QxCTM::CTMwritefn mWrite = nullptr;
    void* mUserData;
    bool mFailed = false;
};
