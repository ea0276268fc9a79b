#pragma once
#include <cstddef>
#include <cstdint>

// How far a bundle strategy got with its descriptor: an immutable value compared by its number.
class ZQRBundleFetchMapDescriptorStateObject
{
public:
    enum State : int64_t
    {
        // The strategy holds a valid descriptor.
        eFetched = 0,
        // No valid descriptor; for the server strategy also a refused download.
        eFailed = 1,
        // Not fetched yet, or the request is under way.
        ePending = 2
    };

    explicit ZQRBundleFetchMapDescriptorStateObject(int64_t state = ePending) : mState(state) {}

    int64_t bundleFetchMapDescriptorState() const { return mState; }

    bool operator==(const ZQRBundleFetchMapDescriptorStateObject& other) const { return mState == other.mState; }
    bool operator!=(const ZQRBundleFetchMapDescriptorStateObject& other) const { return mState != other.mState; }
    // -1, 0 or 1 by ascending number.
    int compare(const ZQRBundleFetchMapDescriptorStateObject& other) const
    {
        return mState < other.mState ? -1 : mState > other.mState ? 1 : 0;
    }
    // The hash of the number.
    std::size_t hash() const;

private:
    int64_t mState;
};
