/*
 * Passes a body through unchanged: encoding writes the input bytes raw, decoding hands over
 * everything left in the reader's current stream. Decoding sizes the rest with one measured read
 * when the stream can seek and collects it in chunks otherwise. Both paths refuse more than 2^32 -
 * 1 bytes, because the length is handed to the buffer as an unsigned.
 */
#include "archive/QxArchiveNullFilter.h"

#include "archive/QxArchiveInputStream.h"
#include "archive/QxArchiveOutputStream.h"
#include "archive/QxArchiveReader.h"
#include "archive/QxArchiveWriter.h"
#include "buffers/QxDataBuffer.h"

#include <cstdint>
#include <cstring>
#include <istream>
#include <limits>
#include <vector>

bool QxArchiveNullFilter::encode(const std::string& input, QxArchiveWriter& writer, const std::string&)
{
    writer.getStream()->writeRaw(input.data(), input.size());
    return true;
}

bool QxArchiveNullFilter::decode(QxArchiveReader& reader, QxDataBuffer& output, const std::string&)
{
    return readRemaining(reader, output);
}

bool QxArchiveNullFilter::readRemaining(QxArchiveReader& reader, QxDataBuffer& output)
{
    QxArchiveInputStream* stream = reader.getStream();
    std::istream* input = stream ? stream->getStream() : nullptr;
    if (!input || stream->hasError()) {
        if (stream)
            stream->setError(QxArchiveError::eMalformed);
        return false;
    }
    // Measures the rest by seeking to the end and back: at position 20 of a 100-byte input the
    // length is 80.
    const std::streampos start = input->tellg();
    if (start != std::streampos(-1)) {
        input->seekg(0, std::ios::end);
        const std::streampos end = input->tellg();
        input->seekg(start);
        if (end != std::streampos(-1) && end >= start) {
            const uint64_t length = static_cast<uint64_t>(end - start);
            if (length > std::numeric_limits<uint32_t>::max()) {
                stream->setError(QxArchiveError::eMalformed);
                return false;
            }
            auto* bytes = new unsigned char[length];
            input->read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(length));
            const uint64_t got = static_cast<uint64_t>(input->gcount());
            // The count that arrived sizes the buffer, not the measured length, so a short read
            // exposes no uninitialised bytes.
            output.setData(bytes, static_cast<unsigned>(got), true, false);
            input->clear();
            return true;
        }
        // A failed seek leaves the fail bit set, which would end the loop below before its first
        // read.
        input->clear();
    }
    // A stream that cannot seek: read it in pieces, so nothing larger than what arrives is allocated.
    std::vector<unsigned char> bytes;
    char chunk[65536];
    while (*input) {
        input->read(chunk, sizeof chunk);
        // The last read comes up short and sets the fail bit, which ends the loop, but its bytes
        // still count: 70000 bytes arrive as 65536 and then 4464.
        bytes.insert(bytes.end(), chunk, chunk + input->gcount());
        if (bytes.size() > std::numeric_limits<uint32_t>::max()) {
            stream->setError(QxArchiveError::eMalformed);
            return false;
        }
    }
    input->clear();
    output.copyData(bytes.data(), static_cast<unsigned>(bytes.size()));
    return true;
}
