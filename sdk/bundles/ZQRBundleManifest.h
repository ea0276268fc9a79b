#pragma once
#include "platform/storage/KeyedCoding.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class KeyedArchive;
}

// Where an unpacked map bundle lies and the access code that opens it. The factory keeps the manifest of
// every bundle that became ready in the user defaults (the store below), under the encrypt: of the bundle's
// ID, so that the next start finds a downloaded map with its code.
//
// Stored form (a keyed archive tagged "ZQRBundleManifest"): "kBundlePathKey", the bundle path relative to
// the persistent folder (absent when the bundle lies elsewhere, as a shipped map does), and "kSecretKey",
// the code. The resource path is found again on reading, so a cache that moved with the persistent folder
// reads back at its new place. The access code stays in the defaults file (private to its owner); it is
// never logged.
//
// Made on its strategy's thread and then only read.
class ZQRBundleManifest : public platform::KeyedCoding
{
public:
    static constexpr const char* mscArchiveTag = "ZQRBundleManifest";

    // No bundle, code 0.
    ZQRBundleManifest() = default;
    // Sets both and runs load().
    ZQRBundleManifest(std::optional<std::string> bundlePath, int32_t secretCode);
    // From the stored form: the path made absolute against the current persistent folder (none when it is
    // absent or the folder no longer exists), the code, then load(). Never null.
    static std::shared_ptr<ZQRBundleManifest> initWithCoder(const platform::KeyedArchive& coder);

    // The resource path: the first entry named "resources" below the bundle (pathForResource).
    void load();
    // The first entry of that name in a recursive walk of the bundle (ZQRFiles::pathForResource); none
    // without a bundle path or such an entry.
    std::optional<std::string> pathForResource(const std::string& name) const;

    std::string archiveTag() const override;
    void encodeWithCoder(platform::KeyedArchive& coder) const override;

    // With P the persistent folder: the path unchanged when P joined with it names an existing entry (it is
    // relative already); else what follows "P/" when the path lies below P; else none.
    static std::optional<std::string> getRelativeBundlePath(const std::string& path);
    // P joined with the relative path when that entry exists; none otherwise, and for a path that is empty,
    // absolute or climbs out with "..".
    static std::optional<std::string> getAbsoluteBundlePath(const std::string& relativePath);

    int32_t getMSecretCode() const { return mSecretCode; }
    void setMSecretCode(int32_t secretCode) { mSecretCode = secretCode; }
    const std::optional<std::string>& getMBundlePath() const { return mBundlePath; }
    void setMBundlePath(std::optional<std::string> path) { mBundlePath = std::move(path); }
    const std::optional<std::string>& getMResourcePath() const { return mResourcePath; }
    void setMResourcePath(std::optional<std::string> path) { mResourcePath = std::move(path); }

    // The store: keyed archives of objects in the standard user defaults. Any thread.
    // Archives the object under the key and writes the defaults through; a failed write is not reported.
    static void saveObject(const platform::KeyedCoding& object, const std::string& key);
    // The object stored under the key; none when the key holds nothing, or anything that does not unarchive
    // (garbage, another type of value, an unknown tag).
    static std::shared_ptr<platform::KeyedCoding> loadObjectWithKey(const std::string& key);
    // Removes the key and writes the defaults through.
    static void deleteObjectWithKey(const std::string& key);

private:
    int32_t mSecretCode = 0;
    std::optional<std::string> mBundlePath;
    std::optional<std::string> mResourcePath;
};
