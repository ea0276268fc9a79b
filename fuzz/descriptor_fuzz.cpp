// A map server's descriptor reply (or a bundle's descriptor.json): the list read from the bytes, its first
// element and its first valid one. Whatever the bytes, an answered valid descriptor keeps the rules that
// made it valid, and its ID holds no "/".
#include "FuzzCheck.h"

#include "framework/ZQRMapDescriptor.h"
#include "sdk/bundles/ZQRMapDescriptorList.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZQRMapDescriptorList list = ZQRMapDescriptorList::initWithData(platform::Bytes(data, data + size));
    if (const auto first = list.getFirstDescriptor())
        FUZZ_CHECK(first->isEqualToMapDescriptor(*first));
    if (const auto valid = list.getFirstValidDescriptor()) {
        FUZZ_CHECK(valid->getSDKType() == ZQRMapDescriptor::mscSDKType);
        FUZZ_CHECK(valid->bundleMinVersionSupported() && valid->bundleVersionSupported());
        FUZZ_CHECK(valid->getID().find('/') == std::string::npos);
    }
    return 0;
}
