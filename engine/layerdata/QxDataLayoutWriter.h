#pragma once

#include "classes/QxObject.h"

#include <cstdint>
#include <iosfwd>

class QxArchiveManager;
class QxDataLayout;

// Writes a file made of an index followed by chunks: the data layout (in binary archive form) at the head,
// then each element as a binary archive or as raw bytes, the layout recording each element's start offset
// under its index. finish() writes the layout a second time, over the first, with the offsets filled in.
// The rewrite keeps the file sound because the layout's archive has the same size whatever its offsets
// hold (the offsets travel as a fixed-size byte array). Offsets are 32-bit: a file stops growing at 4 GiB.
class QxDataLayoutWriter : public QxObject
{
public:
    // Neither is owned; both must outlive the writer. The layout's table must already hold one entry per
    // element to write.
    QxDataLayoutWriter(QxDataLayout* layout, QxArchiveManager* archiveManager);
    ~QxDataLayoutWriter() override;

    // Writes the layout at the stream's position; false when it could not be written.
    bool begin(std::ostream& stream);
    // Writes the object as a binary archive and records its offset under `key`. False before begin(), for a
    // key outside the layout's table (nothing is written then) and when the object could not be written.
    bool writeObject(unsigned key, QxObject* object);
    // The same for raw bytes.
    bool writeBytes(unsigned key, const void* data, size_t length);
    // Fills the offsets of the elements that were not written (each points at the next written one, the
    // last ones at the end), rewrites the layout over the first copy and leaves the stream at its end.
    // Does nothing and answers false without begin(); false also when the rewritten layout does not end
    // where the first one did, or the stream failed.
    bool finish();

    // The stream position after the index; -1 before begin() or after a failed one.
    int64_t getHeaderEnd() const { return mHeaderEnd; }

private:
    // The current position as an offset, or false when it does not fit 32 bits.
    bool currentOffset(uint32_t& offset) const;

    QxRefPtr<QxDataLayout> mLayout;
    QxArchiveManager* mArchiveManager;
    std::ostream* mStream = nullptr;
    int64_t mHeaderEnd = -1;
    int64_t mStart = 0;
};
