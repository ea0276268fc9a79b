/*
 * Keeps typed settings in a map in memory, backed by one JSON file. Construction reads nothing:
 * set, remove and get call load, which fills mValues once, and the typed getters go through get.
 * Changes only set mChanged; synchronize writes the whole map and clears the mark once the write
 * succeeded. mMutex is not recursive, so a method that holds it may call load but not a public
 * method that locks.
 */
#include "platform/storage/UserDefaults.h"

#include "platform/storage/FileManager.h"
#include "platform/storage/Paths.h"
#include "platform/storage/TypedJson.h"

namespace platform {

namespace {

// Without an executable name the file is "qxplatform.defaults.json". Without a preferences folder
// the result is the bare file name, relative to the working directory.
std::string standardPath()
{
    const std::string folder = preferencesDirectory();
    const std::string name = executableName();
    return appendPathComponent(folder, (name.empty() ? std::string("qxplatform") : name) + ".defaults.json");
}

} // namespace

UserDefaults& UserDefaults::standard()
{
    // Never deleted, so code that runs during static destruction can still use it.
    static UserDefaults* defaults = new UserDefaults(standardPath());
    const std::string path = standardPath();
    // The same object is emptied and pointed at the new file, so references handed out earlier
    // stay valid.
    if (defaults->getPath() != path)
        defaults->reset(path);
    return *defaults;
}

UserDefaults::UserDefaults(std::string path) : mPath(std::move(path)) {}

std::string UserDefaults::getPath() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mPath;
}

void UserDefaults::reset(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mPath = path;
    mValues.clear();
    mLoaded = false;
    mChanged = false;
}

void UserDefaults::load() const
{
    if (mLoaded)
        return;
    // Set before reading, so a missing or broken file is tried once and not at every access.
    mLoaded = true;
    Bytes bytes;
    if (!readFile(mPath, bytes))
        return;
    // The last argument turns exceptions off; text that does not parse gives a discarded value,
    // which is not an object.
    const nlohmann::json document = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!document.is_object())
        return;
    for (auto member = document.begin(); member != document.end(); ++member) {
        std::optional<TypedValue> value = fromTypedJson(member.value());
        if (value)
            mValues[member.key()] = std::move(*value);
    }
}

void UserDefaults::set(const std::string& key, Value value)
{
    std::lock_guard<std::mutex> lock(mMutex);
    load();
    mValues[key] = std::move(value);
    mChanged = true;
}

void UserDefaults::remove(const std::string& key)
{
    std::lock_guard<std::mutex> lock(mMutex);
    load();
    // Removing a key that is not there leaves mChanged alone, so it causes no write.
    if (mValues.erase(key) > 0)
        mChanged = true;
}

std::optional<UserDefaults::Value> UserDefaults::get(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    load();
    auto found = mValues.find(key);
    if (found == mValues.end())
        return std::nullopt;
    return found->second;
}

bool UserDefaults::getBool(const std::string& key) const
{
    std::optional<Value> value = get(key);
    const bool* flag = value ? std::get_if<bool>(&*value) : nullptr;
    return flag && *flag;
}

std::int64_t UserDefaults::getInteger(const std::string& key) const
{
    std::optional<Value> value = get(key);
    // A double is not converted: a stored 2.5 reads as 0 here.
    const std::int64_t* integer = value ? std::get_if<std::int64_t>(&*value) : nullptr;
    return integer ? *integer : 0;
}

double UserDefaults::getDouble(const std::string& key) const
{
    std::optional<Value> value = get(key);
    if (!value)
        return 0.0;
    if (const double* number = std::get_if<double>(&*value))
        return *number;
    const std::int64_t* integer = std::get_if<std::int64_t>(&*value);
    return integer ? static_cast<double>(*integer) : 0.0;
}

std::string UserDefaults::getString(const std::string& key) const
{
    std::optional<Value> value = get(key);
    const std::string* text = value ? std::get_if<std::string>(&*value) : nullptr;
    return text ? *text : std::string();
}

Bytes UserDefaults::getBytes(const std::string& key) const
{
    std::optional<Value> value = get(key);
    const Bytes* bytes = value ? std::get_if<Bytes>(&*value) : nullptr;
    return bytes ? *bytes : Bytes();
}

bool UserDefaults::synchronize(Error* error)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // mChanged is only set after load has run, so the map written below also holds the valid
    // entries that came from the file.
    if (!mChanged)
        return true;
    nlohmann::json document = nlohmann::json::object();
    for (const auto& [key, value] : mValues)
        document[key] = toTypedJson(value);
    // Invalid UTF-8 in a key or string is written as U+FFFD; the default handler would throw.
    const std::string text = document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    const std::string::size_type slash = mPath.rfind('/');
    // "/x.json" and "x.json" name no folder that would have to be made.
    if (slash != std::string::npos && slash > 0) {
        const std::string folder = mPath.substr(0, slash);
        if (!fileExists(folder)) {
            if (!createDirectory(folder, true, error))
                return false;
            // Only the innermost folder is ours to restrict; the parents may be shared.
            setPosixPermissions(folder, 0700);
        }
    }
    // A failed write leaves mChanged set, so a later call tries again.
    if (!writeFileAtomically(mPath, text.data(), text.size(), 0600, error))
        return false;
    mChanged = false;
    return true;
}

} // namespace platform
