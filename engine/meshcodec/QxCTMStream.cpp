#include "meshcodec/QxCTMStream.h"

#include <LzmaDec.h>
#include <LzmaEnc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

using namespace QxCTM;

namespace {

constexpr size_t kLzmaPropsSize = LZMA_PROPS_SIZE;
// The most LZMA data unpacks to, per packed byte. Its densest coding, a repeated match of the longest length
// (273 bytes), takes 14 binary decisions, each costing at least 0.022 bits once its probability has
// saturated (11-bit probabilities adapting by 1/32): about 7,100 bytes per byte. A little margin on top.
constexpr uint64_t kLzmaMaxRatio = 7200;
// Bytes asked of the read callback at a time while a buffer grows.
constexpr size_t kReadChunk = QxCTMStream::mscTrustedBytes;

void* lzmaAlloc(void*, size_t size)
{
    return size ? std::malloc(size) : nullptr;
}

void lzmaFree(void*, void* address)
{
    std::free(address);
}

ISzAlloc gLzmaAllocator = {&lzmaAlloc, &lzmaFree};

uint32_t zigZag(uint32_t value, int width)
{
    const uint32_t sign = (width == 2 ? (value & 0x8000u) : (value & 0x80000000u)) ? ~0u : 0u;
    const uint32_t mask = width == 2 ? 0xFFFFu : ~0u;
    return ((value << 1) ^ sign) & mask;
}

uint32_t unZigZag(uint32_t value, int width)
{
    const uint32_t decoded = (value >> 1) ^ (0u - (value & 1u));
    if (width == 2)
        return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(decoded & 0xFFFFu)));
    return decoded;
}

// The n x k values of `Width`-byte planes into element order: value v = i k + j sits at p = i + j n, its
// most significant byte in the first plane. The width is fixed at compile time so that the byte gathering
// unrolls and the loop over one component vectorises.
template <int Width, bool Signed>
void gatherPlanes(const unsigned char* data, size_t n, size_t k, uint32_t* values)
{
    const size_t count = n * k;
    for (size_t j = 0; j < k; ++j) {
        const unsigned char* first = data + j * n;
        uint32_t* out = values + j;
        for (size_t i = 0; i < n; ++i) {
            uint32_t value = 0;
            for (int plane = 0; plane < Width; ++plane)
                value = value << 8 | first[i + size_t(plane) * count];
            out[i * k] = Signed ? unZigZag(value, Width) : value;
        }
    }
}

// Decompresses a raw LZMA stream to exactly `expected` bytes. The output buffer doubles as it fills, from at
// most QxCTMStream::mscTrustedBytes or twice the packed size, whichever is larger, so a small stream that
// claims a huge size fails before it costs memory. Packed data rarely unpacks to less than its own size, so
// most arrays decode into their first buffer without being moved.
bool lzmaDecompress(const unsigned char* props, const unsigned char* source, size_t sourceSize,
                    std::unique_ptr<unsigned char[]>& output, size_t expected)
{
    CLzmaDec decoder;
    LzmaDec_Construct(&decoder);
    if (LzmaDec_AllocateProbs(&decoder, props, kLzmaPropsSize, &gLzmaAllocator) != SZ_OK)
        return false;

    size_t capacity = std::min(expected, std::max(QxCTMStream::mscTrustedBytes, 2 * sourceSize));
    output.reset(new (std::nothrow) unsigned char[std::max<size_t>(capacity, 1)]);
    bool ok = output != nullptr;
    if (ok) {
        decoder.dic = output.get();
        decoder.dicBufSize = capacity;
        LzmaDec_Init(&decoder);
    }
    size_t consumed = 0;
    while (ok && decoder.dicPos < expected) {
        if (decoder.dicPos == capacity) {
            // The decoder's dictionary is the output itself: move it to a larger block and go on.
            const size_t grown = std::min(expected, capacity * 2);
            std::unique_ptr<unsigned char[]> larger(new (std::nothrow) unsigned char[grown]);
            if (!larger) {
                ok = false;
                break;
            }
            std::memcpy(larger.get(), output.get(), capacity);
            output = std::move(larger);
            capacity = grown;
            decoder.dic = output.get();
            decoder.dicBufSize = capacity;
        }
        SizeT inSize = sourceSize - consumed;
        ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
        const size_t before = decoder.dicPos;
        if (LzmaDec_DecodeToDic(&decoder, capacity, source + consumed, &inSize, LZMA_FINISH_ANY, &status) != SZ_OK)
            ok = false;
        consumed += inSize;
        // Input exhausted, or an end mark before the expected size: the stream is short.
        if (ok && decoder.dicPos < capacity &&
            (decoder.dicPos == before || status == LZMA_STATUS_NEEDS_MORE_INPUT ||
             status == LZMA_STATUS_FINISHED_WITH_MARK))
            ok = false;
    }
    LzmaDec_FreeProbs(&decoder, &gLzmaAllocator);
    return ok;
}

} // namespace

bool QxCTMStream::read(void* destination, size_t size)
{
    auto* bytes = static_cast<unsigned char*>(destination);
    while (size > 0) {
        const CTMuint asked = static_cast<CTMuint>(std::min<size_t>(size, std::numeric_limits<CTMuint>::max()));
        const CTMuint got = mRead ? mRead(bytes, asked, mUserData) : 0;
        if (got != asked)
            return false;
        bytes += got;
        size -= got;
    }
    return true;
}

bool QxCTMStream::readUInt(uint32_t& value)
{
    unsigned char bytes[4];
    if (!read(bytes, 4))
        return false;
    value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    return true;
}

bool QxCTMStream::readFloat(float& value)
{
    uint32_t bits = 0;
    if (!readUInt(bits))
        return false;
    std::memcpy(&value, &bits, 4);
    return true;
}

bool QxCTMStream::readString(std::string& text)
{
    uint32_t length = 0;
    std::vector<unsigned char> bytes;
    if (!readUInt(length) || !readBytes(bytes, length))
        return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

bool QxCTMStream::readTag(const char* tag)
{
    char bytes[4];
    return read(bytes, 4) && std::memcmp(bytes, tag, 4) == 0;
}

bool QxCTMStream::readBytes(std::vector<unsigned char>& bytes, size_t size)
{
    bytes.clear();
    if (size <= mscTrustedBytes) {
        bytes.resize(size);
        return read(bytes.data(), size);
    }
    while (bytes.size() < size) {
        const size_t offset = bytes.size();
        const size_t chunk = std::min(size - offset, kReadChunk);
        bytes.resize(offset + chunk);
        if (!read(bytes.data() + offset, chunk))
            return false;
    }
    return true;
}

bool QxCTMStream::write(const void* source, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(source);
    while (!mFailed && size > 0) {
        const CTMuint given = static_cast<CTMuint>(std::min<size_t>(size, std::numeric_limits<CTMuint>::max()));
        if (!mWrite || mWrite(bytes, given, mUserData) != given)
            mFailed = true;
        bytes += given;
        size -= given;
    }
    return !mFailed;
}

bool QxCTMStream::writeUInt(uint32_t value)
{
    const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16),
                                    static_cast<unsigned char>(value >> 24)};
    return write(bytes, 4);
}

bool QxCTMStream::writeFloat(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return writeUInt(bits);
}

bool QxCTMStream::writeString(const std::string& text)
{
    return writeUInt(static_cast<uint32_t>(text.size())) && write(text.data(), text.size());
}

bool QxCTMStream::writeTag(const char* tag)
{
    return write(tag, 4);
}

CTMenum QxCTMStream::readPackedData(QxCTMPackedArray& array, size_t n, size_t k, int width, bool isSigned)
{
    const uint64_t planeBytes = uint64_t(n) * k * unsigned(width);
    if (planeBytes > std::numeric_limits<uint32_t>::max())
        return CTM_LZMA_ERROR;

    uint32_t packedSize = 0;
    if (!readUInt(packedSize) || !read(array.mProperties, kLzmaPropsSize))
        return CTM_LZMA_ERROR;
    // Counts that no packed data of this size can hold are refused before anything is read or allocated.
    if (planeBytes > kLzmaMaxRatio * packedSize || !readBytes(array.mPacked, packedSize))
        return CTM_LZMA_ERROR;
    array.mN = n;
    array.mK = k;
    array.mWidth = width;
    array.mSigned = isSigned;
    array.mError = CTM_NONE;
    return CTM_NONE;
}

void QxCTMStream::inflate(QxCTMPackedArray& array)
{
    try {
        const size_t n = array.mN, k = array.mK, count = n * k;
        const int width = array.mWidth;
        std::unique_ptr<unsigned char[]> planes;
        const bool inflated = lzmaDecompress(array.mProperties, array.mPacked.data(), array.mPacked.size(), planes,
                                             count * unsigned(width));
        array.mPacked = {};
        if (!inflated) {
            array.mError = CTM_LZMA_ERROR;
            return;
        }
        std::vector<uint32_t>& values = array.mValues;
        values.resize(count);
        const unsigned char* data = planes.get();
        if (width == 2)
            array.mSigned ? gatherPlanes<2, true>(data, n, k, values.data())
                          : gatherPlanes<2, false>(data, n, k, values.data());
        else
            array.mSigned ? gatherPlanes<4, true>(data, n, k, values.data())
                          : gatherPlanes<4, false>(data, n, k, values.data());
    } catch (const std::bad_alloc&) {
        array.mValues = {};
        array.mError = CTM_OUT_OF_MEMORY;
    } catch (...) {
        array.mValues = {};
        array.mError = CTM_INTERNAL_ERROR;
    }
}

CTMenum QxCTMStream::writePacked(const uint32_t* values, size_t n, size_t k, int width, bool isSigned,
                                 unsigned level)
{
    const size_t count = n * k;
    const size_t planeBytes = count * unsigned(width);
    std::vector<unsigned char> planes(planeBytes);
    for (size_t j = 0; j < k; ++j) {
        for (size_t i = 0; i < n; ++i) {
            const size_t p = i + j * n;
            const uint32_t value = isSigned ? zigZag(values[i * k + j], width) : values[i * k + j];
            for (int plane = 0; plane < width; ++plane)
                planes[p + size_t(plane) * count] = static_cast<unsigned char>(value >> (8 * (width - 1 - plane)));
        }
    }

    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = static_cast<int>(level);
    props.algo = level > 0 ? 1 : 0;
    props.numThreads = 1;
    // A dictionary larger than the data compresses it no better; the smaller one spares level 9 its 64 MiB.
    props.reduceSize = static_cast<UInt32>(std::min<size_t>(planeBytes, 0xFFFFFFFFu));
    // Room beyond the input: incompressible data grows a little under LZMA.
    SizeT packedSize = planeBytes + planeBytes / 16 + 1024;
    std::vector<unsigned char> packed(packedSize);
    unsigned char encodedProps[kLzmaPropsSize];
    SizeT propsSize = kLzmaPropsSize;
    if (LzmaEncode(packed.data(), &packedSize, planes.data(), planeBytes, &props, encodedProps, &propsSize, 0,
                   nullptr, &gLzmaAllocator, &gLzmaAllocator) != SZ_OK ||
        propsSize != kLzmaPropsSize || packedSize > std::numeric_limits<uint32_t>::max())
        return CTM_LZMA_ERROR;
    if (!writeUInt(static_cast<uint32_t>(packedSize)) || !write(encodedProps, kLzmaPropsSize) ||
        !write(packed.data(), packedSize))
        return CTM_FILE_ERROR;
    return CTM_NONE;
}
