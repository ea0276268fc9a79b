#pragma once

#include "application/loading/QxIResourceAccessor.h"

#include <memory>

class QxLocalFileAccessor;

namespace QxEngine {

class QxDiskCache;

// A disk cache in front of a remote accessor: a load is served from the cached file of its key when there is
// one, otherwise fetched, stored and recorded. The key is the path without a leading "http://", every "/"
// made ".", then "-offset-length" ("http://a/b/c.png", whole: "a.b.c.png--1--1"). A file that cannot be
// created still gives the fetched bytes; a failed or cancelled fetch writes nothing. How existence is tested
// is left to a derived class.
class QxCachingAccessor : public QxIResourceAccessor
{
public:
    // The remote accessor is owned; the local-file accessor and the cache (null: no caching) are not.
    QxCachingAccessor(std::unique_ptr<QxIResourceAccessor> remote, QxLocalFileAccessor* local, QxDiskCache* cache);
    ~QxCachingAccessor() override;

    // The ranged load with offset -1 and length -1.
    int load(const std::string& path, QxDataBuffer& buffer) override;
    int load(const std::string& path, int offset, int length, QxDataBuffer& buffer) override;
    void cancel() override;

    static std::string makeKey(const std::string& path, int offset, int length);

private:
    std::unique_ptr<QxIResourceAccessor> mRemote;
    QxLocalFileAccessor* mLocal;
    QxDiskCache* mCache;
};

} // namespace QxEngine
