#pragma once

#include "platform/runtime/Bytes.h"
#include "platform/runtime/Error.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

namespace platform {

// A persistent store of typed values by key, kept in one JSON file: {key: {"int": 5}, key: {"bytes":
// "<base64>"}, ...}. The file is read at the first access; changes stay in memory until synchronize()
// writes them, atomically (a new file renamed over the old one), readable and writable by its owner only,
// in a folder made for its owner only when missing. A file that cannot be read or parsed counts as empty,
// and so does any entry of it that is not a valid typed value. Any thread.
class UserDefaults
{
public:
    using Value = std::variant<bool, std::int64_t, double, std::string, Bytes>;

    // The application's defaults: "<preferencesDirectory>/<executable name>.defaults.json", the folder as it
    // is when the call is made. When the folder has changed since the last call (a test moved it), the
    // object starts over from the new file; changes not yet synchronised are dropped.
    static UserDefaults& standard();

    explicit UserDefaults(std::string path);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    std::string getPath() const;

    void set(const std::string& key, Value value);
    void remove(const std::string& key);
    std::optional<Value> get(const std::string& key) const;
    // The value when it has that type; otherwise the type's empty value (an integer also reads as a double).
    bool getBool(const std::string& key) const;
    std::int64_t getInteger(const std::string& key) const;
    double getDouble(const std::string& key) const;
    std::string getString(const std::string& key) const;
    Bytes getBytes(const std::string& key) const;

    // Writes the changes made since the file was read or last written; true when there were none.
    bool synchronize(Error* error = nullptr);

private:
    void reset(const std::string& path);
    // With mMutex held.
    void load() const;

    mutable std::mutex mMutex;
    std::string mPath;
    mutable bool mLoaded = false;
    mutable std::map<std::string, Value> mValues;
    bool mChanged = false;
};

} // namespace platform
