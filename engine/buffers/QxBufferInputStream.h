#pragma once

#include "foundation/QxRefPtr.h"

#include <istream>
#include <streambuf>

class QxDataBuffer;

// Read-only stream buffer over the whole content of a data buffer, which it keeps alive. Seeks from the
// start, the current position and the end (standard offsets: 0 from the end is the end).
class QxBufferStreamBuf : public std::streambuf
{
public:
    explicit QxBufferStreamBuf(const QxRefPtr<QxDataBuffer>& buffer);
    ~QxBufferStreamBuf() override;

protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
    QxRefPtr<QxDataBuffer> mBuffer;
};

// An istream over a data buffer.
class QxBufferInputStream : public std::istream
{
public:
    explicit QxBufferInputStream(const QxRefPtr<QxDataBuffer>& buffer);

private:
    QxBufferStreamBuf mStreamBuf;
};
