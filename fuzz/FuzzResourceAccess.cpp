/*
 * Answers resource requests by kind: local files come from an accessor over the input bytes,
 * internal ones from the engine's own accessor, and other kinds get null. Both accessors live as
 * long as the holder, which keeps ownership of them.
 */
#include "FuzzResourceAccess.h"

#include "application/loading/QxIResourceAccessor.h"
#include "application/loading/QxInternalResourceAccessor.h"
#include "application/loading/QxResourceAccessRegistry.h"
#include "buffers/QxDataBuffer.h"

#include <algorithm>
#include <climits>

namespace {

// Serves the same bytes under every path, with the ranges of a local file.
class InputAccessor : public QxIResourceAccessor
{
public:
    // Capped because load passes its count on as an unsigned.
    InputAccessor(const uint8_t* data, size_t size) : mData(data), mSize(std::min<size_t>(size, UINT_MAX)) {}

    int load(const std::string& path, QxDataBuffer& buffer) override { return load(path, -1, -1, buffer); }
    int load(const std::string&, int offset, int length, QxDataBuffer& buffer) override
    {
        // -1 means from the start for the offset and to the end for the length; anything lower
        // fails.
        if (offset < -1 || length < -1)
            return eLoadFailed;
        // Both ends are clamped to the input. With 10 bytes, offset 8 and length 5 give the last
        // 2; offset 12 starts at 10 and loads 0 bytes, which still counts as loaded.
        const size_t start = std::min<size_t>(offset < 0 ? 0 : size_t(offset), mSize);
        const size_t count = length < 0 ? mSize - start : std::min<size_t>(size_t(length), mSize - start);
        buffer.copyData(mData + start, unsigned(count));
        return eLoaded;
    }
    bool exists(const std::string&) override { return true; }
    void cancel() override {}

private:
    const uint8_t* mData;
    size_t mSize;
};

} // namespace

FuzzResourceAccess::FuzzResourceAccess(const uint8_t* data, size_t size)
    : mInput(std::make_unique<InputAccessor>(data, size)),
      mInternal(std::make_unique<QxInternalResourceAccessor>())
{}

FuzzResourceAccess::~FuzzResourceAccess() = default;

QxIResourceAccessor* FuzzResourceAccess::getAccessor(int kind)
{
    switch (kind) {
    case QxResourceAccessRegistry::eLocalFile:
        return mInput.get();
    case QxResourceAccessRegistry::eInternal:
        return mInternal.get();
    default:
        return nullptr;
    }
}
