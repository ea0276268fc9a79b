#pragma once

#include <map>
#include <string>
#include <vector>

namespace platform {

// The application's text for a key in the current language: the table's entry, or the key itself when
// the table has none (the default, empty table translates nothing). Any thread.
std::string localizedString(const std::string& key);
void setLocalizationTable(std::map<std::string, std::string> table);

// The user's preferred languages as language tags, most preferred first ("de-CH", "en"): the list the host
// set, else those of $LANGUAGE (separated by ":") followed by $LANG, each turned into a tag ("de_CH.UTF-8"
// gives "de-CH"; "C" and "POSIX" name no language), without repeats. Empty when none is known. Any thread.
std::vector<std::string> preferredLanguages();
// An empty list goes back to the environment's.
void setPreferredLanguages(std::vector<std::string> languages);

} // namespace platform
