#pragma once
#include <cstdint>
#include <memory>
#include <string>

class ZQRMapDescriptor;
struct ZQRError;

// The map source and bundle cache operations a host application reaches through the map view. Settings take
// effect at the next bundle selection; changing them does not disturb a selection under way. Main thread,
// except the two cache operations, which may run on the caller's thread.
class ZQRBundleInterface
{
public:
    virtual ~ZQRBundleInterface() = default;

    virtual std::string getMapPath() const = 0;
    virtual void setMapPath(const std::string& mapPath) = 0;
    virtual std::string getMapHash() const = 0;
    virtual void setMapHash(const std::string& mapHash) = 0;
    virtual int32_t getMapSecretCode() const = 0;
    virtual void setMapSecretCode(int32_t secretCode) = 0;
    virtual std::string getMapServerURL() const = 0;
    virtual void setMapServerURL(const std::string& url) = 0;
    virtual bool getPromptUserToDownloadMap() const = 0;
    virtual void setPromptUserToDownloadMap(bool prompt) = 0;
    // The most a downloaded map archive may unpack to, in bytes (as its entries declare), and the most
    // entries it may hold; an archive beyond either, or beyond the space the device can spare, is refused
    // before anything is written and the cached copy stays. Defaults: 1 GiB and 20,000 entries.
    virtual uint64_t getMaxMapBytes() const = 0;
    virtual void setMaxMapBytes(uint64_t bytes) = 0;
    virtual uint64_t getMaxMapEntries() const = 0;
    virtual void setMaxMapEntries(uint64_t entries) = 0;
    // The descriptor of the cached copy of that map, or null (no identifier, never downloaded, no valid
    // descriptor in its folder). Changes nothing.
    virtual std::shared_ptr<ZQRMapDescriptor> getCachedMapDescriptorWithIdentifier(const std::string& mapHash) = 0;
    // Removes the map's cache folder and then its stored manifest. False with `error` filled (when given) for
    // an empty identifier (code 1) or a failed removal (the file error; the manifest is kept).
    virtual bool deleteCachedMapWithIdentifier(const std::string& mapHash, ZQRError* error) = 0;
};
