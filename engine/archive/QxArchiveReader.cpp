/*
 * Turns an archive stream into a node tree. The calls go in order: readHeader stores the stream
 * and fills the filter lists, applyFilters decodes the body into memory and points the same stream
 * at it, and readNode builds the tree, re-entered through the object nodes' readFromStream. Errors
 * collect in the stream, which keeps the first one. XML passes through the first two steps without
 * reading anything.
 */
#include "archive/QxArchiveReader.h"

#include "archive/QxArchiveElement.h"
#include "archive/QxArchiveFilter.h"
#include "archive/QxArchiveFilterRegistry.h"
#include "archive/QxArchiveNullFilter.h"
#include "archive/QxArchiveObjectNode.h"
#include "archive/QxArchiveValue.h"
#include "archive/QxClassRegistry.h"
#include "buffers/QxBufferInputStream.h"
#include "buffers/QxDataBuffer.h"

#include <istream>

namespace {

// A given registry decides alone, even about "null". Without one, "null" is the only name known,
// served by a single instance that all readers share.
QxArchiveFilter* findFilter(const QxArchiveFilterRegistry* filters, const std::string& name)
{
    if (filters)
        return filters->getFilter(name);
    static QxRefPtr<QxArchiveFilter> nullFilter(new QxArchiveNullFilter());
    return name == "null" ? nullFilter.get() : nullptr;
}

// Name that nodes read from a binary archive carry: binary archives do not store node names.
const char* const kUnnamedNode = "TODO temp";

} // namespace

QxArchiveReader::QxArchiveReader(const QxClassRegistry* registry, const QxArchiveFilterRegistry* filters)
    : mRegistry(registry), mFilters(filters)
{}

QxArchiveReader::~QxArchiveReader()
{
    // The stream may outlive the reader; it must not keep pointing at the body stream destroyed here.
    if (mStream && mBodyStream && mStream->getStream() == mBodyStream.get())
        mStream->setStream(nullptr);
}

void QxArchiveReader::addFilter(const std::string& name, const std::string& options)
{
    mFilterNames.push_back(name);
    mFilterOptions.push_back(options);
}

void QxArchiveReader::fail(QxArchiveError error)
{
    if (mStream)
        mStream->setError(error);
}

// Reads one header entry, which is encoded like a value node: begin element, body, end element. A
// wrong type fails before the body is touched.
template <class T> bool QxArchiveReader::readHeaderValue(T& value)
{
    QxArchiveElement element;
    if (!mStream->readElement(element))
        return false;
    if (element.mTypeName != QxArchiveValueTraits<T>::mscTypeName) {
        fail(QxArchiveError::eMalformed);
        return false;
    }
    QxArchiveValue<T> node(kUnnamedNode);
    node.readFromStream(*this);
    QxArchiveElement end{std::string(), false};
    mStream->readElement(end);
    value = node.getValue();
    return !mStream->hasError();
}

bool QxArchiveReader::readHeader(QxArchiveInputStream* stream)
{
    mStream = stream;
    if (!stream)
        return false;
    if (!stream->isBinary())
        return !stream->hasError();
    mSource = stream->getStream();

    std::string magic;
    if (!readHeaderValue(magic))
        return false;
    if (magic != "QSG4") {
        fail(QxArchiveError::eMalformed);
        return false;
    }
    int32_t count = 0;
    if (!readHeaderValue(count))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        std::string options;
        if (!readHeaderValue(name) || !readHeaderValue(options))
            return false;
        // Checked while the header is read, so an unknown filter fails before any of the body is
        // decoded.
        if (!findFilter(mFilters, name)) {
            fail(QxArchiveError::eMalformed);
            return false;
        }
        addFilter(name, options);
    }
    if (mFilterNames.empty())
        addFilter("null", "");
    return true;
}

bool QxArchiveReader::applyFilters()
{
    if (!mStream || !mStream->isBinary())
        return mStream != nullptr;
    if (mStream->hasError())
        return false;
    QxRefPtr<QxDataBuffer> data;
    std::unique_ptr<std::istream> stageInput;
    for (size_t i = 0; i < mFilterNames.size(); ++i) {
        QxArchiveFilter* filter = findFilter(mFilters, mFilterNames[i]);
        if (i > 0) {
            // The first filter reads the source itself, each later one the output of the filter
            // before it. The stream is pointed at the new stage before the move destroys the old
            // one, so it never holds a dead pointer.
            auto next = std::make_unique<QxBufferInputStream>(data);
            mStream->setStream(next.get());
            stageInput = std::move(next);
        }
        QxRefPtr<QxDataBuffer> output(new QxDataBuffer());
        mDecodingBody = i + 1 == mFilterNames.size();
        const bool decoded = filter && filter->decode(*this, *output, mFilterOptions[i]);
        mDecodingBody = false;
        if (!decoded) {
            // Has an effect only if the filter recorded no error itself; an input it reported as
            // truncated stays truncated, and loading can be tried again with more data.
            fail(QxArchiveError::eMalformed);
            // An intermediate stage is destroyed on return, so the stream must let go of it first.
            mStream->setStream(nullptr);
            return false;
        }
        data = output;
    }
    // Kept as a member because the nodes are read from it after this call returns.
    mBodyStream = std::make_unique<QxBufferInputStream>(data);
    mStream->setStream(mBodyStream.get());
    return true;
}

std::optional<uint64_t> QxArchiveReader::getDeclaredBodyLength(const unsigned char* data, size_t size) const
{
    if (!mDecodingBody || !mStream)
        return std::nullopt;
    return mStream->getDeclaredNodeLength(data, size);
}

QxRefPtr<QxArchiveNode> QxArchiveReader::readNode()
{
    if (!mStream || mStream->hasError())
        return nullptr;
    // The root is level 1, so level 256 is still read and level 257 is refused. Siblings do not
    // add up, since the guard below lowers the count on every way out.
    if (mDepth >= mscMaxDepth) {
        fail(QxArchiveError::eMalformed);
        return nullptr;
    }
    struct DepthGuard
    {
        unsigned& depth;
        explicit DepthGuard(unsigned& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(mDepth);

    QxArchiveInputStream& stream = *mStream;
    const bool binary = stream.isBinary();
    QxArchiveElement element;
    if (!stream.readElement(element))
        return nullptr;
    // The name alone decides which header fields follow. A value element has neither, so it keeps
    // version 1 and size 0.
    const bool objectElement = !isValueTypeName(element.mTypeName);
    uint32_t version = 1;
    uint32_t size = 0;
    if (objectElement) {
        stream.readAttributeName("version");
        stream.readVarUInt(version);
        if (binary) {
            stream.readAttributeName("size");
            stream.readVarUInt(size);
        }
    }
    if (stream.hasError())
        return nullptr;

    QxRefPtr<QxArchiveNode> node =
        mRegistry ? mRegistry->create(element.mTypeName, kUnnamedNode, version) : nullptr;
    if (!node) {
        if (!objectElement) {
            // A value type without a node class ("ByteArray", "FormatArray") has no size to skip by.
            fail(QxArchiveError::eMalformed);
            return nullptr;
        }
        // Covers all that is left of the node, so no end element is read on this path. In XML
        // `size` is still 0 and the element itself bounds the skip.
        stream.skip(size);
        return nullptr;
    }
    // The fields read above were chosen by the type name, so a node of the other kind would start
    // its body at the wrong place.
    if (node->isObject() != objectElement) {
        fail(QxArchiveError::eMalformed);
        return nullptr;
    }
    // Taken right after the size field, because "size" counts from there.
    const uint64_t start = stream.getPosition();
    node->readFromStream(*this);
    if (binary && objectElement && !stream.hasError()) {
        // "size" covers the node exactly. Bytes left over belong to a newer layout of the class and are
        // skipped; a node that ran past its size is corrupt.
        const uint64_t consumed = stream.getPosition() - start;
        // With a size of 40, a body that took 32 bytes has 8 skipped, and one that took 44 is
        // rejected.
        if (consumed > size)
            fail(QxArchiveError::eMalformed);
        else if (consumed < size)
            stream.skip(static_cast<uint32_t>(size - consumed));
    }
    QxArchiveElement end{std::string(), false};
    stream.readElement(end);
    return stream.hasError() ? nullptr : node;
}
