#pragma once
#include "framework/ZQRError.h"

#include <optional>

class ZQRBundleStrategyInterface;

// Hears the end of a strategy's descriptor preparation: once per prepareMapDescriptor, on the main thread,
// with the strategy and its error or none.
class ZQRMapDescriptorCallback
{
public:
    virtual ~ZQRMapDescriptorCallback() = default;
    virtual void mapDescriptorBundle(ZQRBundleStrategyInterface& bundle, const std::optional<ZQRError>& error) = 0;
};
