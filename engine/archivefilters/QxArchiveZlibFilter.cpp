/*
 * Compresses an archive body with zlib and inflates it again, with the uncompressed length stored
 * in front as a node. decode treats that length as an upper bound: it checks it against the
 * compressed bytes at hand, then inflates into a buffer that grows on demand. Failures are set on
 * the reader's stream, where truncated tells the caller that more of the file may help and
 * malformed that it will not.
 */
#include "archivefilters/QxArchiveZlibFilter.h"

#include "archive/QxArchiveInputStream.h"
#include "archive/QxArchiveNullFilter.h"
#include "archive/QxArchiveOutputStream.h"
#include "archive/QxArchiveReader.h"
#include "archive/QxArchiveValue.h"
#include "archive/QxArchiveWriter.h"
#include "buffers/QxDataBuffer.h"
#include "foundation/QxStringToolbox.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <zlib.h>

bool QxArchiveZlibFilter::encode(const std::string& input, QxArchiveWriter& writer, const std::string& options)
{
    int level = 6;
    if (QxStringToolbox::startsWith(options, "level="))
        level = QxStringToolbox::toInt(options.substr(6));
    // The length is stored in a signed 32-bit node, so a larger input could not be described.
    if (input.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return false;
    // compressBound gives the worst case, so compress2 cannot run out of room. compressedSize goes
    // in as the capacity and comes back as the number of bytes used.
    uLongf compressedSize = compressBound(static_cast<uLong>(input.size()));
    std::unique_ptr<Bytef[]> compressed(new Bytef[compressedSize]);
    if (compress2(compressed.get(), &compressedSize, reinterpret_cast<const Bytef*>(input.data()),
                  static_cast<uLong>(input.size()), level) != Z_OK)
        return false;
    QxArchiveValue<int32_t> size("size", static_cast<int32_t>(input.size()));
    writer.writeNode(&size);
    writer.getStream()->writeRaw(compressed.get(), compressedSize);
    return true;
}

bool QxArchiveZlibFilter::decode(QxArchiveReader& reader, QxDataBuffer& output, const std::string&)
{
    QxArchiveInputStream* stream = reader.getStream();
    QxRefPtr<QxArchiveNode> sizeNode = reader.readNode();
    const auto* sizeValue = QxArchiveValue<int32_t>::cast(sizeNode.get());
    if (!sizeValue || sizeValue->getValue() < 0 || sizeValue->getValue() > mscMaxLength) {
        stream->setError(QxArchiveError::eMalformed);
        return false;
    }
    const uint32_t length = static_cast<uint32_t>(sizeValue->getValue());
    QxRefPtr<QxDataBuffer> compressed(new QxDataBuffer());
    if (!QxArchiveNullFilter::readRemaining(reader, *compressed))
        return false;
    // With 100 compressed bytes at most 103,200 can come out, so an announced 200,000 means input
    // is lacking. The product is taken in 64 bits because it can exceed 32.
    if (length > uint64_t(mscMaxRatio) * compressed->getSize()) {
        stream->setError(QxArchiveError::eTruncated);
        return false;
    }

    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit(&zs) != Z_OK) {
        stream->setError(QxArchiveError::eMalformed);
        return false;
    }
    zs.next_in = compressed->getData();
    zs.avail_in = compressed->getSize();
    // Lowered to the body's declared length once its root header has inflated.
    uint32_t limit = length;
    bool limitDeclared = false;
    // Example: 1,000,000 announced and 100,000 compressed start at 400,000 bytes, then grow to
    // 800,000 and to 1,000,000.
    uint32_t capacity = std::min<uint64_t>(length, std::max<uint64_t>(65536, 4ull * compressed->getSize()));
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[std::max<uint32_t>(capacity, 1)]);
    zs.next_out = bytes.get();
    zs.avail_out = capacity;

    QxArchiveError error = QxArchiveError::eNone;
    for (;;) {
        if (zs.avail_out == 0 && capacity < limit) {
            const uint32_t grown = static_cast<uint32_t>(std::min<uint64_t>(limit, 2ull * capacity));
            std::unique_ptr<unsigned char[]> larger(new unsigned char[grown]);
            std::memcpy(larger.get(), bytes.get(), capacity);
            bytes = std::move(larger);
            // The bytes have moved, so zlib must be pointed at the new buffer, just behind what it
            // has already written.
            zs.next_out = bytes.get() + capacity;
            zs.avail_out = grown - capacity;
            capacity = grown;
        }
        const int result = inflate(&zs, Z_NO_FLUSH);
        // Asked again after each inflate step until enough of the root header is there to give an
        // answer.
        if (!limitDeclared) {
            if (std::optional<uint64_t> declared = reader.getDeclaredBodyLength(bytes.get(), zs.total_out)) {
                limitDeclared = true;
                limit = static_cast<uint32_t>(std::min<uint64_t>(limit, *declared));
            }
        }
        if (zs.total_out > limit) {
            // More than the reader would ever read: a body that holds more than its root, or a stream
            // longer than its announced length.
            error = QxArchiveError::eMalformed;
            break;
        }
        // Tested after the limit, so a stream that ends properly but went past the limit is still
        // rejected.
        if (result == Z_STREAM_END)
            break;
        if (result == Z_OK)
            continue;
        if (result == Z_BUF_ERROR)
            // No progress: either the input is used up (more of the file is needed) or the output is full
            // at the limit while data remains (the length lies).
            error = zs.avail_in == 0 ? QxArchiveError::eTruncated : QxArchiveError::eMalformed;
        else
            error = QxArchiveError::eMalformed;
        break;
    }
    const uint32_t produced = static_cast<uint32_t>(zs.total_out);
    // The loop is left by break alone, so zlib's state is freed here on success and on failure.
    inflateEnd(&zs);
    if (error != QxArchiveError::eNone) {
        stream->setError(error);
        return false;
    }
    output.setData(bytes.release(), produced, true, false);
    return true;
}
