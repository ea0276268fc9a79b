#pragma once

#include "archive/QxArchiveFilter.h"

#include <cstdint>

// "zlib": an "Int" node "size" with the uncompressed length, then the zlib stream. Options: "level=N"
// (0-9; 6 when absent).
class QxArchiveZlibFilter : public QxArchiveFilter
{
public:
    // Announced lengths above this are rejected as malformed without inflating.
    static constexpr int32_t mscMaxLength = 1 << 30;
    // The most deflate data inflates to, per compressed byte (a 258-byte match in two bits).
    static constexpr uint32_t mscMaxRatio = 1032;

    bool encode(const std::string& input, QxArchiveWriter& writer, const std::string& options) override;
    // Output memory grows with what actually inflates, never beyond what the reader can use: the announced
    // length and, when this stage's output is the body, the length its root node declares. A stream that
    // inflates past either is malformed. One that stops before its end, or whose announced length is more
    // than mscMaxRatio times the compressed bytes at hand, is truncated (a longer prefix of the file may
    // read); that check comes before anything is inflated.
    bool decode(QxArchiveReader& reader, QxDataBuffer& output, const std::string& options) override;
};
