/*
 * Looks up texts in one process-wide table, with a mutex held for each lookup and replacement.
 */
#include "platform/Localization.h"

#include <mutex>

namespace platform {

namespace {

std::mutex& tableMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, std::string>& currentTable()
{
    static std::map<std::string, std::string> table;
    return table;
}

} // namespace

std::string localizedString(const std::string& key)
{
    std::lock_guard<std::mutex> lock(tableMutex());
    auto it = currentTable().find(key);
    // The result is copied while the lock is held, so it stays valid when another thread replaces
    // the table.
    return it != currentTable().end() ? it->second : key;
}

void setLocalizationTable(std::map<std::string, std::string> table)
{
    std::lock_guard<std::mutex> lock(tableMutex());
    currentTable() = std::move(table);
}

} // namespace platform
