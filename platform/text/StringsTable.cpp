/*
 * Picks the folder that serves a table and answers lookups from the texts read there. load() turns
 * the preferred languages into an ordered list of folder names, takes the first whose file exists
 * and copies its texts into a map; localizedString() then only searches that map, so lookups touch
 * no files.
 */
#include "platform/text/StringsTable.h"

#include "platform/storage/FileManager.h"
#include "platform/storage/Paths.h"

#include <nlohmann/json.hpp>

namespace platform {

namespace {

std::string tablePath(const std::string& bundlePath, const std::string& language, const std::string& table)
{
    return appendPathComponent(appendPathComponent(bundlePath, language + ".lproj"), table + ".json");
}

} // namespace

StringsTable StringsTable::load(const std::string& bundlePath, const std::string& table,
                                const std::vector<std::string>& languages)
{
    StringsTable strings;
    if (bundlePath.empty() || table.empty() || table.find('/') != std::string::npos)
        return strings;
    std::vector<std::string> candidates;
    for (const std::string& language : languages) {
        // A tag names one folder; nothing in it may lead elsewhere.
        if (language.empty() || language.find('/') != std::string::npos || language == "." || language == "..")
            continue;
        // The whole tag goes in before its bare language: "de-CH" then "fr" gives de-CH, de, fr,
        // and finally Base. The cut is at the first dash, so "zh-Hant-TW" falls back straight to
        // "zh".
        candidates.push_back(language);
        const std::string::size_type dash = language.find('-');
        if (dash != std::string::npos && dash > 0)
            candidates.push_back(language.substr(0, dash));
    }
    candidates.push_back(mscBaseLanguage);
    for (const std::string& language : candidates) {
        const std::string path = tablePath(bundlePath, language, table);
        if (!fileExists(path))
            continue;
        // The choice is final once a file exists: if it cannot be read or parsed, the table stays
        // empty under this language and later candidates are not tried.
        strings.mLanguage = language;
        Bytes bytes;
        if (!readFile(path, bytes))
            return strings;
        // The last argument turns exceptions off; malformed text then gives a discarded value,
        // which the is_object() test rejects.
        const nlohmann::json document = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
        if (!document.is_object())
            return strings;
        for (auto member = document.begin(); member != document.end(); ++member)
            if (member.value().is_string())
                strings.mTexts[member.key()] = member.value().get<std::string>();
        return strings;
    }
    return strings;
}

std::string StringsTable::localizedString(const std::string& key, const std::string& defaultValue) const
{
    auto found = mTexts.find(key);
    if (found != mTexts.end())
        return found->second;
    return defaultValue.empty() ? key : defaultValue;
}

} // namespace platform
