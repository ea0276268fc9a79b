#pragma once

#include <string>

class QxDataBuffer;

// Reads resources of one kind (local files, HTTP, built-in) for one thread. Accessors keep per-transfer
// state, so each thread that loads has its own (QxResourceAccessRegistry); only cancel() may be called from
// another thread.
class QxIResourceAccessor
{
public:
    // Results of the loads; callers treat only eLoaded as success.
    enum LoadResult
    {
        eLoadFailed = 0,
        eLoaded = 1,
        eLoadCancelled = 2
    };

    virtual ~QxIResourceAccessor() = default;

    // The whole resource. On eLoaded the buffer holds exactly its bytes.
    virtual int load(const std::string& path, QxDataBuffer& buffer) = 0;
    // The bytes [offset, offset + length): offset -1 means the start, length -1 the end of the resource.
    // On eLoaded the buffer holds exactly the bytes read, fewer than `length` when the resource ends first.
    virtual int load(const std::string& path, int offset, int length, QxDataBuffer& buffer) = 0;
    virtual bool exists(const std::string& path) = 0;
    // Stops the running load, or the next one when none runs.
    virtual void cancel() = 0;
};
