#pragma once

#include "archive/QxArchiveInputStream.h"
#include "foundation/QxRefPtr.h"

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QxArchiveFilterRegistry;
class QxArchiveNode;
class QxClassRegistry;

// Reads archive trees from an input stream: the header and the filtered body of binary archives, then the
// nodes. Archives are outside input: every failure gives null or false and an error in the stream
// (QxArchiveError tells data that ended early from data that is wrong). One archive per reader, one thread.
class QxArchiveReader
{
public:
    // Nesting deeper than this is rejected as malformed, so a hostile archive cannot exhaust the stack.
    static constexpr unsigned mscMaxDepth = 256;

    QxArchiveReader(const QxClassRegistry* registry, const QxArchiveFilterRegistry* filters);
    ~QxArchiveReader();

    void addFilter(const std::string& name, const std::string& options);
    // Binary: checks the magic "QSG4" and reads the filter list (none or a count of 0 means "null"); false
    // on a wrong magic, a malformed list or a filter that is not registered. XML: nothing to read.
    bool readHeader(QxArchiveInputStream* stream);
    // Binary: decodes the rest of the input through the filters, in header order, into memory, and points
    // the stream at the decoded body. False when a filter fails.
    bool applyFilters();
    // The next node, or null: for a node of a class without a serializer (skipped whole, no error) and on
    // any error. A node is handed out only when it was read completely.
    QxRefPtr<QxArchiveNode> readNode();

    // For filters, while they decode: what the reader can use of the output. The last filter's output is the
    // body, one root node; given its first `size` decoded bytes, the length the root's header declares for
    // it (see QxArchiveInputStream::getDeclaredNodeLength). Nothing while the header is incomplete, for a
    // value root and for the output of an earlier filter of a chain, which is not a node.
    std::optional<uint64_t> getDeclaredBodyLength(const unsigned char* data, size_t size) const;

    QxArchiveInputStream* getStream() const { return mStream.get(); }
    QxArchiveError getError() const { return mStream ? mStream->getError() : QxArchiveError::eNone; }
    const std::vector<std::string>& getFilterNames() const { return mFilterNames; }

private:
    template <class T> bool readHeaderValue(T& value);
    void fail(QxArchiveError error);

    QxRefPtr<QxArchiveInputStream> mStream;
    const QxClassRegistry* mRegistry;
    std::unique_ptr<std::istream> mBodyStream;
    std::istream* mSource = nullptr;
    const QxArchiveFilterRegistry* mFilters;
    std::vector<std::string> mFilterNames;
    std::vector<std::string> mFilterOptions;
    unsigned mDepth = 0;
    // True while the last filter runs.
    bool mDecodingBody = false;
};
