#pragma once

#include <map>
#include <string>
#include <vector>

namespace platform {

// One table of user-facing texts from a strings bundle: a folder holding, per language, a folder
// "<language>.lproj" with one JSON file per table, "<table>.json", an object of key → text; the folder
// "Base.lproj" holds the default texts. The table is read in the first preferred language the bundle has,
// trying each language tag whole ("de-CH") and then its language alone ("de"), else from "Base.lproj".
class StringsTable
{
public:
    // The default language's folder name, without ".lproj".
    static constexpr const char* mscBaseLanguage = "Base";

    // An empty table: every lookup gives its key (or its default).
    StringsTable() = default;
    // A missing bundle, table or language folder, a file that is not a JSON object, and entries that are
    // not texts all leave the table (or those entries) empty.
    static StringsTable load(const std::string& bundlePath, const std::string& table,
                             const std::vector<std::string>& languages);

    // The text for the key; when the table has none, `defaultValue` when it is not empty, else the key.
    std::string localizedString(const std::string& key, const std::string& defaultValue = std::string()) const;
    // The language whose file was read (mscBaseLanguage for the default); "" when none was.
    const std::string& getLanguage() const { return mLanguage; }

private:
    std::string mLanguage;
    std::map<std::string, std::string> mTexts;
};

} // namespace platform
