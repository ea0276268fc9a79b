/*
 * Looks up translated strings and works out the user's languages in order of preference. The
 * string table and the language override are process-wide and share one mutex; callers get copies,
 * so nothing they hold depends on the lock. An override, while it has entries, replaces what the
 * environment says.
 */
#include "platform/text/Localization.h"

#include <algorithm>
#include <cstdlib>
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

std::vector<std::string>& languagesOverride()
{
    static std::vector<std::string> languages;
    return languages;
}

// A POSIX locale name ("de_CH.UTF-8@euro") as a language tag ("de-CH"); "" for "C", "POSIX" or nothing.
std::string languageTag(const std::string& locale)
{
    // Without either mark, substr gets npos and keeps the whole name.
    std::string tag = locale.substr(0, locale.find_first_of(".@"));
    if (tag.empty() || tag == "C" || tag == "POSIX")
        return std::string();
    std::replace(tag.begin(), tag.end(), '_', '-');
    return tag;
}

void appendLanguage(std::vector<std::string>& languages, const std::string& locale)
{
    const std::string tag = languageTag(locale);
    // A repeated tag keeps its first, more preferred place.
    if (!tag.empty() && std::find(languages.begin(), languages.end(), tag) == languages.end())
        languages.push_back(tag);
}

} // namespace

std::string localizedString(const std::string& key)
{
    std::lock_guard<std::mutex> lock(tableMutex());
    auto it = currentTable().find(key);
    return it != currentTable().end() ? it->second : key;
}

void setLocalizationTable(std::map<std::string, std::string> table)
{
    std::lock_guard<std::mutex> lock(tableMutex());
    currentTable() = std::move(table);
}

std::vector<std::string> preferredLanguages()
{
    {
        // The lock covers only the override; the environment is read after its release.
        std::lock_guard<std::mutex> lock(tableMutex());
        if (!languagesOverride().empty())
            return languagesOverride();
    }
    std::vector<std::string> languages;
    if (const char* list = std::getenv("LANGUAGE")) {
        const std::string text = list;
        // "de:fr" gives the pieces at 0 to 2 and 3 to 5, then start is 6 and the loop ends. Empty
        // pieces are dropped by appendLanguage.
        for (std::string::size_type start = 0; start <= text.size();) {
            const std::string::size_type end = std::min(text.find(':', start), text.size());
            appendLanguage(languages, text.substr(start, end - start));
            start = end + 1;
        }
    }
    if (const char* lang = std::getenv("LANG"))
        appendLanguage(languages, lang);
    return languages;
}

void setPreferredLanguages(std::vector<std::string> languages)
{
    std::lock_guard<std::mutex> lock(tableMutex());
    // An empty list lifts the override, and the environment counts again.
    languagesOverride() = std::move(languages);
}

} // namespace platform
