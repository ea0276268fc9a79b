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

    bool encode(const std::string& input, QxArchiveWriter& writer, const std::string& options) override;
    // Output memory grows with what actually inflates, never beyond the announced length: a stream that
    // inflates to more than announced is malformed, one that stops before its end is truncated.
    bool decode(QxArchiveReader& reader, QxDataBuffer& output, const std::string& options) override;
};
