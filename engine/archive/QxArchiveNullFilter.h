#pragma once

#include "archive/QxArchiveFilter.h"

// "null": the body unchanged. Options are ignored.
class QxArchiveNullFilter : public QxArchiveFilter
{
public:
    bool encode(const std::string& input, QxArchiveWriter& writer, const std::string& options) override;
    bool decode(QxArchiveReader& reader, QxDataBuffer& output, const std::string& options) override;

    // Moves the rest of the reader's current input into `output` (owned bytes). Shared by the filters that
    // work on the whole remaining input.
    static bool readRemaining(QxArchiveReader& reader, QxDataBuffer& output);
};
