#pragma once

#include "buffers/QxDataBuffer.h"
#include "classes/QxObject.h"

#include <string>

class QxLoadRequest;

namespace QxEngine {

// Common base of everything a renderer uploads: a block of bytes, possibly known by a file name and
// loaded later. Not registered itself (it answers "QxObject"); no mutex: a resource is built on one thread
// and handed over whole.
class QxGraphicsResource : public QxObject
{
public:
    enum Kind
    {
        // Default, or made over existing bytes.
        eKindNone = 0,
        // Made from a file name; the bytes are loaded later.
        eKindFile = 1,
        // Allocated or was given its own storage.
        eKindMemory = 2
    };

    QxGraphicsResource();
    explicit QxGraphicsResource(const std::string& fileName);
    explicit QxGraphicsResource(const ::QxRefPtr<QxDataBuffer>& data);
    ~QxGraphicsResource() override;

    // Replaces the bytes; the size follows them. Clears the failed-load mark.
    virtual void setData(const ::QxRefPtr<QxDataBuffer>& data);
    // Drops this resource's reference to the bytes (they go when nobody else holds them). Clears the
    // failed-load mark, so that a file resource left without bytes is loaded again.
    void releaseData()
    {
        mData = nullptr;
        mLoadFailed = false;
    }

    int getKind() const { return mKind; }
    const std::string& getFileName() const { return mFileName; }
    // Set by the loader while a load of this resource is under way.
    bool isLoading() const { return mLoading; }
    void setLoading(bool loading) { mLoading = loading; }
    // Set by the loader when the bytes could not be read or decoded, so that frames do not ask for them
    // again and again; it holds until the bytes are replaced or released (setData, releaseData).
    bool isLoadFailed() const { return mLoadFailed; }
    void setLoadFailed(bool failed) { mLoadFailed = failed; }
    QxDataBuffer* getData() const { return mData.get(); }
    // Byte size of the resource's bytes.
    int getSize() const { return mSize; }

    // The request that is loading the bytes, so that nobody queues another; null when none. The request
    // clears it when it is done or cancelled (the two refer to each other until then). A resource destroyed
    // with a job still set cancels it.
    QxLoadRequest* getLoadJob() const { return mLoadJob.get(); }
    void setLoadJob(QxLoadRequest* job);

protected:
    int mKind = eKindNone;
    std::string mFileName;
    ::QxRefPtr<QxDataBuffer> mData;
    ::QxRefPtr<QxLoadRequest> mLoadJob;
    int mSize = 0;
    bool mLoading = false;
    bool mLoadFailed = false;
};

} // namespace QxEngine
