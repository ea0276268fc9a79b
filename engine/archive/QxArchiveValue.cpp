/*
 * Gives value nodes their bodies. What differs by type sits in three sets of overloads,
 * payloadSize, writePayload and readPayload, and the QxArchiveValue methods pick one by the type
 * of mValue. A new type needs all three and an instantiation at the end. The sizes describe the
 * binary form and must equal the bytes written, because the "size" fields of enclosing object
 * nodes are built from them and the reader checks and skips by those.
 */
#include "archive/QxArchiveValue.h"

#include "archive/QxArchiveInputStream.h"
#include "archive/QxArchiveOutputStream.h"
#include "archive/QxArchiveReader.h"
#include "archive/QxArchiveWriter.h"

namespace {

// The length prefix grows with the string: 5 characters take 1 + 5 = 6 bytes, 200 take 2 + 200 =
// 202.
uint32_t payloadSize(const std::string& value)
{
    const uint32_t length = static_cast<uint32_t>(value.size());
    return qxVarUIntSize(length) + length;
}
uint32_t payloadSize(bool)
{
    return 1;
}
uint32_t payloadSize(int32_t)
{
    return 4;
}
uint32_t payloadSize(float)
{
    return 4;
}
uint32_t payloadSize(const QxVec2f&)
{
    return 8;
}
uint32_t payloadSize(const QxVec3f&)
{
    return 12;
}
uint32_t payloadSize(const QxQuatf&)
{
    return 16;
}
// Sixteen floats of 4 bytes; the line ends that writePayload adds count for nothing in binary.
uint32_t payloadSize(const QxMatrix4f&)
{
    return 64;
}
uint32_t payloadSize(const QxVec4f&)
{
    return 16;
}

void writePayload(QxArchiveOutputStream& stream, const std::string& value)
{
    stream.writeString(value);
}
void writePayload(QxArchiveOutputStream& stream, bool value)
{
    stream.writeBool(value);
}
void writePayload(QxArchiveOutputStream& stream, int32_t value)
{
    stream.writeInt(value);
}
void writePayload(QxArchiveOutputStream& stream, float value)
{
    stream.writeFloat(value);
}
// Serves the vectors of 2, 3 and 4 components, with N deduced from the argument.
template <int N> void writePayload(QxArchiveOutputStream& stream, const QxVector<N, float>& value)
{
    for (int i = 0; i < N; ++i)
        stream.writeFloat(value[i]);
}
void writePayload(QxArchiveOutputStream& stream, const QxQuatf& value)
{
    stream << value;
}
void writePayload(QxArchiveOutputStream& stream, const QxMatrix4f& value)
{
    for (int i = 0; i < 4; ++i) {
        // The index steps by 4 within a line, so the first line holds elements 0, 4, 8 and 12 and
        // the second 1, 5, 9 and 13.
        for (int j = 0; j < 4; ++j)
            stream.writeFloat(value[i + 4 * j]);
        stream.writeLineEnd();
    }
}

void readPayload(QxArchiveInputStream& stream, std::string& value)
{
    stream.readString(value);
}
void readPayload(QxArchiveInputStream& stream, bool& value)
{
    stream.readBool(value);
}
void readPayload(QxArchiveInputStream& stream, int32_t& value)
{
    stream.readInt(value);
}
void readPayload(QxArchiveInputStream& stream, float& value)
{
    stream.readFloat(value);
}
template <int N> void readPayload(QxArchiveInputStream& stream, QxVector<N, float>& value)
{
    for (int i = 0; i < N; ++i)
        stream.readFloat(value[i]);
}
void readPayload(QxArchiveInputStream& stream, QxQuatf& value)
{
    stream.readFloat(value.x());
    stream.readFloat(value.y());
    stream.readFloat(value.z());
    stream.readFloat(value.w());
}
// Must walk the elements as writePayload does: the second float read goes to element 4, not 1.
// Changing one side alone would transpose matrices.
void readPayload(QxArchiveInputStream& stream, QxMatrix4f& value)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            stream.readFloat(value[i + 4 * j]);
}

} // namespace

template <class T> uint32_t QxArchiveValue<T>::getContentSize() const
{
    return payloadSize(mValue);
}

// Binary gets the payload alone. In XML the name comes first, and the components of a vector or
// matrix all go into the one "value" attribute.
template <class T> void QxArchiveValue<T>::writeToStream(QxArchiveWriter& writer) const
{
    QxArchiveOutputStream& stream = *writer.getStream();
    if (!stream.isBinary()) {
        stream.writeAttributeName("name");
        stream.writeString(mName);
        stream.writeAttributeName("value");
    }
    writePayload(stream, mValue);
}

// In binary mName is left alone, so the node keeps the name it was created with. A failed read
// shows only in the stream's error, which the caller has to check.
template <class T> void QxArchiveValue<T>::readFromStream(QxArchiveReader& reader)
{
    QxArchiveInputStream& stream = *reader.getStream();
    if (!stream.isBinary()) {
        stream.readAttributeName("name");
        stream.readString(mName);
        stream.readAttributeName("value");
    }
    readPayload(stream, mValue);
}

// The member templates are defined in this file, so only the types instantiated here can be linked
// from elsewhere.
template class QxArchiveValue<std::string>;
template class QxArchiveValue<bool>;
template class QxArchiveValue<int32_t>;
template class QxArchiveValue<float>;
template class QxArchiveValue<QxVec2f>;
template class QxArchiveValue<QxVec3f>;
template class QxArchiveValue<QxQuatf>;
template class QxArchiveValue<QxMatrix4f>;
template class QxArchiveValue<QxVec4f>;
