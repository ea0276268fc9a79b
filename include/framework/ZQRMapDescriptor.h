#pragma once
#include <cstdint>
#include <string>

// What one element of a bundle's descriptor.json says about the map: its name, the SDK and data versions it
// was made for, its timestamp (greater is newer), its access code, its archive's file name on the map
// server and the hash of its custom data. An immutable value; any thread.
class ZQRMapDescriptor
{
public:
    // The SDK type word this SDK accepts in "sdk_type" (the map server writes the same word).
    static constexpr const char* mscSDKType = "qxmap";

    // No data: every text "", timestamp -1, secret code 0. Not valid. Descriptors with data are read from
    // descriptor.json by the SDK.
    ZQRMapDescriptor() = default;

    // All three rules below.
    bool isValid() const;
    // Why the descriptor is not valid, in a few words for a message ("" when it is valid).
    std::string whyInvalid() const;
    // The SDK type equals mscSDKType exactly.
    bool bundleSDKTypeSupported() const;
    // The minimum version is set and not newer than the SDK's data version.
    bool bundleMinVersionSupported() const;
    // The version is set and not older than the SDK's minimum data version.
    bool bundleVersionSupported() const;

    // Same name, ID, SDK type, versions, timestamp, secret code, archive and target; the path and the
    // custom-data hash take no part.
    bool isEqualToMapDescriptor(const ZQRMapDescriptor& other) const;
    bool operator==(const ZQRMapDescriptor& other) const { return isEqualToMapDescriptor(other); }

    // The name with every "/" as ".".
    const std::string& getID() const { return mID; }
    const std::string& getName() const { return mName; }
    int64_t getTimestamp() const { return mTimestamp; }
    int32_t getSecretCode() const { return mSecretCode; }
    const std::string& getSDKType() const { return mSDKType; }
    const std::string& getSDKVersion() const { return mSDKVersion; }
    const std::string& getSDKMinVersion() const { return mSDKMinVersion; }
    const std::string& getZipFile() const { return mZipFile; }
    const std::string& getPath() const { return mPath; }
    const std::string& getTarget() const { return mTarget; }
    const std::string& getCustomDataHash() const { return mCustomDataHash; }

private:
    // Fills the fields from the descriptor file's JSON.
    friend class ZQRMapDescriptorReader;

    std::string mID;
    std::string mName;
    int64_t mTimestamp = -1;
    int32_t mSecretCode = 0;
    std::string mSDKType;
    std::string mSDKVersion;
    std::string mSDKMinVersion;
    std::string mZipFile;
    std::string mPath;
    std::string mTarget;
    std::string mCustomDataHash;
    // False for data of a shape no map server writes (see the constructor).
    bool mWellFormed = true;
};
