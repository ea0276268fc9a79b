#pragma once

#include "foundation/QxRefPtr.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class QxArchiveFilterRegistry;
class QxArchiveNode;
class QxArchiveOutputStream;

// Writes an archive tree to an output stream. Binary archives get the header (magic "QSG4" and the filter
// list) and a body collected in memory, then passed through the filters into the target stream; XML
// archives have neither. One archive per writer, one thread.
class QxArchiveWriter
{
public:
    explicit QxArchiveWriter(const QxArchiveFilterRegistry* filters);
    ~QxArchiveWriter();

    void addFilter(const std::string& name, const std::string& options);
    // Binary: writes the header (the filter "null" when none was added) and points the stream at the body
    // buffer. False, with nothing written, when a filter is not registered.
    bool writeHeader(QxArchiveOutputStream* stream);
    // The node's element, "version" and "size" (binary) for object nodes, then its body.
    void writeNode(const QxArchiveNode* node);
    // Runs the body through the filters into the target stream. The first filter listed is the outermost
    // stage (it is undone first when reading), so several filters are applied from the last to the first.
    bool applyFilters();
    // Flushes the output; false when the target stream has failed (a write error, a full disk).
    bool flush();

    QxArchiveOutputStream* getStream() const { return mStream.get(); }

private:
    QxRefPtr<QxArchiveOutputStream> mStream;
    std::unique_ptr<std::ostringstream> mBody;
    std::ostream* mTarget = nullptr;
    const QxArchiveFilterRegistry* mFilters;
    std::vector<std::string> mFilterNames;
    std::vector<std::string> mFilterOptions;
};
