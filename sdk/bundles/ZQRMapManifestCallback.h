#pragma once
#include "framework/ZQRError.h"

#include <optional>

class ZQRBundleStrategyInterface;

// Hears the end of a strategy's manifest preparation: once per prepareMapManifest, on the main thread, with
// the strategy and its error or none (the manifest is then the strategy's getBundleManifest).
class ZQRMapManifestCallback
{
public:
    virtual ~ZQRMapManifestCallback() = default;
    virtual void mapManifestBundle(ZQRBundleStrategyInterface& bundle, const std::optional<ZQRError>& error) = 0;
};
