#pragma once

#include "foundation/QxRefPtr.h"

#include <string>

class QxDataBuffer;

namespace QxEngine {

class QxImage;

// Decodes the bytes of one kind of image file held in memory. Readers keep no state between calls, so one
// reader may serve any thread, one call at a time per reader.
class QxImageReader
{
public:
    QxImageReader() = default;
    QxImageReader(const QxImageReader&) = delete;
    QxImageReader& operator=(const QxImageReader&) = delete;
    virtual ~QxImageReader() = default;

    // The extension without its dot, compared exactly ("jpg" is not "JPG").
    virtual bool acceptsExtension(const std::string& extension) const = 0;
    // The whole buffer decoded, rows bottom to top; null when the bytes are not a complete, readable file
    // of the reader's kind or the picture is larger than QxImage accepts.
    virtual ::QxRefPtr<QxImage> read(const QxDataBuffer* buffer) = 0;
};

} // namespace QxEngine
