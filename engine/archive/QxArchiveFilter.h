#pragma once

#include "foundation/QxRefCounted.h"

#include <string>

class QxArchiveReader;
class QxArchiveWriter;
class QxDataBuffer;

// One stage of the body of a binary archive, named in the archive's header. Filters hold no state between
// calls and may serve several threads at once.
class QxArchiveFilter : public QxRefCounted
{
public:
    // Writes the filtered form of `input` through the writer's stream; false (nothing written) on failure.
    virtual bool encode(const std::string& input, QxArchiveWriter& writer, const std::string& options) = 0;
    // Consumes the rest of the reader's current input and replaces `output`'s content with the decoded
    // bytes; on failure leaves `output` unchanged, records the error in the reader's stream and returns
    // false.
    virtual bool decode(QxArchiveReader& reader, QxDataBuffer& output, const std::string& options) = 0;
};
