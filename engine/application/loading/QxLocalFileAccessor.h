#pragma once

#include "application/loading/QxIResourceAccessor.h"

#include <memory>

// Reads local files. Ranged loads of one path keep the file open between calls (a progressive archive load
// reads one file in growing ranges); the file is closed when another path is named, after a whole load, by
// close() and with the accessor. Whole files are mapped, not copied, when the file system allows it. Only
// regular files are read or said to exist: a FIFO, a device or a folder fails at once
// (QxEngine::openRegularFile), as it could block the loading thread forever or never end.
class QxLocalFileAccessor : public QxIResourceAccessor
{
public:
    QxLocalFileAccessor();
    ~QxLocalFileAccessor() override;
    QxLocalFileAccessor(const QxLocalFileAccessor&) = delete;
    QxLocalFileAccessor& operator=(const QxLocalFileAccessor&) = delete;

    // Also takes "file://localhost/..." paths.
    int load(const std::string& path, QxDataBuffer& buffer) override;
    // Reads into the buffer's own bytes when it has any, growing them as needed; an empty buffer gets a
    // block of the range's size. A negative offset or length other than -1 fails.
    int load(const std::string& path, int offset, int length, QxDataBuffer& buffer) override;
    bool exists(const std::string& path) override;
    void cancel() override;
    void close();

private:
    struct State;
    std::unique_ptr<State> mState;
};
