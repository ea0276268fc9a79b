#pragma once
#include <memory>
#include <string>
#include <vector>

class ZQRComputeRouteCallback;
class ZQRRouteRequest;

// Routes the host computes through the map view. Main thread only; answers reach the callback later, on the
// main thread.
class ZQRComputeRouteInterface
{
public:
    virtual ~ZQRComputeRouteInterface() = default;

    virtual void computeRoute(std::shared_ptr<const ZQRRouteRequest> request,
                              std::shared_ptr<ZQRComputeRouteCallback> callback) = 0;
    // The routing graph's modalities and attributes.
    virtual std::vector<std::string> getModalities() = 0;
    virtual std::vector<std::string> getAttributes() = 0;
    // Left out of later route requests.
    virtual void setExcludedModalities(const std::vector<std::string>& modalities) = 0;
    virtual void setExcludedAttributes(const std::vector<std::string>& attributes) = 0;
};
