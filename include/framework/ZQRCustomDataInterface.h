#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct ZQRError;

// The custom data of the map: a JSON object kept beside the map on the map server for the host's own use,
// copied to the map's cache folder. Main thread only; callbacks are called on the main thread.
class ZQRCustomDataInterface
{
public:
    using SuccessBlock = std::function<void()>;
    using ErrorBlock = std::function<void(const ZQRError& error)>;

    virtual ~ZQRCustomDataInterface() = default;

    virtual void setMapServerURL(const std::string& url) = 0;
    // The custom data of the last map loaded, as last read from its file, as JSON text; none when there is
    // none.
    virtual std::optional<std::string> getCustomData() = 0;
    // Brings the map's custom data file up to date with the server. Exactly one of the callbacks is called
    // later, unless the map has no custom data or no server is set: then neither is.
    virtual void fetchCustomDataWithSuccessBlock(SuccessBlock success, ErrorBlock failure) = 0;
    // Forgets which version of that map's custom data is stored, so that the next fetch downloads it.
    virtual void deleteCustomDataWithIdentifier(const std::string& bundleID) = 0;
};
