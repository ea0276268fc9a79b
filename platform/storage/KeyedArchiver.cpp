/*
 * Turns objects into tagged archives and makes them again through a process-wide table of
 * factories, guarded by one mutex. A tag must be registered before unarchiveObject() can make its
 * objects; archivedData() does not consult the table.
 */
#include "platform/storage/KeyedArchiver.h"

#include "platform/storage/KeyedArchive.h"
#include "platform/storage/KeyedCoding.h"

#include <map>
#include <mutex>

namespace platform {

namespace {

std::mutex gRegistryMutex;

// Callers hold gRegistryMutex. The map is made on first use, so classes can register during static
// initialisation.
std::map<std::string, KeyedArchiver::Factory>& registry()
{
    static std::map<std::string, KeyedArchiver::Factory> factories;
    return factories;
}

} // namespace

void KeyedArchiver::registerClass(const std::string& tag, Factory factory)
{
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    // Empty factories are not stored, so one found in the table can be called without a test.
    if (factory)
        registry()[tag] = std::move(factory);
    else
        registry().erase(tag);
}

Bytes KeyedArchiver::archivedData(const KeyedCoding& object)
{
    KeyedArchive archive(object.archiveTag());
    object.encodeWithCoder(archive);
    return archive.toData();
}

std::shared_ptr<KeyedCoding> KeyedArchiver::unarchiveObject(const Bytes& data)
{
    std::optional<KeyedArchive> archive = KeyedArchive::fromData(data);
    if (!archive)
        return nullptr;
    // A copy, so that replacing the registration meanwhile does not destroy the factory being
    // called.
    Factory factory;
    {
        std::lock_guard<std::mutex> lock(gRegistryMutex);
        auto found = registry().find(archive->getTag());
        if (found == registry().end())
            return nullptr;
        factory = found->second;
    }
    // Outside the lock: a factory may unarchive nested objects.
    return factory(*archive);
}

} // namespace platform
