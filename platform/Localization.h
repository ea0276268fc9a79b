#pragma once

#include <map>
#include <string>

namespace platform {

// The application's text for a key in the current language: the table's entry, or the key itself when
// the table has none (the default, empty table translates nothing).
std::string localizedString(const std::string& key);
void setLocalizationTable(std::map<std::string, std::string> table);

} // namespace platform
