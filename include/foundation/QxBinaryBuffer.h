#pragma once

#include "foundation/QxReferenced.h"

namespace QxEngine {

// Bytes handed to the engine across its public interface (model files, images). With `owns` the buffer
// releases them with delete[]; without, the caller keeps them alive for the buffer's lifetime.
class QxBinaryBuffer : public QxReferenced
{
public:
    QxBinaryBuffer() = default;
    QxBinaryBuffer(char* data, unsigned int length, bool owns);
    // Copies nothing: the copy is empty and the bytes stay with the source.
    QxBinaryBuffer(const QxBinaryBuffer& other);
    QxBinaryBuffer& operator=(const QxBinaryBuffer&) { return *this; }
    ~QxBinaryBuffer() override;

    unsigned int getLength() const;
    char* getData() const;

private:
    struct Storage;
    Storage* mStorage = nullptr;
};

} // namespace QxEngine
