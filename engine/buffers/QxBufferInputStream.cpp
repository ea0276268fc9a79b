/*
 * Presents a QxDataBuffer as a std::istream without copying: the get area lies directly over the
 * buffer's bytes, so that memory must stay in place while the stream is read.
 */
#include "buffers/QxBufferInputStream.h"

#include "buffers/QxDataBuffer.h"

QxBufferStreamBuf::QxBufferStreamBuf(const QxRefPtr<QxDataBuffer>& buffer) : mBuffer(buffer)
{
    // The get area is never written through: the streambuf only reads.
    char* data = mBuffer ? reinterpret_cast<char*>(mBuffer->getData()) : nullptr;
    const unsigned size = mBuffer ? mBuffer->getSize() : 0;
    // A missing buffer gives an empty get area of three null pointers.
    setg(data, data, data ? data + size : data);
}

QxBufferStreamBuf::~QxBufferStreamBuf() = default;

QxBufferStreamBuf::pos_type QxBufferStreamBuf::seekoff(off_type offset, std::ios_base::seekdir direction,
                                                       std::ios_base::openmode which)
{
    if (!(which & std::ios_base::in))
        return pos_type(off_type(-1));
    off_type base = 0;
    if (direction == std::ios_base::cur)
        base = gptr() - eback();
    else if (direction == std::ios_base::end)
        base = egptr() - eback();
    // In 10 bytes, -4 from the end gives 6. Position 10, the end itself, is allowed; beyond it the
    // seek fails and the position stays.
    const off_type target = base + offset;
    if (target < 0 || target > egptr() - eback())
        return pos_type(off_type(-1));
    setg(eback(), eback() + target, egptr());
    return pos_type(target);
}

QxBufferStreamBuf::pos_type QxBufferStreamBuf::seekpos(pos_type position, std::ios_base::openmode which)
{
    return seekoff(off_type(position), std::ios_base::beg, which);
}

QxBufferInputStream::QxBufferInputStream(const QxRefPtr<QxDataBuffer>& buffer)
    : std::istream(nullptr), mStreamBuf(buffer)
{
    // The base is constructed before mStreamBuf, so the buffer is attached only here; rdbuf also
    // clears the error state left by the null one.
    rdbuf(&mStreamBuf);
}
