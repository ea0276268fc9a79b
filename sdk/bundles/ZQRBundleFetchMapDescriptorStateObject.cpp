/*
 * Hashes the state number alone, so equal states hash alike.
 */
#include "sdk/bundles/ZQRBundleFetchMapDescriptorStateObject.h"

#include <functional>

std::size_t ZQRBundleFetchMapDescriptorStateObject::hash() const
{
    return std::hash<int64_t>()(mState);
}
